#include "core/world/role_sync.h"

#include "core/objects/roles.h"
#include "core/world/battle_state.h"
#include "core/world/party.h"
#include "core/world/world.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qm::world {
namespace {

bool inList(std::span<Object* const> objects, const Object* object)
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// The side each battle fighter's object stands on (low 2 bits), found by the
// object's address: the first fighter of an object counts.
class FighterSides {
public:
    explicit FighterSides(const BattleState* battle)
    {
        if (!battle) return;
        for (const BattleFighter& fighter : battle->fighters) {
            if (!fighter.object) continue;
            size_t slot = slotOf(fighter.object);
            while (objects_[slot] && objects_[slot] != fighter.object) slot = (slot + 1) % kSlots;
            if (objects_[slot]) continue;
            if (++count_ == kSlots) return;  // never: a battle holds at most 32 fighters
            objects_[slot] = fighter.object;
            sides_[slot] = static_cast<uint8_t>(static_cast<uint8_t>(fighter.side) & 3);
        }
    }

    std::optional<uint8_t> of(const Object* object) const
    {
        if (count_ == 0) return std::nullopt;
        for (size_t slot = slotOf(object); objects_[slot]; slot = (slot + 1) % kSlots)
            if (objects_[slot] == object) return sides_[slot];
        return std::nullopt;
    }

private:
    static constexpr size_t kSlots = 128;

    static size_t slotOf(const Object* object)
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 57);
    }

    std::array<const Object*, kSlots> objects_{};
    std::array<uint8_t, kSlots> sides_{};
    size_t count_ = 0;
};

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
    const FighterSides sides(battle);
    // The party as it stands before the first role event: made when the
    // first hero asks for it or before the first event, whichever is first.
    std::optional<Party> party;
    const auto partyNow = [&]() -> const Party& {
        if (!party) party = world::party(world);
        return *party;
    };
    Runtime& runtime = world.runtime;
    // Role events may make objects; those are settled too.
    for (size_t i = 0; i < runtime.objects.size(); ++i) {
        Object& object = *runtime.objects[i];
        const bool inParty = party ? inList(party->objects(), &object)
                                   : isPartyHero(object) && inList(partyNow().objects(), &object);
        for (const RoleStep& step : roleSteps(inParty, sides.of(&object))) {
            if (roles::hasRole(object, step.role) == step.grant) continue;
            (void)partyNow();
            QM_TRY(roles::setRole(runtime, object, step.role, step.grant));
        }
    }
    return success();
}

} // namespace qm::world
