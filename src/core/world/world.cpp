#include "core/world/world.h"

#include "loaders/levels/game_data.h"

namespace qm {

World::World(rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
             std::pmr::memory_resource& worldAllocator)
    : worldAllocator(worldAllocator), hostAllocator(hostAllocator), rules(rules), switchTarget(&worldAllocator),
      effects(worldAllocator), stringArena(&worldAllocator), deferredCalls(stringArena), runtime(worldAllocator), loadProblems(&worldAllocator), componentClasses(&worldAllocator), archetypes(worldAllocator), schemaVariables(&worldAllocator), hostPool(&worldAllocator), tickLists(worldAllocator),
      pathLinkObjects(&worldAllocator), generatedSources(&worldAllocator),
      scene(worldAllocator), walk(worldAllocator), ai(worldAllocator), sound(worldAllocator),
      battleRecords(&worldAllocator), missingNames(&worldAllocator), selectedHero(&worldAllocator),
      battle(worldAllocator), timedRecords(&worldAllocator), pendingPairs(&worldAllocator), console(worldAllocator),
      play(worldAllocator), tickEffects(worldAllocator), actors(&worldAllocator), clockedItems(&worldAllocator), restorePlacements(&worldAllocator),
      spriteFrameCounts(&worldAllocator)
{
}

World::~World() = default;

} // namespace qm
