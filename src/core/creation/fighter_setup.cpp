/*
 * Turns actors into battle fighters in several passes over one list of new indices. spawnFighter
 * enlists each eligible object with tile, side, marks and resistances, arms the new fighters under
 * project rules, then picks weapons, fills cells and moves the objects to the centre of their
 * footprints. AI components, roles and the spawn event follow, so that the event finds the whole
 * group in place. Under classic rules the arming, AI and event passes are left out. A repeated
 * call adds just the objects the battle does not hold yet.
 */
#include "core/creation/fighter_setup.h"

#include "core/battle/battle_log.h"
#include "core/battle/classic_marks.h"
#include "core/camera/placement.h"
#include "core/classes/archetype_objects.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_state.h"
#include "core/world/party.h"
#include "core/world/resist_entries.h"
#include "core/world/role_sync.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/attack_row.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/row_priority.h"
#include "rules/lookups/weapon_class_number.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"
#include "script/values/names.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace qm::world {
namespace {

constexpr size_t kMaxWeaponRows = 8;
constexpr size_t kMaxGeneratedName = 64;
constexpr int32_t kGenericBattleClass = 100;

// Side length of a square footprint from its number of tiles: 1 to 3 give 1, 4 to 8 give 2, 9 and
// more give 3. Zero and negative numbers also give 1, so a fighter covers at least one cell.
uint32_t footprintFor(int32_t footprintTiles)
{
    if (footprintTiles < 4) return 1;
    if (footprintTiles < 9) return 2;
    return 3;
}

// The signs are tested before the casts, since -1 as an unsigned number would be 4294967295. This
// looks at one tile; a larger footprint may still reach past the far edges.
bool tileOnGrid(const BattleState& battle, std::array<int32_t, 2> tile)
{
    return tile[0] >= 0 && tile[1] >= 0 && static_cast<uint32_t>(tile[0]) < battle.columns &&
           static_cast<uint32_t>(tile[1]) < battle.rows;
}

// Compares addresses, not names, and so keeps a second spawnFighter call from enlisting the same
// object twice.
bool holds(const BattleState& battle, const Object& object)
{
    for (const BattleFighter& fighter : battle.fighters)
        if (fighter.object == &object) return true;
    return false;
}

bool enlistable(const BattleState& battle, const Object& object)
{
    const Host* host = object.host;
    if (!host || host->kind != HostKind::Actor || object.enabled != 1 || (host->deleted & 1) != 0) return false;
    if (!objectVars::walkRange(object)) return false;
    if (host->noBattle != 0 || host->outOfBattle != 0) return false;
    // An actor that is not placed gets in just with a request whose set is exactly 1. A placed
    // actor passes whatever its request holds, and enlist then follows any request that is not 0.
    if (host->actor.placed == 0 && host->appear.set != 1) return false;
    return !holds(battle, object);
}

// The order of the tests decides where marks overlap: a hero that is also an obstacle is Hero, and
// an obstacle with side mark 2 is Neutral. An actor with none of the marks is Enemy. The object
// must have a host, which enlistable has checked.
BattleSide sideOf(const Object& object)
{
    const Host& host = *object.host;
    if (host.heroFlags == 1 || host.sideMark == 1 || (host.hero == 1 && objectVars::outsideParty(object) != 0))
        return BattleSide::Hero;
    if ((host.obstacle & 1) != 0) return BattleSide::Neutral;
    if (host.sideMark == 2) return BattleSide::Civilian;
    return BattleSide::Enemy;
}

// floor(value), with a value whose magnitude reaches 2^63 (or NaN) read as 0.
int64_t floorTile(double value)
{
    constexpr double kLimit = 9223372036854775808.0;
    // NaN fails the comparison and so takes this way out too. The cast below is defined just for
    // values that fit into 64 bits.
    if (!(std::fabs(value) < kLimit)) return 0;
    return static_cast<int64_t>(std::floor(value));
}

// The tile of a footprint-n object from its position; none without a grid
// or off the grid.
std::optional<std::array<int32_t, 2>> tileFromPosition(const World& world, const BattleState& battle,
                                                      const Object& object, uint32_t footprint)
{
    if (!world.geometry.grid) return std::nullopt;
    const LevelGrid& grid = *world.geometry.grid;
    const objectVars::Position at = objectVars::position(object);
    const double dx = static_cast<double>(at.x) - grid.centerX;
    const double dy = static_cast<double>(at.y) - grid.centerY;
    const double cs = std::cos(static_cast<double>(grid.rotation));
    const double sn = std::sin(static_cast<double>(grid.rotation));
    const double half = static_cast<double>(footprint) / 2.0;
    // Gives the footprint's tile with the lowest column and row. At 4.3 cells along the axis,
    // footprint 1 gives floor(4.3) = 4; footprint 2 gives floor(3.8) = 3 and covers 3 and 4;
    // footprint 3 gives floor(3.3) = 3 and covers 3 to 5, with 4 in the middle.
    const int64_t column = floorTile((dx * cs + dy * sn) / grid.xSize - half + 0.5);
    const int64_t row = floorTile((dy * cs - dx * sn) / grid.ySize - half + 0.5);
    // Tests that first tile alone. Cells of a larger footprint past the far edge are left to
    // fillCells, which skips them.
    if (column < 0 || row < 0 || column >= int64_t{battle.columns} || row >= int64_t{battle.rows})
        return std::nullopt;
    return std::array<int32_t, 2>{static_cast<int32_t>(column), static_cast<int32_t>(row)};
}

// The centre of the footprint on the placed grid; none without a grid.
std::optional<std::array<float, 3>> footprintCentre(const World& world, std::array<int32_t, 2> tile,
                                                     uint32_t footprint)
{
    return world::squareCentre(world, tile[0], tile[1], footprint);
}

// Writes the value into each cell of the square that starts at the tile and runs towards higher
// columns and rows. The sums are made in 64 bits, so a large tile number cannot overflow.
void fillCells(BattleState& battle, std::array<int32_t, 2> tile, uint32_t footprint, uint16_t value)
{
    for (uint32_t dy = 0; dy < footprint; ++dy)
        for (uint32_t dx = 0; dx < footprint; ++dx) {
            const int64_t column = int64_t{tile[0]} + dx;
            const int64_t row = int64_t{tile[1]} + dy;
            // Without this test a column past the edge would land in the next row: with 10
            // columns, column 10 of row 2 is cell 30, which is column 0 of row 3.
            if (column < 0 || row < 0 || column >= int64_t{battle.columns} || row >= int64_t{battle.rows}) continue;
            const size_t cell = static_cast<size_t>(row) * battle.columns + static_cast<size_t>(column);
            if (cell < battle.occupancy.size()) battle.occupancy[cell] = value;
        }
}

// Under project rules an object gets an entry when its rule rows include a resist row or its
// battle class is the generic one, and the entry is keyed by those rows. Under classic rules just
// the generic class gets one, keyed by the classic id and filled from the object's own "resist"
// and "armor_class" variables.
Status enterResistances(World& world, Object& object)
{
    const int32_t battleClass = varInt<"battle_class">(object);
    if (world.rules.projectRules()) {
        const rules::RowKey key = objectVars::ruleKey(world.runtime, object, world.rules);
        const rules::ObjectRows rows = rules::objectRows(world.rules, key);
        if (!rows.resist && battleClass != kGenericBattleClass) return success();
        return core::addResistEntry(world.resists, world.rules, rows.key.view(), std::nullopt, std::nullopt, false);
    }
    if (battleClass != kGenericBattleClass) return success();
    const rules::RowKey key{{}, {}, static_cast<uint32_t>(objectVars::classicIdInt(object))};
    return core::addResistEntry(world.resists, world.rules, key, varString<"resist">(object),
                                varInt<"armor_class">(object), false);
}

// Phase 1 for one object: its record, marks and resistances. None: it stays out.
Result<std::optional<BattleFighter>> enlist(World& world, BattleState& battle, Object& object)
{
    const uint32_t footprint = footprintFor(varInt<"footprint_tiles">(object));
    BattleFighter fighter;
    fighter.object = &object;
    fighter.footprint = footprint;
    fighter.side = sideOf(object);
    const AppearRequest& appear = object.host->appear;
    if (appear.set != 0) {
        // A request takes any numbers: off the grid it keeps the object out
        // like a computed tile, and so does a set-down tile off the grid.
        fighter.tile = {appear.column, appear.row};
        fighter.setDownTile = appear.numbers;
        // A lifted fighter has a tile but holds no cell yet: spawnFighter passes over it when it
        // fills the occupancy.
        fighter.lifted = 1;
        if (!tileOnGrid(battle, fighter.tile) || !tileOnGrid(battle, fighter.setDownTile))
            return std::optional<BattleFighter>();
    } else {
        const std::optional<std::array<int32_t, 2>> tile = tileFromPosition(world, battle, object, footprint);
        // Both ways to stay out come before the marks, the fade and the resistances, so an object
        // that is turned away has not been changed.
        if (!tile) return std::optional<BattleFighter>();
        fighter.tile = *tile;
    }
    if ((object.host->obstacle & 1) != 0) {
        // An explicit answer wins; without one, the object's explosive value decides. Objects that
        // are not obstacles keep the record's defaults for both fields.
        const std::optional<bool> explodable = objectVars::explodable(object, world.rules.projectRules());
        fighter.explodable = explodable ? *explodable : objectVars::explosive(object) != 0;
        fighter.movable = static_cast<uint8_t>(varInt<"movable">(object) != 0);
    }
    // The record is appended only after enlist returns, so while the marks attach the battle does
    // not list this object yet.
    QM_TRY(core::attachClassicMarks(world, object));
    if (traits::bit<"StartsUnseen">(object)) {
        object.host->actor.fadeAlpha = 0;
        object.host->actor.unseen = 1;
    }
    QM_TRY(enterResistances(world, object));
    return std::optional<BattleFighter>(fighter);
}

// Compares plain ASCII ranges, so the locale has no say. Quotes, blanks, slashes and line breaks
// fall out, which matters because these names are written into script text inside quotes and
// include lines.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// The rule rows that give the fighter weapons by name, at most 8, in row order.
std::vector<const rows::HiddenWeaponsRow*> weaponRowsOf(World& world, Object& fighter)
{
    std::vector<const rows::HiddenWeaponsRow*> found;
    const rules::RowKey key = objectVars::ruleKey(world.runtime, fighter, world.rules);
    for (const rows::HiddenWeaponsRow& row : world.rules.lookupTables().rows<rows::HiddenWeaponsRow>()) {
        if (found.size() == kMaxWeaponRows) break;
        // Skipped before matching, so a row that names no weapon does not use up one of the
        // places.
        if (row.weaponNames.empty()) continue;
        // A priority above 0 means that the row fits this fighter. Rows are not ranked by it: each
        // one that fits is kept until the list is full.
        if (rules::keyPriority(row.hero.name, row.hero.id, key, world.rules.catalogue()) > 0) found.push_back(&row);
    }
    return found;
}

// Compares the base name of each owned weapon's class, without regard to case. The owned weapons
// are collected afresh on each call, so the answer follows what giveRuleWeapons has made in the
// meantime.
bool ownsWeaponOfClass(World& world, Object& fighter, std::string_view weaponName)
{
    std::array<Object*, kOwnedWeaponsCapacity> owned{};
    const uint32_t count = weaponsOwnedBy(world.rules, world.runtime.objects, fighter, owned);
    for (uint32_t i = 0; i < count; ++i) {
        if (!owned[i]->cls) continue;
        if (text::equalsIgnoreCase(classNames::baseName(world.runtime, *owned[i]->cls, world.rules), weaponName))
            return true;
    }
    return false;
}

// The class of a rule-given weapon: a classic weapon file, or a generated
// class whose source includes the weapon's script.
Result<std::string_view> weaponClassName(World& world, std::string_view fighterName, std::string_view weaponName)
{
    std::pmr::memory_resource& arena = world.stringArena;
    // "cw_axe" becomes the class "cw_axe.s", and no source is generated for it.
    if (weaponName.size() >= 3 && text::startsWithIgnoreCase(weaponName, "cw_"))
        return arena::copyText(arena, text::cat(weaponName, ".s"));
    // For fighter "orc" and weapon "club" the class is "qm_orc_club.wpn". The fighter's name is
    // part of it because the generated source names its owner, so two fighters cannot share one
    // class. The text is copied into the World's string arena, as the returned view must outlast
    // the joined string.
    QM_TRY_ASSIGN(const std::string_view className,
                  arena::copyText(arena, text::cat("qm_", fighterName, "_", weaponName, ".wpn")));
    // A class made before keeps its source. The map is also where the party's carry record finds
    // the source of a generated class when the weapon leaves the level.
    if (!world.generatedSources.contains(className)) {
        // Owner and place stand after the included script, so they are set last in init.
        QM_TRY_ASSIGN(const std::string_view source,
                      arena::copyText(arena, text::cat("#include Weapon.s\nfunction init()\n{\n#include ", weaponName,
                                                       ".ss\n  Owner=\"", fighterName, "\";\n  place=10;\n};\n")));
        world.generatedSources.emplace(className, source);
    }
    return className;
}

// Each named weapon is checked for ownership, then for usable names, then made. Errors from making
// one end the set-up, and weapons made until then stay.
Status giveRuleWeapons(World& world, Object& fighter, std::span<const rows::HiddenWeaponsRow* const> rows)
{
    for (const rows::HiddenWeaponsRow* row : rows)
        for (const std::string_view weaponName : row->weaponNames) {
            if (ownsWeaponOfClass(world, fighter, weaponName)) continue;
            // Both names go into generated text and a class name, so an unfit one is refused here.
            // That costs the fighter this weapon and a warning, not the whole battle.
            if (!isGeneratedClassName(fighter.name) || !isGeneratedClassName(weaponName)) {
                log::warn(text::cat("fighter ", fighter.name, ": weapon ", weaponName, ": ",
                                    errorName(Error::NotFound)));
                continue;
            }
            QM_TRY_ASSIGN(const std::string_view objectName,
                          names::joinUnderscore(world.stringArena, fighter.name, weaponName));
            // Must come before createItem, which is given the class by name: this call registers
            // the generated source under that name.
            QM_TRY_ASSIGN(const std::string_view className, weaponClassName(world, fighter.name, weaponName));
            QM_TRY_ASSIGN(Object* const weapon,
                          createItem(world, objectName, className, std::nullopt, std::nullopt, HostKind::Weapon));
            // The line needs both a made weapon and an attached log; without either the set-up
            // goes on silently.
            if (weapon && world.battle.battleLog)
                battleLog::writeLine(world.battle.battleLog, {battleLog::plain("  "), battleLog::name(fighter.name),
                                                              battleLog::plain(" gets "),
                                                              battleLog::name(weapon->name),
                                                              battleLog::plain(" (rules)\n")});
        }
    return success();
}

// Writes an int into the variable keeping its declared kind (int, or a
// float converted); other kinds and a missing variable stay.
void storeKeepingKind(VarSlot* slot, int32_t value)
{
    if (!slot) return;
    // Either the declared kind or the tag of the present value is enough, and int is tried first.
    // A row value of 12 is stored as 12 in an int variable and as 12.0 in a float one.
    if (slot->kind == TypeKind::Int || slot->value.tag == ValueTag::Int)
        slot->value = Value::ofInt(value);
    else if (slot->kind == TypeKind::Float || slot->value.tag == ValueTag::Float)
        slot->value = Value::ofFloat(static_cast<float>(value));
}

// Looks up the best attack row for each pair of fighter and owned weapon, and writes that row's
// values into the weapon's variables. A weapon without a row keeps its own.
Status tuneOwnedWeapons(World& world, Object& fighter)
{
    std::array<Object*, kOwnedWeaponsCapacity> owned{};
    const uint32_t count = weaponsOwnedBy(world.rules, world.runtime.objects, fighter, owned);
    const rules::RowKey fighterKey = objectVars::ruleKey(world.runtime, fighter, world.rules);
    for (uint32_t i = 0; i < count; ++i) {
        Object& weapon = *owned[i];
        const rules::RowKey weaponKey = objectVars::ruleKey(world.runtime, weapon, world.rules);
        const rows::MonsterAttackRow* row = rules::bestAttackRow(world.rules, fighterKey, weaponKey);
        if (!row) continue;
        if (!row->attackZone.empty()) {
            // The row gives the zone by name and the weapon stores a number; a name without a
            // number leaves the variable alone.
            if (const std::optional<uint32_t> number = rules::weaponClassNumber(world.rules, row->attackZone)) {
                // The weapon has this variable afterwards in any case, while the two values below
                // go just into variables it already has.
                QM_TRY_ASSIGN(VarSlot* const slot,
                              weapon.putVar(world.runtime.worldArena(), "attack_zone",
                                            VarSlot{Value::ofInt(0), TypeKind::Int}));
                slot->value = Value::ofInt(static_cast<int32_t>(*number));
            }
        }
        // Zero stands for "not given" in both fields, and a negative damage is ignored as well.
        if (row->maxDamage > 0) storeKeepingKind(getVar<"max_damage">(weapon), row->maxDamage);
        if (row->damageKind != 0) storeKeepingKind(getVar<"damage_kind">(weapon), static_cast<int32_t>(row->damageKind));
    }
    return success();
}

Status armFighter(World& world, Object& fighter)
{
    const std::vector<const rows::HiddenWeaponsRow*> rows = weaponRowsOf(world, fighter);
    // One or the other: a fighter with rows that name weapons is not tuned, even when it owns all
    // of them already.
    if (!rows.empty()) return giveRuleWeapons(world, fighter, rows);
    return tuneOwnedWeapons(world, fighter);
}

} // namespace

