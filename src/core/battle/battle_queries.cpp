/*
 * Answers questions about fighters, weapons and tiles from the World's current state. Tiles lead
 * to fighters through the battle's occupancy array, which holds fighter indices, while objects
 * lead to fighters by address. tileValue allocates script lists and, inside a battle, keeps one
 * per grid cell for later requests. tileRelative reduces a facing to a quarter turn before it
 * moves across the grid. classNumberOf hands back a function that borrows the class table, so the
 * table has to outlive it.
 */
#include "core/battle/battle_queries.h"

#include "core/battle/battle_class.h"
#include "core/battle/battle_grid.h"
#include "core/battle/battle_hooks.h"
#include "core/grid/attack_zone.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/checked.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/hook_families.h"

#include <cmath>
#include <numbers>

namespace qm::core {

// A fighter without an object gets an empty list. The scan stops once the array is full, so usable
// weapons further along the runtime's object list are left out.
FighterWeapons weapons(World& world, const BattleFighter& fighter)
{
    constexpr int32_t kPartyPlace = 200;
    FighterWeapons found;
    if (!fighter.object) return found;
    for (Object* object : world.runtime.objects) {
        if (found.count == kMaxFighterWeapons) break;
        if (!object || !object->host || object->host->kind != HostKind::Weapon || (object->host->deleted & 1) != 0)
            continue;
        if (object->host->rechargeTurns > 0 || attackZoneRow(world.rules, *object) == nullptr) continue;
        // An empty owner is ruled out before the comparison, or a fighter with an empty name would
        // own every ownerless weapon. A loose weapon is not tied to one hero, so several heroes
        // can list the same one.
        const std::string_view owner = varString<"owner">(*object);
        const bool owned = !owner.empty() && text::equalsIgnoreCase(owner, fighter.object->name);
        const bool loose =
            fighter.side == BattleSide::Hero && owner.empty() && objectVars::placeInt(*object) == kPartyPlace;
        if (!owned && !loose) continue;
        // Asked for this fighter's name, so an owned weapon that hasAmmunition rejects under the
        // WeaponList rule is still left out.
        if (!inventory::hasAmmunition(inventory::AmmunitionRule::WeaponList, world.runtime.objects, *object,
                                      fighter.object->name))
            continue;
        found.items[found.count++] = object;
    }
    return found;
}

// Compares addresses, not names, so objects that share a name stay apart. The result points into
// the battle's own fighter storage.
BattleFighter* fighterOf(World& world, const Object& object)
{
    if (!world.battle.active) return nullptr;
    for (BattleFighter& fighter : world.battle.fighters)
        if (fighter.object == &object) return &fighter;
    return nullptr;
}

namespace {

Result<Value> freshTileValue(World& world, Tile tile)
{
    QM_TRY_ASSIGN(Value* const items, arena::allocateArray<Value>(world.runtime.stringArena, 2));
    items[0] = Value::ofInt(tile[0]);
    items[1] = Value::ofInt(tile[1]);
    return Value::ofList(items, 2);
}

} // namespace

Result<Value> tileValue(World& world, Tile tile)
{
    BattleState& battle = world.battle;
    const GridView grid = gridView(battle);
    if (!battle.active || !grid.onGrid(tile)) return freshTileValue(world, tile);
    // A differing size means the values were not made yet or belong to a grid with another cell
    // count. They are built in a local vector and moved in only when complete, so running out of
    // memory midway leaves the kept ones as they were.
    if (battle.tileValues.size() != grid.cellCount()) {
        QM_TRY(catchOutOfMemory([&]() -> Status {
            std::pmr::vector<Value> values(battle.tileValues.get_allocator());
            values.reserve(grid.cellCount());
            for (size_t cell = 0; cell < grid.cellCount(); ++cell) {
                // Cells run row by row: with 8 columns, cell 19 is column 3, row 2.
                const Tile at{static_cast<int32_t>(cell % grid.columns()), static_cast<int32_t>(cell / grid.columns())};
                QM_TRY_ASSIGN(const Value value, freshTileValue(world, at));
                values.push_back(value);
            }
            battle.tileValues = std::move(values);
            return success();
        }));
    }
    return battle.tileValues[grid.cell(tile)];
}

// A fighter without an object cannot carry the mark, so only its side and the two flags decide.
bool givesKillCredit(const BattleFighter& fighter)
{
    if (fighter.side == BattleSide::Hero || fighter.movable || fighter.explodable) return false;
    return !fighter.object || !traits::bit<"NoKillCredit">(*fighter.object);
}

Tile tileRelative(World& world, const BattleFighter& fighter, int32_t right, int32_t ahead)
{
    float facing = 0.0f;
    if (fighter.object) {
        const std::optional<float> answered = fighterStandAngle(world, *fighter.object, false);
        facing = answered ? *answered : (objectVars::angle(*fighter.object)
                                             ? objectVars::angle(*fighter.object)->value.toFloat()
                                             : 0.0f);
    }
    const float rotation = world.geometry.grid ? world.geometry.grid->rotation : 0.0f;
    // Angles are in radians. A facing of -1.5 with rotation 0 gives about -0.95 quarters, rounded
    // to -1; the mask below turns -1 into 3, so negative and full turns still index the tables.
    const float quarters = std::round((facing - rotation) / (std::numbers::pi_v<float> / 2.0f));
    const uint32_t q = static_cast<uint32_t>(checked::truncateLow32(quarters)) & 3u;
    constexpr int64_t kCos[] = {1, 0, -1, 0};
    constexpr int64_t kSin[] = {0, 1, 0, -1};
    const int64_t c = kCos[q];
    const int64_t s = kSin[q];
    // Far-off offsets wrap like the classic code's 32-bit sums.
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
    // Rotates the offset by the quarter turn. With q = 0, ahead runs along +x and right along +y;
    // with q = 1, a fighter on (5, 5) asked for right 1, ahead 2 gives (4, 7). The result may lie
    // off the grid.
    return {wrap(int64_t{fighter.tile[0]} + ahead * c - right * s),
            wrap(int64_t{fighter.tile[1]} + right * c + ahead * s)};
}

// Follows the tile to its cell, the cell to a fighter index and the index to the fighter. A step
// that falls out of range answers false, which also covers an empty cell, whose index matches no
// fighter.
bool tileBlocked(const World& world, Tile tile)
{
    const BattleState& battle = world.battle;
    if (tile[0] < 0 || tile[1] < 0) return false;
    const auto x = static_cast<uint32_t>(tile[0]);
    const auto y = static_cast<uint32_t>(tile[1]);
    if (x >= battle.columns || y >= battle.rows) return false;
    const uint64_t cell = uint64_t{y} * battle.columns + x;
    if (cell >= battle.occupancy.size()) return false;
    const uint16_t index = battle.occupancy[cell];
    if (index >= battle.fighters.size()) return false;
    const BattleFighter& holder = battle.fighters[index];
    return holder.side == BattleSide::Neutral && holder.object && !getVar<"cnt_itm">(*holder.object);
}

// The returned function keeps a reference to the table, which is why the fallback table is static.
// The rules flag is copied, so a function already made does not notice a later change of rules.
ai::ClassNumberOf classNumberOf(const World& world)
{
    static const BattleClassTable kBuiltIn;
    const BattleClassTable& table = world.battleClasses ? *world.battleClasses : kBuiltIn;
    const bool projectRules = world.rules.projectRules();
    return [&table, projectRules](std::string_view name) { return battleClassNumber(table, name, projectRules); };
}

} // namespace qm::core
