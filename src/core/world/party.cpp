/*
 * Picks the heroes the player leads, finds the weapons an object owns and passes what actors hold
 * to the stance service. No result is kept between calls: each works from the objects as they are
 * now, so a party or weapon list goes stale once objects are deleted or change flags or owner.
 * Both lists go into fixed arrays, and room is checked before a slot is written.
 */
#include "core/world/party.h"

#include "core/grid/attack_zone.h"
#include "core/world/battle_level.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/game_constants.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>

namespace qm::world {
namespace {

constexpr int32_t kMinPartyLimit = 3;

bool isWeapon(const Object* object) { return object && object->host && object->host->kind == HostKind::Weapon; }

bool contains(const Party& party, const Object* object)
{
    return std::find(party.members.begin(), party.members.begin() + party.count, object) !=
           party.members.begin() + party.count;
}

bool isSeparator(char c) { return c == ',' || c == ' '; }

} // namespace

// The upper bound protects memory, since party() fills a 12-slot array up to this limit. A
// constant of 2 gives 3, and one of 20 gives 12.
uint32_t partyLimit(const rules::RulesState& rules)
{
    const int32_t limit = rules::gameConstant(rules, rows::GameConstant::PartyMax);
    return static_cast<uint32_t>(std::clamp(limit, kMinPartyLimit, static_cast<int32_t>(kPartyCapacity)));
}

Party party(World& world)
{
    Party party;
    const uint32_t limit = partyLimit(world.rules);
    auto take = [&](Object* object) {
        // Null, non-heroes and repeats use no slot. The limit is not tested here, so both loops
        // below check it before each call.
        if (object && isPartyHero(*object) && !contains(party, object)) party.members[party.count++] = object;
    };
    const auto campaigns = world.rules.lookupTables().rows<rows::CampaignRow>();
    std::string_view order = campaigns.empty() ? std::string_view() : campaigns.front().panelFirst;
    while (party.count < limit) {
        while (!order.empty() && isSeparator(order.front())) order.remove_prefix(1);
        if (order.empty()) break;
        size_t end = 0;
        while (end < order.size() && !isSeparator(order[end])) ++end;
        // With "Ann, Bob" this looks up Ann and leaves ", Bob", whose separators the next pass
        // strips. Each pass shortens the text, so names that find nobody cannot stall the loop.
        take(world.runtime.findObject(order.substr(0, end)));
        order.remove_prefix(end);
    }
    for (Object* object : world.runtime.objects) {
        if (party.count >= limit) break;
        take(object);
    }
    return party;
}

uint32_t weaponsOwnedBy(const rules::RulesState& rules, std::span<Object* const> objects, const Object& owner,
                        std::span<Object*, kOwnedWeaponsCapacity> out)
{
    uint32_t count = 0;
    for (Object* object : objects) {
        if (!isWeapon(object) || (object->host->deleted & 1) != 0) continue;
        const VarSlot* ownerVar = objectVars::owner(*object);
        if (!ownerVar || !ownerVar->value.isString() || !text::equalsIgnoreCase(ownerVar->value.asString(), owner.name))
            continue;
        if (!core::attackZoneRow(rules, *object)) continue;
        if (count < out.size()) out[count++] = object;
    }
    return count;
}

void updateHeldWeaponStances(World& world)
{
    const std::span<Object* const> objects = world.runtime.objects;
    const bool combat = battleLevel::isCombatLevel(world);
    for (Object* actor : objects) {
        if (!actor->host || actor->host->kind != HostKind::Actor) continue;
        Object* held = inventory::itemInPlace(objects, *actor, inventory::kInHand);
        // A held item that is no weapon counts as an empty hand.
        Object* const weapon = isWeapon(held) ? held : nullptr;
        if (combat) {
            if (actor->host->hero != 0) world.services.stance->updateWeaponStance(world, *actor, weapon);
            else if (weapon && !objectVars::meshName(*weapon).empty())
                world.services.stance->updateWeaponStance(world, *actor, weapon);
        } else if (actor->host->hero == 1) {
            // Stricter than in combat: a hero byte of 2 gets an update on a combat level but none
            // here.
            world.services.stance->updateWeaponStance(world, *actor, weapon);
        }
    }
}

} // namespace qm::world
