// Objects from the data blocks of an arbitrary source: whatever parses and
// passes the checker makes its objects, children, looks and creation hooks
// without crashing, under either rules.
#include "core/schema/block_lookup.h"
#include "core/classes/block_objects.h"
#include "core/hooks/creation_hooks.h"
#include "core/world/world.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/creation/world_modules.h"
#include "fixtures/memory_game_data.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Builds a separate world from the input text under project rules and again under classic ones,
// then walks the checker's declarations and tries to make an object from each block. A block that
// yields no object is passed over, and the results of the follow-up calls are ignored. The world
// comes back as a raw pointer, so each round ends by destroying it while the rules and builder it
// was made with still exist.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::log::setLevel(0);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool engineRules : {true, false}) {
        qm::rules::RulesState rules;
        rules.setScripts({{"f.qms", text}});
        rules.setProjectRules(engineRules);
        qm::fixtures::MemoryLevel level;
        qm::fixtures::MemoryBuilder builder(level);
        qm::WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder;
        // Text that does not parse must still give a world, so a failure here counts as a finding
        // and aborts.
        const qm::Result<qm::World*> created = qm::world::create(maker, "fuzz", {});
        if (!created) std::abort();
        qm::World& world = **created;
        // A classic World loads no modules: load them as creation does.
        if (!engineRules && !qm::world::loadModules(world)) std::abort();
        // Without a checker there are no blocks to walk, and the round goes straight to destroy.
        if (const qm::Checker* checker = qm::blocks::checkerOf(world.runtime)) {
            for (const qm::Decl& decl : checker->decls) {
                for (const qm::Block& block : decl.blocks) {
                    const qm::core::BlockRef ref{&decl, &block};
                    const auto made = qm::world::createFromBlock(world, ref, {}, {}, nullptr);
                    // Past this point the object exists; readyActor then runs twice on it, so a
                    // repeated call has to be harmless as well.
                    if (!made || !*made) continue;
                    (void)qm::world::createChildren(world, ref, (*made)->name, false);
                    (void)qm::world::readyActor(world, **made);
                    (void)qm::world::readyActor(world, **made);
                    (void)qm::world::updateAnimRender(world, **made);
                    (void)qm::world::objectForClassicPath(world, block.name, block.name, nullptr);
                }
            }
        }
        qm::world::destroy(&world);
    }
    return 0;
}
