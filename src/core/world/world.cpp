/*
 * Builds the World record on the world allocator and gives it a number unique in the process;
 * members not listed in the constructor keep the header's initial values.
 */
#include "core/world/world.h"

#include "loaders/levels/game_data.h"

#include <atomic>

namespace qm {
namespace {

// The one counter the Worlds are numbered by; starts at 1 so that 0 is no World.
uint64_t nextGeneration()
{
    // fetch_add returns the value before the addition: the first call gets 0 and returns 1.
    // Relaxed order is enough, as only uniqueness counts.
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// Members are built in the header's declaration order, so stringArena must stay declared before
// deferredCalls, which is built on it.
World::World(rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
             std::pmr::memory_resource& worldAllocator)
    : worldAllocator(worldAllocator), hostAllocator(hostAllocator), rules(rules), generation(nextGeneration()), switchTarget(&worldAllocator),
      effects(worldAllocator), stringArena(&worldAllocator), deferredCalls(stringArena), runtime(worldAllocator), loadProblems(&worldAllocator), componentClasses(&worldAllocator), archetypes(worldAllocator), schemaVariables(&worldAllocator), hostPool(&worldAllocator), tickLists(worldAllocator),
      pathLinkObjects(&worldAllocator), generatedSources(&worldAllocator),
      scene(worldAllocator), walk(worldAllocator), ai(worldAllocator), sound(worldAllocator),
      battleRecords(&worldAllocator), missingNames(&worldAllocator), selectedHero(&worldAllocator),
      battle(worldAllocator), timedRecords(&worldAllocator), pendingPairs(&worldAllocator), console(worldAllocator),
      play(worldAllocator), tickEffects(worldAllocator), actors(&worldAllocator), clockedItems(&worldAllocator), restorePlacements(&worldAllocator),
      spriteFrameCounts(&worldAllocator)
{
}

// Defined where game_data.h is included, because ownedProvider can only delete a complete
// GameData.
World::~World() = default;

} // namespace qm
