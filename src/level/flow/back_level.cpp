/*
 * Picks the name of the level to go back to and writes it to the World's switchTarget; no level is
 * changed here.
 */
#include "level/flow/back_level.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "platform/text.h"

namespace qm::level {
namespace {

// An empty result, for a missing, non-text, empty or refused value, makes backLevel fall back to
// the level left last.
std::string_view ownBackLevel(const World& world)
{
    if (!world.currentLevel) return {};
    const VarSlot* const slot = getVar<"backlevel">(*world.currentLevel);
    if (!slot || !slot->value.isString()) return {};
    const std::string_view name = slot->value.asString();
    if (name.empty() || isSafeName(name)) return name;
    log::warn(text::cat("level::Load ", name, ": ", errorName(Error::NotFound)));
    return {};
}

bool request(World& world, std::string_view target)
{
    return catchOutOfMemory([&]() -> Status {
               world.switchTarget.assign(target);
               return success();
           })
        .ok();
}

} // namespace

bool backLevel(WorldHost& host)
{
    World* const world = host.current;
    if (!world) return false;
    std::string_view target = ownBackLevel(*world);
    if (target.empty()) target = host.previousLevel;
    if (target.empty() || !request(*world, target)) return false;
    // Reached only once the target is stored, so a failed request leaves the battle's count as it
    // was.
    if (world->battle.active) world->battle.endTicks = 0;
    return true;
}

void takeReturnRequest(WorldHost& host)
{
    World* const world = host.current;
    if (!world || world->play.screen.returnRequest == 0) return;
    // Cleared before the switch is tried, and the result is dropped, so a request that cannot be
    // met is not repeated on the next call.
    world->play.screen.returnRequest = 0;
    (void)switchToKeptLevel(host);
}

bool switchToKeptLevel(WorldHost& host)
{
    World* const world = host.current;
    return world && !host.previousLevel.empty() && request(*world, host.previousLevel);
}

} // namespace qm::level
