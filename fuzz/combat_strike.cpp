// Arbitrary fighters, weapons and rows through the attack: every variable
// the strike reads takes a fuzzed value of any kind (ints, floats with NaN
// and infinities, texts, bools), the weapon's zone and class rows and the
// fighters' places and sides come from the input, and the attack runs with
// and without a stored roll, once more as a second shot. It must never
// crash, whatever it decides.
#include "combat/strike/attack.h"
#include "core/classes/world_objects.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include "byte_reader.h"

#include <array>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace {

using namespace qm;

// Makes a fresh rules state and a 4 × 4 battle for each input, then lets fighter 0 attack twice
// with one weapon. All objects share a single class that declares the variables listed here, and
// makeObject fills each slot through fuzzedValue. The names must be interned and declared before
// an object is made, or its slots are not found and are skipped. One ByteReader feeds everything,
// so adding or moving a read changes what the later bytes mean.
constexpr std::array<std::string_view, 17> kVariables = {
    "hp", "max_hp", "accuracy", "luck", "footprint_tiles", "armor", "angle", "x", "y", "max_damage",
    "class", "ammo", "classic_id", "damage_kind", "medium_armor_pct", "count", "rage"};
constexpr std::array<std::string_view, 6> kTexts = {" 12 ", "abc", "-5", "99999999999", "", "1e30"};

// The first byte picks the kind and the payload follows: four bytes for an int or float, one for a
// text or bool. Bytes 6 and 8 give a text (6 % 4 = 2) at index 2 (8 % 6), which is "-5".
Value fuzzedValue(ByteReader& reader)
{
    switch (reader.take<uint8_t>() % 4) {
    case 0: return Value::ofInt(reader.take<int32_t>());
    case 1: return Value::ofFloat(reader.take<float>());
    case 2: return Value::ofString(kTexts[reader.take<uint8_t>() % kTexts.size()]);
    default: return Value::ofBool(reader.take<uint8_t>() & 1);
    }
}

// Returns null when creation fails. Values are assigned straight into the slots rather than
// through a setter, so nothing converts them and hp may end up holding a text. A variable without
// a slot consumes no input.
Object* makeObject(World& world, Class* cls, std::string_view name, HostKind kind, ByteReader& reader)
{
    ClassRecord record;
    record.initForExtension("");
    record.kind = kind;
    Result<Object*> made = world::createObject(world, name, cls, record);
    if (!made) return nullptr;
    for (const std::string_view variable : kVariables) {
        const std::optional<names::NameId> id = names::find(variable);
        if (!id) continue;
        const int32_t position = (*made)->variables.positionOf(*id);
        if (position < 0) continue;
        (*made)->variables.entries()[static_cast<uint32_t>(position)].value.value = fuzzedValue(reader);
    }
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader reader{{data, size}};
    rules::RulesState rules;
    // rules is declared first so that it outlives the world constructed from it.
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    Result<Class*> cls = world.runtime.makeClass("thing", nullptr);
    if (!cls) return 0;
    for (const std::string_view variable : kVariables) {
        const Result<names::NameId> id = names::intern(variable);
        if (!id) return 0;
        (void)(*cls)->declarations.push(world.runtime.worldArena(), ClassDeclaration{variable, TypeKind::Other});
    }

    // Up to 11 steps with offsets from -128 to 127, so the zone can reach far outside the grid.
    // The row refers to this vector, which therefore has to stay alive and unresized.
    std::vector<rows::ZoneOffset> steps(reader.take<uint8_t>() % 12);
    for (rows::ZoneOffset& step : steps) step = {reader.take<int8_t>(), reader.take<int8_t>()};
    rows::PatternRow zone;
    zone.classicId = 1;
    zone.effects[0] = steps;
    rows::WeaponClassRow weaponClass;
    weaponClass.classicId = 1;
    weaponClass.kind = reader.take<uint8_t>() % 10;
    weaponClass.rollsToHit = reader.take<uint8_t>() & 1;
    weaponClass.recharge = reader.take<int8_t>();
    // These arrays copy the rows, so the fields have to be filled in before this point.
    const std::array<rows::PatternRow, 1> zones{zone};
    const std::array<rows::WeaponClassRow, 1> classes{weaponClass};
    rows::RowTables tables;
    tables.set<rows::PatternRow>(zones);
    tables.set<rows::WeaponClassRow>(classes);
    if (!rules.publishLookup(tables).ok()) return 0;

    BattleState& battle = world.battle;
    battle.columns = 4;
    battle.rows = 4;
    battle.walkBlocks.assign(16, 0);
    battle.occupancy.assign(16, kNoFighter);
    battle.fireMap.assign(16, 0);
    battle.gasMap.assign(16, 0);
    battle.active = 1;
    battle.deviceStrike = reader.take<uint8_t>() & 1;
    const uint32_t fighters = 1 + reader.take<uint8_t>() % 4;
    for (uint32_t index = 0; index < fighters; ++index) {
        // place is a cell number, 6 being column 2 of row 1. A taken cell skips the fighter after
        // this one byte, so fewer may stand than were asked for. The first meets an empty grid,
        // which makes the hero fighter 0, the one that attacks.
        const uint8_t place = reader.take<uint8_t>() % 16;
        if (battle.occupancy[place] != kNoFighter) continue;
        BattleFighter fighter;
        fighter.object = makeObject(world, *cls, index == 0 ? "hero" : "foe", HostKind::Actor, reader);
        fighter.side = static_cast<BattleSide>(reader.take<uint8_t>() % 4);
        fighter.tile = {place % 4, place / 4};
        fighter.rageTurns = reader.take<uint8_t>() % 2;
        fighter.defending = reader.take<uint8_t>() & 1;
        fighter.freezeTurns = reader.take<uint8_t>() % 2;
        battle.occupancy[place] = static_cast<uint16_t>(battle.fighters.size());
        battle.fighters.push_back(fighter);
    }
    if (battle.fighters.empty()) return 0;
    Object* weapon = makeObject(world, *cls, "gun", HostKind::Weapon, reader);
    if (!weapon) return 0;
    // The generator is global, so it is seeded from the input; otherwise draws made in earlier
    // runs would change what the same input does.
    crt_rand::global.seed(reader.take<uint32_t>());
    // The remainder keeps its sign, so coordinates run from -5 to 5 and can miss the grid on
    // either side.
    const StrikeTarget target{{reader.take<int8_t>() % 6, reader.take<int8_t>() % 6}, reader.take<uint8_t>(),
                              reader.take<uint8_t>()};
    StrikeRoll stored;
    stored.damage = reader.take<int32_t>();
    stored.chance = reader.take<int32_t>();
    stored.missed = reader.take<uint8_t>() & 1;
    // The roll's bytes are read whether or not it is used. Both attacks share the world and the
    // weapon, so the second shot starts from whatever the first one left.
    const bool withRoll = reader.take<uint8_t>() & 1;
    (void)battle::attack(battle, world, 0, weapon, target, withRoll ? &stored : nullptr, false);
    (void)battle::attack(battle, world, 0, weapon, target, withRoll ? &stored : nullptr, true);
    return 0;
}
