// Objects from the data blocks of an arbitrary source: whatever parses and
// passes the checker makes its objects, children, looks and creation hooks
// without crashing, under either rules.
#include "core/block_lookup.h"
#include "core/block_objects.h"
#include "core/creation_hooks.h"
#include "core/world.h"
#include "core/world_modules.h"
#include "platform/log.h"
#include "rules/rules_state.h"
#include "script/checker.h"
#include "script/parser.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::log::setLevel(0);
    std::pmr::monotonic_buffer_resource tree;
    qm::ParseDiagnostic diagnostic;
    const auto module =
        qm::parseModule(tree, std::string_view(reinterpret_cast<const char*>(data), size), "f.qms", diagnostic);
    if (!module) return 0;
    for (const bool engineRules : {true, false}) {
        qm::rules::RulesState rules;
        rules.setProjectRules(engineRules);
        qm::World world(rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
        world.levelName = "fuzz";
        qm::Module* const modules[] = {*module};
        if (qm::world::checkModules(world, modules) != qm::Error::None) std::abort();
        const qm::Checker* checker = qm::blocks::checkerOf(world.runtime);
        for (const qm::Decl& decl : checker->decls) {
            for (const qm::Block& block : decl.blocks) {
                const qm::core::BlockRef ref{&decl, &block};
                const auto made = qm::world::createFromBlock(world, ref, {}, {}, nullptr);
                if (!made || !*made) continue;
                (void)qm::world::createChildren(world, ref, (*made)->name, false);
                (void)qm::world::readyActor(world, **made);
                (void)qm::world::readyActor(world, **made);
                (void)qm::world::updateAnimRender(world, **made);
                (void)qm::world::objectForClassicPath(world, block.name, block.name, nullptr);
            }
        }
    }
    return 0;
}