bool isGeneratedClassName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxGeneratedName) return false;
    // Single dots are allowed, so "orc.2" passes and "orc..2" does not.
    if (name.find("..") != std::string_view::npos) return false;
    for (const char c : name)
        if (!isNameChar(c)) return false;
    return true;
}

Result<bool> spawnFighter(BattleState& battle, World& world)
{
    const bool engineRules = world.rules.projectRules();
    // Indices into the battle's list rather than pointers, since appending may move the records.
    // They also limit the later passes to the fighters added by this call.
    std::vector<uint16_t> enlisted;
    Runtime& runtime = world.runtime;
    // Marks and events may make objects; those are looked at too.
    for (size_t i = 0; i < runtime.objects.size() && battle.fighters.size() < kMaxFighters; ++i) {
        Object* const object = runtime.objects[i];
        if (!object || !enlistable(battle, *object)) continue;
        QM_TRY_ASSIGN(const std::optional<BattleFighter> fighter, enlist(world, battle, *object));
        if (!fighter) continue;
        // Taken before the append, so it is the index the new record is about to get.
        enlisted.push_back(static_cast<uint16_t>(battle.fighters.size()));
        battle.fighters.push_back(*fighter);
    }

    // Arming waits until the scan is over, and comes before pickWeapon so that weapons given by
    // the rules are there to choose from. Neutral fighters get none.
    if (engineRules) {
        for (const uint16_t index : enlisted) {
            if (battle.fighters[index].side == BattleSide::Neutral) continue;
            QM_TRY(armFighter(world, *battle.fighters[index].object));
        }
    }

    for (const uint16_t index : enlisted) {
        // This reference is held across pickWeapon, which therefore must not add fighters to the
        // battle.
        BattleFighter& fighter = battle.fighters[index];
        if (fighter.side != BattleSide::Neutral) fighter.weapon = world.services.battleActions->pickWeapon(world, fighter);
        if (!fighter.lifted) fillCells(battle, fighter.tile, fighter.footprint, index);
        // The object is moved from wherever it stood to the middle of its cells: record and object
        // then agree. Without a centre it keeps its position.
        if (const std::optional<std::array<float, 3>> centre = footprintCentre(world, fighter.tile, fighter.footprint))
            objectVars::setPosition(*fighter.object, (*centre)[0], (*centre)[1], (*centre)[2]);
    }

    // A pass of its own, after all new fighters have their weapons, cells and positions.
    if (engineRules)
        for (const uint16_t index : enlisted)
            QM_TRY(selectAiComponents(battle, world, *battle.fighters[index].object, false));
    // Runs under both rule sets, and also when nobody was enlisted.
    QM_TRY(syncRoles(world, &battle));
    // Raised last, in the order of enlisting. The first error ends the pass, and later fighters do
    // not get the event.
    if (engineRules)
        for (const uint16_t index : enlisted)
            QM_TRY(runtime.callEvent(*battle.fighters[index].object, traits::hookMethod<"Fighter.OnSpawn">(),
                                     std::span<Value>())
                       .error);
    return !enlisted.empty();
}

} // namespace qm::world
