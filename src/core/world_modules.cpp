/*
 * Registers a World's parsed modules with a new Checker and then checks them in one phase. The
 * Runtime owns the Checker before the first module is registered, so it stays there even when a
 * later step returns an error.
 */
#include "core/world_modules.h"

#include "core/kind_field.h"
#include "core/world.h"
#include "rules/rules_state.h"
#include "script/checker.h"
#include "script/checker_passes.h"
#include "script/foundation.h"
#include "script/traits.h"

namespace qm::world {

Error checkModules(World& world, std::span<Module* const> modules)
{
    return catchOutOfMemory([&]() -> Error {
        Runtime& runtime = world.runtime;
        traits::load();
        traits::resolveBits();
        auto owned = std::make_unique<Checker>();
        // Taken before the move; moving the unique_ptr doesn't move the Checker, so the reference
        // stays valid.
        Checker& checker = *owned;
        runtime.checker = std::move(owned);
        const checker::PhaseInput input{checker, runtime.worldArena(), runtime.loadError, foundation::longText()};
        // Every module is registered before checkPhase runs; the first failure ends the call.
        for (Module* module : modules) QM_TRY(checker::registerPhase(input, *module));
        CheckHooks hooks;
        hooks.context = &runtime;
        hooks.nativeLookup = [](void* context, std::string_view name) {
            return natives::lookupByName(*static_cast<Runtime*>(context), name);
        };
        hooks.abilities = traits::abilities();
        natives::installKindField(hooks, world.rules.projectRules());
        return checker::checkPhase(input, hooks);
    });
}

} // namespace qm::world
