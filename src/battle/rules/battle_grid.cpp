/*
 * Ties fighters to the battle's tile grid: how many tiles one covers, which cells it marks, where
 * its object stands and which way it faces. It also picks a fighter's weapon and adds up its
 * walking range. Occupancy lives in BattleState, stored row by row, while world points come from
 * the World's grid, so marking cells and moving the object are separate calls that must be kept in
 * step by the caller. deinit empties the lists the others work on.
 */
#include "battle/rules/battle_grid.h"

#include "battle/rules/turn_steps.h"
#include "core/battle/battle_hooks.h"
#include "core/battle/battle_queries.h"
#include "core/camera/placement.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "core/battle/battle_hooks.h"
#include "core/grid/attack_zone.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "script/runtime/hook_families.h"

#include <cmath>
#include <numbers>

namespace qm::battle {
namespace {

constexpr int32_t kHandPlace = 11;
constexpr int32_t kPartyPlace = 200;

// Takes 64-bit values so that a tile plus its footprint offset cannot overflow before the test.
bool onGrid(const BattleState& battle, int64_t column, int64_t row)
{
    return column >= 0 && row >= 0 && column < int64_t{battle.columns} && row < int64_t{battle.rows};
}

bool hasZone(const World& world, const Object& weapon)
{
    return core::attackZoneRow(world.rules, weapon) != nullptr;
}

size_t zoneSteps(const World& world, const Object& weapon)
{
    const rows::PatternRow* row = core::attackZoneRow(world.rules, weapon);
    return row ? row->rays.size() : 0;
}

// The lowest bit of `deleted` rules a weapon out even though it is still in the world's list.
bool isWeapon(const Object& object)
{
    return object.host && object.host->kind == HostKind::Weapon && (object.host->deleted & 1) == 0;
}

// "owner" as text; empty when it holds no string.
std::string_view ownerName(const Object& object) { return varString<"owner">(object); }

template <typename Visit>
void forEachUsable(World& world, const BattleFighter& fighter, Visit visit)
{
    // Held in a local so that the list stays alive while the visitor runs.
    const core::FighterWeapons usable = core::weapons(world, fighter);
    for (Object* weapon : usable.list()) visit(*weapon);
}

float positiveAngle(float angle)
{
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    // fmod keeps the sign of its input, so a quarter turn backwards stays negative and needs a
    // full turn added to become three quarters.
    angle = std::fmod(angle, kTurn);
    return angle < 0.0f ? angle + kTurn : angle;
}

} // namespace

// Turns a tile count into the side of a square: 4 to 8 tiles give 2, and 9 or more give 3. Counts
// below 4, including 0 and negative ones, give 1.
uint32_t footprintOf(int32_t footprintTiles)
{
    if (footprintTiles < 4) return 1;
    if (footprintTiles < 9) return 2;
    return 3;
}

void fillFootprint(BattleState& battle, Tile tile, uint32_t footprint, uint16_t value)
{
    for (uint32_t dy = 0; dy < footprint; ++dy)
        for (uint32_t dx = 0; dx < footprint; ++dx) {
            const int64_t column = int64_t{tile[0]} + dx;
            const int64_t row = int64_t{tile[1]} + dy;
            // Tiles off the grid are skipped one by one. On a grid 10 wide, a footprint of 2 at
            // column 9 of row 2 would otherwise mark cell 30, the first tile of row 3.
            if (!onGrid(battle, column, row)) continue;
            const size_t cell = static_cast<size_t>(row) * battle.columns + static_cast<size_t>(column);
            if (cell < battle.occupancy.size()) battle.occupancy[cell] = value;
        }
}

std::optional<std::array<float, 3>> tilePoint(const World& world, Tile tile, uint32_t footprint)
{
    return world::squareCentre(world, tile[0], tile[1], footprint);
}

// Moves the object alone and leaves the occupancy map untouched; without a point for the tile the
// object stays where it is.
void placeObject(World& world, const BattleFighter& fighter)
{
    if (!fighter.object) return;
    const std::optional<std::array<float, 3>> point = tilePoint(world, fighter.tile, fighter.footprint);
    if (!point) return;
    objectVars::setPosition(*fighter.object, (*point)[0], (*point)[1], (*point)[2]);
}

// A hero prefers the weapon in hand, then the first party weapon without an owner. Failing both,
// and for the other sides from the outset, the usable weapon with the most zone rays is taken.
// Null when nothing is usable.
Object* pickWeapon(World& world, const BattleFighter& fighter)
{
    if (fighter.side == BattleSide::Hero && fighter.object) {
        Object* firstLoose = nullptr;
        Object* held = nullptr;
        forEachUsable(world, fighter, [&](Object& weapon) {
            const int32_t place = objectVars::placeInt(weapon);
            if (place == kHandPlace && !held) held = &weapon;
            if (place == kPartyPlace && ownerName(weapon).empty() && !firstLoose) firstLoose = &weapon;
        });
        if (!held) {
            // A weapon in the hero's hand counts whenever it has an attack zone.
            for (Object* object : world.runtime.objects) {
                if (!object || !isWeapon(*object) || objectVars::placeInt(*object) != kHandPlace) continue;
                // Ownership is matched by name, ignoring case, because the weapon stores its owner
                // as text.
                if (!text::equalsIgnoreCase(ownerName(*object), fighter.object->name)) continue;
                if (hasZone(world, *object)) {
                    held = object;
                    break;
                }
            }
        }
        if (held) return held;
        if (firstLoose) return firstLoose;
    }
    Object* best = nullptr;
    size_t bestSteps = 0;
    forEachUsable(world, fighter, [&](Object& weapon) {
        const size_t steps = zoneSteps(world, weapon);
        // The test for no weapon yet lets one with 0 rays be chosen; the strict comparison keeps
        // the earlier weapon on a tie.
        if (!best || steps > bestSteps) {
            best = &weapon;
            bestSteps = steps;
        }
    });
    return best;
}

void faceNearestFoe(BattleState& battle, World& world, uint16_t index, bool animate)
{
    if (index >= battle.fighters.size()) return;
    const BattleFighter& fighter = battle.fighters[index];
    if (!fighter.object) return;
    Object& object = *fighter.object;
    // A stand angle given for the fighter wins outright; the search for a foe happens only without
    // one.
    std::optional<float> angle = core::fighterStandAngle(world, object, false);
    if (!angle) {
        if (fighter.side == BattleSide::Neutral || !world.geometry.grid) return;
        const objectVars::Position self = objectVars::position(object);
        const BattleFighter* target = nullptr;
        float nearest = 0.0f;
        for (size_t other = 0; other < battle.fighters.size(); ++other) {
            const BattleFighter& foe = battle.fighters[other];
            if (other == index || !foe.object || foe.side == BattleSide::Neutral || foe.side == fighter.side ||
                foe.lifted)
                continue;
            const objectVars::Position at = objectVars::position(*foe.object);
            const float dx = at.x - self.x, dy = at.y - self.y, dz = at.z - self.z;
            // Squared distances order the foes just as real ones would, so no root is needed. The
            // first foe in the list wins a tie.
            const float distance = dx * dx + dy * dy + dz * dz;
            if (!target || distance < nearest) {
                target = &foe;
                nearest = distance;
            }
        }
        if (!target) return;
        const objectVars::Position at = objectVars::position(*target->object);
        const float rotation = world.geometry.grid->rotation;
        // In double, so that a foe straight on a diagonal gives exactly an
        // eighth of a turn, which goes to the lower quarter.
        constexpr double kQuarter = std::numbers::pi / 2.0;
        constexpr double kTolerance = 1e-6;
        // The direction is measured against the grid's rotation, so that the snapping follows the
        // grid's axes and not the world's.
        double relative = std::atan2(double{at.y} - self.y, double{at.x} - self.x) - rotation + 2.0 * std::numbers::pi;
        relative = std::fmod(relative, 2.0 * std::numbers::pi);
        if (relative < 0.0) relative += 2.0 * std::numbers::pi;
        const double quarters = std::floor(relative / kQuarter);
        const double remainder = relative - quarters * kQuarter;
        // A foe at 50 degrees leaves a remainder above 45 and snaps to 90, while one at exactly 45
        // stays at 0. At 320 degrees the result is four quarters, which positiveAngle brings back
        // to 0 before the rotation is added.
        const double snapped = remainder > kQuarter * 0.5 + kTolerance ? quarters + 1.0 : quarters;
        angle = positiveAngle(static_cast<float>(snapped * kQuarter)) + rotation;
    }
    // An actor may turn over time through turnTo; without `animate`, or for other kinds of host,
    // the angle is stored at once.
    if (animate && object.host && object.host->kind == HostKind::Actor) {
        turnTo(object.host->actor, object, *angle, world.rules.projectRules());
        return;
    }
    objectVars::storeCoordinate(objectVars::angle(object), *angle);
}

// An override counts even when it is 0, which is why a separate flag marks it.
int32_t walkRange(const BattleFighter& fighter)
{
    if (fighter.hasWalkRangeOverride) return fighter.walkRangeOverride;
    return fighter.object ? varInt<"walk_range">(*fighter.object) : 0;
}

// Comes from the rule rows and is given to heroes alone; other sides get 0.
int32_t walkBonus(World& world, const BattleFighter& fighter)
{
    if (fighter.side != BattleSide::Hero || !fighter.object) return 0;
    const rules::FighterRows rows =
        rules::fighterRows(world.rules, objectVars::ruleKey(world.runtime, *fighter.object, world.rules));
    return rows.walk;
}

float walkLeft(World& world, const BattleFighter& fighter)
{
    return fighter.walkLeft(walkRange(fighter), walkBonus(world, fighter));
}

// Shrinking after the clear gives the memory back, which clearing alone does not. `columns` and
// `rows` keep their values, so code that computes a cell must still check it against the size of
// `occupancy`, as fillFootprint does.
void deinit(BattleState& battle)
{
    const auto release = [](auto& list) {
        list.clear();
        list.shrink_to_fit();
    };
    release(battle.fighters);
    release(battle.delayedStrikes);
    release(battle.queuedStrikes);
    release(battle.timedObjects);
    release(battle.decoys);
    release(battle.textEffects);
    release(battle.walkBlocks);
    release(battle.occupancy);
    release(battle.walkField);
    release(battle.fireMap);
    release(battle.gasMap);
    release(battle.tileValues);
    release(battle.aimTiles);
    release(battle.aiWalkField);
    release(battle.aiAttackList);
    battle.action = {};
    battle.sweep = {};
    battle.active = 0;
}

// The view points into the object's own name, so it must not be kept beyond the object.
std::string_view nameOf(const BattleFighter& fighter)
{
    return fighter.object ? std::string_view(fighter.object->name) : std::string_view();
}

} // namespace qm::battle
