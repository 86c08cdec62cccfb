#include "core/creation/shared_modules.h"

#include "core/world/world.h"
#include "core/creation/world_modules.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"
#include "script/checker/checker.h"

#include <span>
#include <vector>

namespace qm {

// One version of the sources with everything parsed from them; the parse
// trees point into the copied texts, so both live in the set's arena.
struct SharedModules::Set {
    std::pmr::monotonic_buffer_resource arena;
    std::vector<rules::Source> sources;  // copies, in the arena
    std::unique_ptr<Checker> checker;    // none when no module parsed
    ScriptError loadError;
    // The archetype of each block, found once for all the Worlds: it
    // depends on the checked modules alone.
    ArchetypeMemo archetypes{*std::pmr::new_delete_resource()};
};

namespace {

bool sameSources(std::span<const rules::Source> kept, std::span<const rules::Source> asked)
{
    if (kept.size() != asked.size()) return false;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].name != asked[i].name || kept[i].text != asked[i].text) return false;
    return true;
}

} // namespace

SharedModules::SharedModules() = default;
SharedModules::~SharedModules() = default;

Status SharedModules::lend(World& world)
{
    return catchOutOfMemory([&]() -> Status {
        const std::span<const rules::Source> asked = world.rules.scripts();
        if (!kept_ || !sameSources(kept_->sources, asked)) {
            auto made = std::make_shared<Set>();
            for (const rules::Source& source : asked) {
                QM_TRY_ASSIGN(const std::string_view name, arena::copyText(made->arena, source.name));
                QM_TRY_ASSIGN(const std::string_view text, arena::copyText(made->arena, source.text));
                made->sources.push_back({name, text});
            }
            const world::ModuleSources sources{made->sources, world.runtime, world.rules.projectRules()};
            QM_TRY_ASSIGN(made->checker, world::checkSources(sources, made->arena, made->loadError));
            kept_ = std::move(made);
        }
        world.runtime.loadError = kept_->loadError;
        if (kept_->checker) {
            world.runtime.checker = std::shared_ptr<CheckerState>(kept_, kept_->checker.get());
            world.archetypeMemo = &kept_->archetypes;
        }
        return success();
    });
}

void SharedModules::drop()
{
    kept_.reset();
}

} // namespace qm
