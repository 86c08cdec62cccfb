/*
 * Carries out one weapon attack from firing to its consequences. attack() first lists the fighters
 * in the weapon's zone, then sets the recharge, spends ammunition, runs the firing hook and
 * effects, and marks fire and gas on the battle maps. Time bombs and decoys leave early through
 * their own placing functions, which add a neutral fighter to the battle. Otherwise a single roll,
 * stored or fresh, is applied to each listed fighter, and experience and skill practice follow.
 * The steps share the battle state, and their order matters because hooks and random draws happen
 * along the way.
 */
#include "combat/strike/attack.h"

#include "combat/strike/hit_roll.h"
#include "combat/strike/item_equip.h"
#include "combat/strike/strike_calls.h"
#include "combat/strike/strike_damage.h"
#include "combat/strike/experience.h"
#include "combat/strike/spawned_objects.h"
#include "core/battle/battle_grid.h"
#include "core/battle/battle_log.h"
#include "core/camera/placement.h"
#include "core/grid/attack_zone.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "platform/text.h"
#include "rules/lookups/attack_row.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace qm::battle {
namespace {

// Percentages picked by the low two bits of a random draw in varyStoredRoll().
constexpr int32_t kVariation[4] = {10, -10, 17, -17};
constexpr uint8_t kWeaponHost = 6;
constexpr uint8_t kItemHost = 4;
constexpr uint32_t kCloseUpHoldTicks = 40;

class NoSupport final : public AttackSupport {
public:
    Object* pickWeapon(World&, const BattleFighter&) override { return nullptr; }
    bool timelineGas(World&, Object&, Object*) override { return false; }
};

// The fighters on the zone's tiles, with the tiles and the row and grid
// they were laid out from, which the roll reuses.
struct Victims {
    core::ZoneTiles tiles;
    std::array<uint16_t, kMaxFighters> indices{};
    uint32_t count = 0;
    LaidZone laid;
};

// Lists the fighters in the order the zone's tiles name them, leaving out the attacker. That order
// matters: attack() uses the first entry for the log line and for arming the transformation. A
// weapon without a zone row gives an empty list, which attack() treats as a shot that struck
// nobody.
Victims findVictims(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target)
{
    const rows::PatternRow* zone = weapon ? core::attackZoneRow(world.rules, *weapon) : nullptr;
    const core::GridView grid = core::gridView(battle);
    // Laid out in place, never cleared first: the tiles are a kilobyte.
    Victims victims;
    if (!zone) return victims;
    core::layZoneTiles(victims.tiles, grid, *zone, target.zoneVariant, target.tile);
    // The null stands in for the tiles' address, which can't be taken here because the result may
    // be moved on return. attack() points it at its own copy before rolling.
    victims.laid = {zone, nullptr, battle.walkBlocks.data(), battle.columns, battle.rows};
    // A fighter on several tiles is listed once: the first 64 fighters are
    // told apart by one bit each, later ones by a look through the list.
    uint64_t listed = 0;
    for (uint32_t index = 0; index < victims.tiles.count; ++index) {
        const uint16_t standing = grid.occupant(grid.cell(victims.tiles.tiles[index]));
        if (standing == kNoFighter || standing == attacker || standing >= battle.fighters.size()) continue;
        // Shifting a 64-bit value by 64 or more is undefined, so only indices 0 to 63 may use the
        // mask.
        if (standing < 64) {
            const uint64_t bit = uint64_t{1} << standing;
            if ((listed & bit) != 0) continue;
            if (victims.count >= victims.indices.size()) continue;
            listed |= bit;
        } else {
            const auto end = victims.indices.begin() + victims.count;
            if (std::find(victims.indices.begin(), end, standing) != end || victims.count >= victims.indices.size())
                continue;
        }
        victims.indices[victims.count++] = standing;
    }
    return victims;
}

// Ownership is by name, regardless of case, and not by pointer: objects with the same name count
// as the same owner.
bool ownedBy(const Object& object, const Object& owner)
{
    return text::equalsIgnoreCase(varString<"owner">(object), owner.name);
}

// Bit 0 of the host's deleted flags marks an object as gone, so thrown-away weapons and items are
// passed over by the ammunition searches.
bool usable(const Object& object, uint8_t hostKind)
{
    return object.host && static_cast<uint8_t>(object.host->kind) == hostKind && (object.host->deleted & 1) == 0;
}

// Only flags the object as deleted and disabled. Its memory is not released here, so attack() can
// go on reading the weapon after it has been used up.
void throwAway(Object& weapon)
{
    if (weapon.host) weapon.host->deleted = static_cast<uint8_t>(weapon.host->deleted | 1);
    weapon.enabled = 0;
}

// Spends the shot's ammunition by the weapon's "ammo".
void spendAmmunition(BattleState& battle, World& world, uint16_t attacker, Object& weapon, AttackSupport& support)
{
    // The value has three readings: 0 spends nothing, -1 uses up the weapon itself, and anything
    // else is the classic id of the object whose "count" supplies the shots.
    const int32_t ammo = varInt<"ammo">(weapon);
    if (ammo == 0) return;
    BattleFighter& fighter = battle.fighters[attacker];
    Object* owner = fighter.object;
    if (ammo == -1) {
        throwAway(weapon);
        // Cleared before a replacement is sought, so that pickWeapon() sees a fighter without a
        // weapon and no pointer to the spent one remains if nothing is found.
        fighter.weapon = nullptr;
        const int32_t id = varInt<"classic_id">(weapon);
        Object* next = nullptr;
        if (owner) {
            for (Object* object : world.runtime.objects) {
                if (!object || object == &weapon || !usable(*object, kWeaponHost)) continue;
                if (varInt<"classic_id">(*object) == id && ownedBy(*object, *owner)) {
                    next = object;
                    break;
                }
            }
        }
        if (next) {
            fighter.weapon = next;
            // Only heroes go through equipping; fighters of other sides just get the new weapon
            // pointer.
            if (fighter.side == BattleSide::Hero) items::equip(world, *owner, *next);
        } else {
            fighter.weapon = support.pickWeapon(world, fighter);
        }
        return;
    }
    if (!owner) return;
    // Takes one unit from the first owned stack that still has some: a count of 5 becomes 4, while
    // a stack at 0 is passed over for the next. If no stack qualifies, nothing is deducted and the
    // attack carries on.
    for (Object* object : world.runtime.objects) {
        if (!object || !(usable(*object, kItemHost) || usable(*object, kWeaponHost))) continue;
        if (varInt<"classic_id">(*object) != ammo || !ownedBy(*object, *owner)) continue;
        VarSlot* count = getVar<"count">(*object);
        if (!count || count->value.toInt() <= 0) continue;
        const int32_t left = count->value.toInt() - 1;
        // The slot keeps its number type, so a float count stays a float after the subtraction.
        count->value = count->value.isFloat() ? Value::ofFloat(static_cast<float>(left)) : Value::ofInt(left);
        return;
    }
}

std::optional<std::array<float, 3>> tileCentre(const World& world, core::Tile tile)
{
    return world::squareCentre(world, tile[0], tile[1], 1);
}

// Copies the items into the runtime's arena, so the list doesn't depend on the caller's array,
// which may be a local. At least one slot is requested, even for an empty list.
Result<Value> newList(World& world, std::span<const Value> items)
{
    QM_TRY_ASSIGN(Value* const copy, arena::allocateArray<Value>(world.runtime.stringArena, std::max<size_t>(items.size(), 1)));
    std::copy(items.begin(), items.end(), copy);
    return Value::ofList(copy, items.size());
}

// Later sources override earlier ones: the class's turns, then the best attack row if it gives at
// least 1, then the weapon's hook. With a class value of 2, a row of 3 and a hook answer of 4, the
// weapon waits 4 turns.
Status rechargeWeapon(BattleState& battle, World& world, uint16_t attacker, Object& weapon, uint8_t classRecharge)
{
    Object* user = battle.fighters[attacker].object;
    int32_t turns = classRecharge;
    // Without attack rows there is no row to ask for, nor keys to build.
    if (user && !world.rules.lookupTables().rows<rows::MonsterAttackRow>().empty()) {
        const rows::MonsterAttackRow* row =
            rules::bestAttackRow(world.rules, objectVars::ruleKey(world.runtime, *user, world.rules),
                                 objectVars::ruleKey(world.runtime, weapon, world.rules));
        if (row && row->rechargeTurns >= 1) turns = row->rechargeTurns;
    }
    if (traits::bit<"RechargeTurns">(weapon)) {
        Value args[] = {valueOf(user), Value::ofInt(turns)};
        QM_TRY_ASSIGN(const int32_t answer, answerInt(world, weapon, traits::hookMethod<"Weapon.RechargeTurns">(), args, turns));
        logChange(battle, "RechargeTurns", weapon, turns, answer);
        turns = answer;
    }
    // A result of 0 or less leaves the host's present count as it is; it does not reset it.
    if (turns > 0 && weapon.host) weapon.host->rechargeTurns = turns;
    return success();
}

// The grid test has to come first, because the cell lookups after it index the arrays with the
// tile. Bit 0 of a walk block means the tile is blocked.
bool freeTile(const BattleState& battle, core::Tile tile)
{
    const core::GridView grid = core::gridView(battle);
    return grid.onGrid(tile) && (grid.walkBlocks()[grid.cell(tile)] & 1) == 0 &&
           grid.occupant(grid.cell(tile)) == kNoFighter;
}

// The engine values a device placed on the grid starts with: an actor, so
// that the level draws it and knows where it stands on screen.
ClassRecord deviceRecord()
{
    ClassRecord record = Host::blank();
    record.kind = HostKind::Actor;
    return record;
}

// A placed bomb's: a device counting down its turns with the count shown
// over it.
ClassRecord bombRecord(int32_t turns)
{
    ClassRecord record = deviceRecord();
    record.timed.turnCounter = turns;
    record.timed.countdown = turns;
    record.timed.showCountdown = 1;
    return record;
}

// The first row of the kind wins; null means the rules define no such device, and the callers then
// place nothing.
const rows::DeviceRow* deviceRow(World& world, rows::DeviceKind kind)
{
    for (const rows::DeviceRow& row : world.rules.current().rows<rows::DeviceRow>())
        if (row.kind == kind) return &row;
    return nullptr;
}

// Appends a neutral fighter for the placed object. Errors: OutOfMemory.
Result<uint16_t> addNeutral(BattleState& battle, Object& object, core::Tile tile)
{
    BattleFighter fighter;
    fighter.object = &object;
    fighter.tile = tile;
    fighter.side = BattleSide::Neutral;
    // Taken before the push, so it is the index the new entry will get. Callers check kMaxFighters
    // beforehand, which keeps the count within the fixed arrays of that size.
    const auto index = static_cast<uint16_t>(battle.fighters.size());
    QM_TRY(catchOutOfMemory([&]() -> Status {
        battle.fighters.push_back(fighter);
        return success();
    }));
    // Written only after the push has succeeded, so the cell never names a fighter that doesn't
    // exist.
    battle.occupancy[core::gridView(battle).cell(tile)] = index;
    return index;
}

void writePlaced(const BattleState& battle, std::string_view what, core::Tile tile)
{
    battleLog::writeLine(battle.battleLog, {battleLog::plain("  " + std::string(what) + " at " + std::to_string(tile[0]) +
                                                             "," + std::to_string(tile[1]) + "\n")});
}

// Placing nothing is not an error: a missing grid, an occupied tile, a full fighter list or a
// missing row all end in success. The ammunition has already been spent by then.
Status placeBomb(BattleState& battle, World& world, core::Tile tile)
{
    if (!world.geometry.grid || !freeTile(battle, tile) || battle.fighters.size() >= kMaxFighters) return success();
    const rows::DeviceRow* row = deviceRow(world, rows::DeviceKind::TimeBomb);
    if (!row) return success();
    const std::optional<std::array<float, 3>> at = tileCentre(world, tile);
    // If the tile's centre is unknown the object is spawned at 0, 0, 0.
    QM_TRY_ASSIGN(Object* const bomb, spawnObject(world, row->prefix, row->archetype, bombRecord(row->timer), at.value_or(std::array<float, 3>{})));
    if (!bomb) return success();
    QM_TRY_ASSIGN(const uint16_t index, addNeutral(battle, *bomb, tile));
    ++battle.timedObjectKey;
    QM_TRY(catchOutOfMemory([&]() -> Status {
        battle.timedObjects.push_back({bomb, tile, battle.timedObjectKey, index, 1, 0, 0});
        return success();
    }));
    writePlaced(battle, "bomb", tile);
    return success();
}

// Puts a decoy on the tile, uses up the weapon and gives the attacker another. The caller has
// already checked the grid and the tile, so only the fighter limit and the row are tested here.
Status placeDecoy(BattleState& battle, World& world, uint16_t attacker, Object& weapon, core::Tile tile, AttackSupport& support)
{
    const rows::DeviceRow* row = battle.fighters.size() < kMaxFighters ? deviceRow(world, rows::DeviceKind::Decoy) : nullptr;
    Object* decoy = nullptr;
    if (row) {
        const std::optional<std::array<float, 3>> at = tileCentre(world, tile);
        QM_TRY_ASSIGN(decoy, spawnObject(world, row->prefix, row->archetype, deviceRecord(), at.value_or(std::array<float, 3>{})));
    }
    if (decoy) {
        QM_TRY_ASSIGN(const uint16_t index, addNeutral(battle, *decoy, tile));
        QM_TRY(catchOutOfMemory([&]() -> Status {
            battle.decoys.push_back({decoy, tile, index, 1});
            return success();
        }));
        writePlaced(battle, "decoy", tile);
    }
    // Reached with or without a decoy: a full fighter list or a missing row skips the placing but
    // still costs the weapon.
    throwAway(weapon);
    // Looked up only now, because addNeutral() appends to the fighters and may move them, which
    // would leave an earlier reference dangling.
    BattleFighter& fighter = battle.fighters[attacker];
    if (fighter.object) {
        const Object* held = inventory::itemInPlace(world.runtime.objects, *fighter.object, inventory::kInHand);
        // The stance is changed only if the thrown weapon is the one in hand; another weapon held
        // there keeps its stance.
        if (held == &weapon && world.services.stance) world.services.stance->updateWeaponStance(world, *fighter.object, nullptr);
    }
    fighter.weapon = support.pickWeapon(world, fighter);
    return success();
}

// Starts the level's countdown the first time a hero attacks someone who is not a hero. Only the
// first victim is looked at, so a hero at the head of the list prevents arming even if an enemy
// follows. An already armed countdown is left running, and the first row for the level's mode sets
// the delay.
void armTransformation(BattleState& battle, World& world, const BattleFighter& fighter, const BattleFighter& first)
{
    if (fighter.side != BattleSide::Hero || first.side == BattleSide::Hero) return;
    if (battle.transformCountdown != kCountdownUnarmed || !world.currentLevel) return;
    const int32_t mode = varInt<"mode">(*world.currentLevel);
    for (const rows::TransformRow& row : world.rules.current().rows<rows::TransformRow>()) {
        if (row.mode != mode) continue;
        battle.transformCountdown = row.delay;
        return;
    }
}

// The two percentages differ: pct is the chance the target came with, roll.chance the one in the
// roll. The line reads "hits" either way, and the outcome stands at its end, as in "(75%, chance
// 60%): miss".
void writeHits(const BattleState& battle, const Object* user, const Object* victim, const Object* weapon, uint8_t pct,
               const StrikeRoll& roll)
{
    if (!battle.battleLog) return;
    const auto nameOf = [](const Object* object) { return object ? object->name : std::string_view(); };
    battleLog::writeLine(battle.battleLog,
                         {battleLog::plain("turn " + std::to_string(battle.turn) + ": "), battleLog::name(nameOf(user)),
                          battleLog::plain(" hits "), battleLog::name(nameOf(victim)), battleLog::plain(" with "),
                          battleLog::name(nameOf(weapon)),
                          battleLog::plain(" (" + std::to_string(pct) + "%, chance " + std::to_string(roll.chance) +
                                           "%): " + (roll.missed ? "miss" : "hit") + "\n")});
}

// The last draw of every attack that strikes or grants experience: a stored
// roll's damage varies by it.
void varyStoredRoll(StrikeRoll* storedRoll)
{
    // Drawn before the null check, so the shared random sequence advances by one whether or not
    // there is a stored roll. Moving the draw below it would change the numbers that follow.
    const int draw = crt_rand::global.next();
    if (!storedRoll) return;
    const int64_t damage = storedRoll->damage;
    // Worked out in 64 bits so the product can't overflow. A damage of 60 with low bits 2 gives 60
    // + 60 * 17 / 100 = 70, and with low bits 3 it gives 50, as the division drops the fraction.
    storedRoll->damage = low32(damage + damage * kVariation[draw & 3] / 100);
}

} // namespace

