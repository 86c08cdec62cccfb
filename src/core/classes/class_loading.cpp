/*
 * Fetches a class source by name and keeps it in the World, where a later load of the same name
 * replaces it. A load passes the name gate before the provider is asked, and a refused name goes
 * through the shared warning and counting step.
 */
#include "core/classes/class_loading.h"

#include "core/classes/load_problems.h"
#include "core/world/world.h"
#include "loaders/levels/game_data.h"
#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"

namespace qm::world {
Status warnClass(World& world, std::string_view name, Error error)
{
    if (error == Error::OutOfMemory) return error;
    // The level test only saves building the text; the problem is counted even when the warning is
    // not shown.
    if (log::level() >= static_cast<uint8_t>(log::LogLevel::Warn))
        log::warn(text::cat("class ", name, ": ", errorName(error)));
    return countLoadProblem(world, "class ", name);
}

Result<bool> admitClassName(World& world, std::string_view name)
{
    if (SafePath::check(name)) return true;
    QM_TRY(warnClass(world, name, Error::NotFound));
    return false;
}

Result<bool> loadClass(World& world, std::string_view name)
{
    QM_TRY_ASSIGN(const bool admitted, admitClassName(world, name));
    if (!admitted || !world.provider) return false;
    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> entry, world.provider->readFromArchive(std::nullopt, name));
    if (!entry) return false;
    return catchOutOfMemory([&]() -> Result<bool> {
        const std::string_view source(reinterpret_cast<const char*>(entry->data()), entry->size());
        // The bytes read are freed on return and the name belongs to the caller, so both are
        // copied into the World's arena before being entered.
        QM_TRY_ASSIGN(const std::string_view keptName, arena::copyText(world.stringArena, name));
        QM_TRY_ASSIGN(const std::string_view keptSource, arena::copyText(world.stringArena, source));
        world.generatedSources.insert_or_assign(keptName, keptSource);
        return true;
    });
}

} // namespace qm::world
