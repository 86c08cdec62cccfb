/*
 * Populating, syncing and restoring succeed without touching their arguments; findActor succeeds
 * with a null pointer, which callers must expect.
 */
#include "core/level_population.h"

namespace qm::world {

Status populateLevel(const PartyCarry&, World&) { return success(); }

Status syncRoles(World&, BattleState*) { return success(); }

Result<Object*> findActor(World&, std::string_view) { return static_cast<Object*>(nullptr); }

Status restoreObjectState(World&, Object&, std::span<const SavedVariable>, std::span<const WeaponSkill>, int32_t)
{
    return success();
}

} // namespace qm::world
