#include "core/world/role_sync.h"

#include "core/objects/roles.h"
#include "core/world/battle_state.h"
#include "core/world/party.h"
#include "core/world/world.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace qm::world {
namespace {

bool inList(std::span<Object* const> objects, const Object* object)
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// The side a battle fighter of the object stands on, low 2 bits.
std::optional<uint8_t> sideOf(const BattleState* battle, const Object* object)
{
    if (!battle) return std::nullopt;
    for (const BattleFighter& fighter : battle->fighters)
        if (fighter.object == object) return static_cast<uint8_t>(static_cast<uint8_t>(fighter.side) & 3);
    return std::nullopt;
}

struct RoleStep {
    roles::Role role;
    bool grant;
};

// The two role changes of an object, in order.
std::array<RoleStep, 2> roleSteps(bool inParty, std::optional<uint8_t> side)
{
    using roles::Role;
    if (inParty) {
        if (side == 1) return {{{Role::Hero, true}, {Role::Enemy, true}}};
        return {{{Role::Enemy, false}, {Role::Hero, true}}};
    }
    if (side == 0) return {{{Role::Enemy, false}, {Role::Hero, true}}};
    if (side == 1) return {{{Role::Hero, false}, {Role::Enemy, true}}};
    return {{{Role::Hero, false}, {Role::Enemy, false}}};
}

} // namespace

Status syncRoles(World& world, BattleState* battle)
{
    if (battle && (battle->phase == BattlePhase::Won || battle->phase == BattlePhase::Lost)) battle = nullptr;
    const Party party = world::party(world);
    Runtime& runtime = world.runtime;
    // Role events may make objects; those are settled too.
    for (size_t i = 0; i < runtime.objects.size(); ++i) {
        Object& object = *runtime.objects[i];
        const bool inParty = inList(party.objects(), &object);
        for (const RoleStep& step : roleSteps(inParty, sideOf(battle, &object))) {
            QM_TRY(roles::setRole(runtime, object, step.role, step.grant));
        }
    }
    return success();
}

} // namespace qm::world
