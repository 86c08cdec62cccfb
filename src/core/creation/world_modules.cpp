/*
 * Turns the rules' script sources into one checked set and builds the game object from it. Sources
 * are parsed into an arena, collected, registered with a new Checker and checked together, and
 * loadModules hands that Checker to the World's Runtime. makeGameObject reads the component
 * declarations back through the Runtime's checker, so it has to run after loadModules; without a
 * checker it makes nothing. A source that does not parse and a component that faults end as
 * warnings, while running out of memory is returned to the caller.
 */
#include "core/creation/world_modules.h"

#include "core/catalogue/block_merge.h"
#include "core/classes/component_attach.h"
#include "core/schema/kind_field.h"
#include "core/catalogue/load_warning.h"
#include "core/schema/block_lookup.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"
#include "script/checker/checker_passes.h"
#include "script/traits/foundation.h"
#include "script/runtime/native.h"
#include "script/front/parser.h"
#include "script/values/script_error.h"
#include "script/traits/traits.h"

#include <memory>
#include <span>
#include <vector>

namespace qm::world {
namespace {

// Every source that parses, in order; the others are left out with their
// warning.
Result<std::vector<Module*>> parseSources(std::span<const rules::Source> sources, std::pmr::memory_resource& arena)
{
    std::vector<Module*> modules;
    for (const rules::Source& source : sources) {
        ParseDiagnostic diagnostic;
        const Result<Module*> parsed = parseModule(arena, source.text, source.name, diagnostic);
        if (parsed) {
            modules.push_back(*parsed);
            continue;
        }
        // Running out of memory is no fault of the source, so it ends the whole parse instead of
        // dropping one module.
        if (parsed.error() == Error::OutOfMemory) return Error::OutOfMemory;
        core::warnAtLineDetail({source.name, diagnostic.message, diagnostic.line}, parsed.error());
    }
    return modules;
}

CheckHooks checkHooks(Runtime& runtime, bool projectRules)
{
    CheckHooks hooks;
    hooks.context = &runtime;
    // The lambda captures nothing and gets the Runtime back through context, so the Runtime must
    // outlive the use of these hooks.
    hooks.nativeLookup = [](void* context, std::string_view name) {
        return natives::lookupByName(*static_cast<Runtime*>(context), name);
    };
    hooks.abilities = traits::abilities();
    natives::installKindField(hooks, projectRules);
    return hooks;
}

} // namespace

Result<std::unique_ptr<Checker>> checkSources(const ModuleSources& sources, std::pmr::memory_resource& arena,
                                              ScriptError& loadError)
{
    return catchOutOfMemory([&]() -> Result<std::unique_ptr<Checker>> {
        traits::load();
        traits::resolveBits();
        QM_TRY_ASSIGN(const std::vector<Module*> modules, parseSources(sources.sources, arena));
        QM_TRY_ASSIGN(const std::vector<core::SourceWarning> clashes, levels::collect(arena, modules));
        for (const core::SourceWarning& clash : clashes) core::warnAtLine(clash);
        // The warnings about unparsed sources are already out here. An empty set succeeds with a
        // null Checker, which loadModules can tell from an error.
        if (modules.empty()) return std::unique_ptr<Checker>();

        auto checker = std::make_unique<Checker>();
        const checker::PhaseInput input{*checker, arena, loadError, foundation::longText()};
        // The whole set is registered before checkPhase runs once over it.
        for (Module* module : modules) QM_TRY(checker::registerPhase(input, *module));
        QM_TRY(checker::checkPhase(input, checkHooks(sources.natives, sources.projectRules)));
        for (const EventWarning& nearMiss : checker->methodRecords)
            core::warnAtLine({nearMiss.file, nearMiss.message, nearMiss.line});
        return checker;
    });
}

Status loadModules(World& world)
{
    Runtime& runtime = world.runtime;
    const ModuleSources sources{world.rules.scripts(), runtime, world.rules.projectRules()};
    QM_TRY_ASSIGN(std::unique_ptr<Checker> checker, checkSources(sources, runtime.worldArena(), runtime.loadError));
    // A null checker leaves the one the Runtime holds in place.
    if (checker) runtime.checker = std::move(checker);
    return success();
}

Status makeGameObject(World& world)
{
    Runtime& runtime = world.runtime;
    const Checker* checker = blocks::checkerOf(runtime);
    if (!checker) return success();
    QM_TRY_ASSIGN(Class* const cls, runtime.makeClass("game", nullptr));
    QM_TRY_ASSIGN(Object* const game, Object::make(runtime.worldArena(), "game", cls));
    QM_TRY(initObjectVars(runtime, *game, *cls));
    for (const Module* module : checker->modules) {
        if (module->foundation) continue;
        for (const Decl& decl : module->decls) {
            for (const ComponentDecl* component : decl.components) {
                bool forGame = false;
                // The hosts are gathered into one flag, so a component that lists "game" twice is
                // still attached once.
                for (const std::string_view host : component->hostKinds) forGame = forGame || host == "game";
                if (!forGame) continue;
                const Result<Object*> attached = attachComponent(world, *game, *component, {});
                if (attached) continue;
                // A script fault costs just this component; other errors stop the whole pass.
                if (attached.error() != Error::ScriptFault) return attached.error();
                // A copy, so the file name can be filled in for the warning without changing the
                // Runtime's lastError.
                ScriptError error = runtime.lastError;
                if (error.file.empty()) error.file = module->sourceName;
                log::warn(error.text());
            }
        }
    }
    // Set last, so the early error returns above do not publish a half-built game object.
    if (!game->components.empty()) world.gameObject = game;
    return success();
}

} // namespace qm::world