AttackSupport& noAttackSupport()
{
    static NoSupport support;
    return support;
}

Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target,
              StrikeRoll* storedRoll, bool secondShot, AttackSupport& support)
{
    // Reset ahead of the early return, so that even a call that does nothing leaves no struck
    // fighter from the attack before.
    battle.struckFighter = 0;
    battle.hasStruckFighter = 0;
    if (attacker >= battle.fighters.size() || !weapon) return success();
    // Held as one call for the whole attack: the lists handed to the hooks
    // and the answers passed along a chain lie in the runtime's scratch,
    // which each outermost call would otherwise release.
    const Runtime::OuterCall holdsScratch(world.runtime);
    // Gathered before ammunition is spent and hooks run, so the list holds who stood in the zone
    // when the weapon fired. It keeps indices, which stay valid if the fighters' storage moves.
    const Victims victims = findVictims(battle, world, attacker, weapon, target);
    StrikeWeapon known = strikeWeaponOf(world, weapon);
    const rows::WeaponClassRow weaponClass = known.weaponClass;
    Object* user = battle.fighters[attacker].object;

    // A close-up of this attack that the camera is still moving to holds
    // there for 40 ticks once it arrives.
    CameraRequests::CloseUp& closeUp = world.play.camera.closeUp;
    if (closeUp.pending != 0 && closeUp.hold == 0) {
        closeUp.hold = 1;
        closeUp.holdTicks = kCloseUpHoldTicks;
    }

    // Clamped before narrowing: a recharge of 300 becomes 255, where a bare cast would wrap it to
    // 44.
    QM_TRY(rechargeWeapon(battle, world, attacker, *weapon, static_cast<uint8_t>(std::clamp(weaponClass.recharge, 0, 255))));
    // This may give the fighter a different weapon, so the rest of the attack keeps to the weapon
    // parameter and does not reread fighter.weapon.
    spendAmmunition(battle, world, attacker, *weapon, support);
    if (traits::bit<"OnFired">(*weapon)) {
        const Value tile[] = {Value::ofInt(target.tile[0]), Value::ofInt(target.tile[1])};
        QM_TRY_ASSIGN(const Value list, newList(world, tile));
        Value args[] = {valueOf(user), list};
        const CallResult fired = world.runtime.callEvent(*weapon, traits::hookMethod<"Weapon.OnFired">(), args);
        if (fired.error != Error::None) return fired.error;
    }
    if (const std::optional<std::array<float, 3>> point = tileCentre(world, target.tile);
        point && user && world.services.strikeEffects)
        QM_TRY(world.services.strikeEffects->hitEffects(world, *user, weapon, *point, secondShot));
    const core::GridView grid = core::gridView(battle);
    if (weaponClass.kind == kNapalmKind) {
        for (uint32_t index = 0; index < victims.tiles.count; ++index) {
            uint8_t& cell = battle.fireMap[grid.cell(victims.tiles.tiles[index])];
            // Raises a cell to 3 but never lowers it: 1 becomes 3, and 5 stays 5. The whole zone
            // burns, including tiles with nobody on them.
            cell = std::max<uint8_t>(cell, 3);
        }
        battleLog::writeLine(battle.battleLog,
                             {battleLog::plain("  fire on " + std::to_string(victims.tiles.count) + " tiles\n")});
    }
    if (user && support.timelineGas(world, *user, weapon)) {
        // Gas covers the three by three square around the target, not the weapon's zone. Tiles off
        // the grid are skipped, so a corner target on a larger grid fills 4 cells, and a cell that
        // already has gas keeps its value.
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const core::Tile tile{target.tile[0] + dx, target.tile[1] + dy};
                if (!grid.onGrid(tile)) continue;
                uint8_t& cell = battle.gasMap[grid.cell(tile)];
                if (cell == 0) cell = 1;
            }
        }
    }
    // Placing a bomb ends the attack with no strike, experience or final draw. During a device
    // strike the same kind of weapon passes on to the strike below instead.
    if (weaponClass.kind == kTimeBombKind && !battle.deviceStrike) return placeBomb(battle, world, target.tile);
    // Unlike the bomb, a decoy weapon aimed at a tile that isn't free goes on as an ordinary
    // strike.
    if (weaponClass.kind == kDecoyKind && world.geometry.grid && freeTile(battle, target.tile))
        return placeDecoy(battle, world, attacker, *weapon, target.tile, support);

    // Damage and experience go to the credited fighter when one is set, while the roll, the
    // transformation and skill practice stay with the attacker.
    const uint16_t credited = battle.hasCreditedAttacker ? battle.creditedAttacker : attacker;
    if (victims.count == 0) {
        // Experience can still be pending when nobody was struck. Only an error matters here, so
        // the yes or no answer is dropped.
        QM_TRY(gainExperience(battle, world, credited, weapon, storedRoll && storedRoll->missed).error());
        varyStoredRoll(storedRoll);
        return success();
    }
    // The victims' list is made only for a level that hears the event.
    const TraitMethod& heard = traits::hookMethod<"Battle.OnAttack">();
    if (world.currentLevel && user && heard.hasBit && world.currentLevel->traitMask.test(static_cast<uint32_t>(heard.bit))) {
        std::array<Value, kMaxFighters> objects{};
        for (uint32_t index = 0; index < victims.count; ++index)
            objects[index] = valueOf(battle.fighters[victims.indices[index]].object);
        QM_TRY_ASSIGN(const Value list, newList(world, std::span<const Value>(objects.data(), victims.count)));
        Value args[] = {user->asValue(), weapon->asValue(), list};
        const CallResult result = world.runtime.callEvent(*world.currentLevel, heard, args);
        if (result.error != Error::None) return result.error;
    }
    armTransformation(battle, world, battle.fighters[attacker], battle.fighters[victims.indices[0]]);

    // One roll serves the whole zone, so all victims share the same damage and the same hit or
    // miss. The stored roll is copied, and it changes only in varyStoredRoll() at the end.
    StrikeRoll roll;
    if (storedRoll) {
        roll.damage = storedRoll->damage;
        roll.chance = storedRoll->chance;
        roll.missed = storedRoll->missed;
    } else {
        const AttackTile aim{target.tile[0], target.tile[1], target.zoneVariant, target.chance};
        LaidZone laid = victims.laid;
        laid.tiles = &victims.tiles;
        QM_TRY_ASSIGN(roll, rollStrike(battle, world, attacker, weapon, aim, laid, known));
    }
    writeHits(battle, user, battle.fighters[victims.indices[0]].object, weapon, target.chance, roll);
    for (uint32_t index = 0; index < victims.count; ++index)
        QM_TRY(strikeDamage(battle, world, credited, weapon, victims.indices[index], roll.damage, roll.missed != 0, &known));
    QM_TRY_ASSIGN(const bool earned, gainExperience(battle, world, credited, weapon, roll.missed != 0));
    const BattleFighter& fighter = battle.fighters[attacker];
    // Practice needs a hit that earned something and a hero still in the battle, hence the check
    // of removed after the strikes, which may have taken the attacker out.
    if (fighter.side == BattleSide::Hero && !roll.missed && earned && weaponClass.kind != kBarrelKind &&
        !fighter.removed && fighter.object)
        QM_TRY(practiceSkill(world, *fighter.object, *weapon));
    varyStoredRoll(storedRoll);
    return success();
}

} // namespace qm::battle
