/*
 * Turns a click on a battle tile into a turn, a hero selection, an obstacle action, an attack or a
 * walk. battleTileClick runs through these cases with early returns, so their order decides which
 * one wins; a click that fits none ends in plain success. The cases share the selected fighter's
 * index, the occupancy grid, aimTiles for what can be attacked and walkField for what can be
 * reached. push checks everything first and then records an action in battle.action, and while
 * that action has a kind other than None, tile clicks and further pushes are ignored.
 */
#include "ui/play/battle_clicks.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/turn_steps.h"
#include "battle/rules/walk_start.h"
#include "core/battle/battle_log.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/party_placement.h"
#include "level/sim/interactions.h"
#include "level/sim/item_vars.h"
#include "level/view/battle_marks_state.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"
#include "ui/play/hero_selection.h"
#include "ui/play/walk_search.h"

#include <cmath>
#include <cstdlib>

namespace qm::ui::play {

namespace {

// These two ids are looked up in the catalogue; the English words below them are shown when the
// catalogue gives an empty text.
constexpr uint32_t kRechargingTextId = 525;
constexpr uint32_t kNoAmmoTextId = 513;
constexpr std::string_view kRechargingText = "Recharging";
constexpr std::string_view kNoAmmoText = "No ammo";
constexpr std::string_view kRefusedSound = "battle_noammo";
constexpr std::string_view kSelectHeroSound = "selecthero";
constexpr std::string_view kPushBarrelSound = "pull_barell";
constexpr std::string_view kPushBoxSound = "pull_wood_box";
constexpr uint8_t kRefusedTextKind = 7;
constexpr int32_t kHandPlace = 11;
constexpr int32_t kTwoHandedPushDelay = 110;
constexpr int32_t kPushDelay = 47;
constexpr uint32_t kObstacleOpenDelay = 8;

std::string_view styledSound(std::string_view styled, std::string_view fallback)
{
    return styled.empty() ? fallback : styled;
}

void queueBattleSound(World& world, std::string_view name)
{
    world.sound.sounds.push_back(SoundRequest{name});
}

// The signs are tested before the casts to unsigned, so the comparison with the grid size sees
// only values that survive the cast.
bool onBattleGrid(const BattleState& battle, BattleTile tile)
{
    return tile[0] >= 0 && tile[1] >= 0 && static_cast<uint32_t>(tile[0]) < battle.columns &&
           static_cast<uint32_t>(tile[1]) < battle.rows;
}

// Cells run row by row: with 10 columns, tile {3, 2} is cell 2 * 10 + 3 = 23. The tile must be on
// the grid, since a negative coordinate would become a huge index.
size_t battleCell(const BattleState& battle, BattleTile tile)
{
    return static_cast<size_t>(tile[1]) * battle.columns + static_cast<size_t>(tile[0]);
}

// A tile off the grid, or past the end of a shorter occupancy list, reads as empty, so callers may
// pass any clicked tile.
uint16_t fighterOnTile(const BattleState& battle, BattleTile tile)
{
    if (!onBattleGrid(battle, tile)) return kNoFighter;
    const size_t cell = battleCell(battle, tile);
    return cell < battle.occupancy.size() ? battle.occupancy[cell] : kNoFighter;
}

// Having acted is left out on purpose of this test: a fighter that has acted can still be turned,
// and can walk where walkField allows it.
bool mayAct(const BattleFighter& fighter)
{
    return !fighter.removed && fighter.freezeTurns < 1 && fighter.sleepTurns < 1;
}

const AttackTile* aimTileAt(const BattleState& battle, BattleTile tile)
{
    for (const AttackTile& aim : battle.aimTiles)
        if (aim.column == tile[0] && aim.row == tile[1]) return &aim;
    return nullptr;
}

std::span<Object* const> worldObjects(World& world)
{
    return {world.runtime.objects.data(), world.runtime.objects.size()};
}

// The free neighbour tile the selected fighter is turned to.
Status finishFacingPick(BattleState& battle, World& world, BattleTile tile)
{
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) return success();
    bool neighbour = false;
    for (const std::optional<view::GridTile>& free : view::freeNeighbourTiles(battle))
        if (free && free->column == tile[0] && free->row == tile[1]) neighbour = true;
    // A click elsewhere leaves facingPick set, so the next click is again taken as a choice of
    // direction.
    if (!neighbour) return success();
    battle::faceTile(world, battle.fighters[battle.selected], tile);
    battle.facingPick = 0;
    QM_TRY(battle::refreshSelectedRanges(battle, world));
    level::selectFighter(world, battle.selected, true);
    return success();
}

// A fighter under the click is matched through any aim tile it stands on, with or without aim
// mode. If a fighter fills {4, 4} to {5, 5} and only {4, 4} is an aim tile, a click on {5, 5}
// still finds it. Aim mode adds the clicked tile itself, which may be empty.
Status counterClick(BattleState& battle, World& world, battle::TurnParts& parts, BattleTile tile, uint16_t onTile,
                    bool aimMode)
{
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) return success();
    std::optional<AttackTile> aim;
    if (onTile != kNoFighter) aim = aimTileOfFighter(battle, onTile);
    if (!aim && aimMode) {
        if (const AttackTile* at = aimTileAt(battle, tile)) aim = *at;
    }
    if (!aim) return success();
    BattleFighter& counter = battle.fighters[battle.selected];
    return battleAttack(battle, world, parts, battle.selected, counter.weapon, *aim);
}

// Both indices are used unchecked; canUseObstacle has to have accepted the obstacle first, as it
// does in battleTileClick.
Status useObstacle(BattleState& battle, World& world, uint16_t obstacleIndex)
{
    BattleFighter& hero = battle.fighters[battle.selected];
    BattleFighter& obstacle = battle.fighters[obstacleIndex];
    if (!hero.object || !obstacle.object) return success();
    lookAtTile(world, hero, obstacle.tile);
    QM_TRY(level::runItemAction(world, *obstacle.object, *hero.object));
    // The opening is only requested here, with a delay, and not while a container window is
    // already showing.
    if (!world.containerWindowOpen && level::actionFlag(world.rules, *obstacle.object)) {
        world.containerOpening = ContainerOpening{obstacle.object, hero.object, kObstacleOpenDelay};
        world.containerOpeningPending = 1;
    }
    return success();
}

} // namespace

Status battleTileClick(BattleState& battle, World& world, battle::TurnParts& parts, BattleTile tile, bool aimMode)
{
    if (battle.phase != BattlePhase::Player && battle.phase != BattlePhase::Counter) return success();
    if (battle.action.kind != BattleActionKind::None) return success();
    // A pending facing pick takes the click before anything else, so a hero or an enemy on the
    // tile is neither selected nor attacked.
    if (battle.facingPick) return finishFacingPick(battle, world, tile);
    const uint16_t onTile = fighterOnTile(battle, tile);
    const bool fighterClicked = onTile != kNoFighter && onTile < battle.fighters.size();
    if (battle.phase == BattlePhase::Counter) return counterClick(battle, world, parts, tile, onTile, aimMode);

    if (fighterClicked) {
        BattleFighter& clicked = battle.fighters[onTile];
        // Clicking the selected fighter again starts the facing pick, which the next click
        // completes in finishFacingPick. A frozen or sleeping hero falls through to the plain
        // selection below.
        if (battle.hasSelected && onTile == battle.selected && mayAct(clicked)) {
            battle.facingPick = 1;
            return success();
        }
        // A click on a hero ends here even in aim mode, so in the player phase this path attacks
        // no one on the hero side.
        if (clicked.side == BattleSide::Hero) {
            if (clicked.object) return selectBattleHero(battle, world, *clicked.object);
            return success();
        }
    }
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) return success();
    BattleFighter& selected = battle.fighters[battle.selected];
    if (!mayAct(selected)) return success();
    // Acting uses up obstacles and attacks but not the walk: once the fighter has acted, aim mode
    // is ignored and the click goes on to the walk test.
    if (!selected.acted) {
        // This comes before aim mode, so a usable neighbouring obstacle is operated rather than
        // attacked.
        if (fighterClicked && canUseObstacle(battle, onTile)) return useObstacle(battle, world, onTile);
        if (aimMode) {
            const AttackTile* aim = aimTileAt(battle, tile);
            if (!aim) return success();
            return battleAttack(battle, world, parts, battle.selected, selected.weapon, *aim);
        }
    }
    if (fighterClicked || tile[0] < 0 || tile[1] < 0) return success();
    if (!onBattleGrid(battle, tile)) return success();
    const size_t cell = battleCell(battle, tile);
    // A negative walkField value marks a tile that can't be reached; push fills the whole field
    // with -1 to rule out walking.
    if (cell >= battle.walkField.size() || battle.walkField[cell] < 0.0f || tile == selected.tile) return success();
    return battleWalkTo(battle, world, battle.selected, tile);
}

Status rightClickBattle(PlayCursor& cursor, BattleState& battle, World& world)
{
    if (battle.phase == BattlePhase::Counter) return battle::endHeroTurn(battle, world);
    if (battle.facingPick)
        battle.facingPick = 0;
    else
        cursor.aimMode = cursor.aimMode ? 0 : 1;
    return success();
}

Status battleAttack(BattleState& battle, World& world, battle::TurnParts& parts, uint16_t fighter, Object* weapon,
                    const AttackTile& aim)
{
    if (fighter >= battle.fighters.size()) return success();
    BattleFighter& attacker = battle.fighters[fighter];
    // An empty refusal means the attack may go ahead. Each reason therefore needs its fallback
    // text, or a missing catalogue entry would let the attack through.
    std::string_view refusal;
    if (weapon && weapon->host && weapon->host->rechargeTurns > 0) {
        refusal = world.rules.catalogue().textById(kRechargingTextId);
        if (refusal.empty()) refusal = kRechargingText;
    } else if (weapon) {
        const int32_t ammo = varInt<"ammo">(*weapon);
        // Ammo values 0 and -1 skip the count; any other value is the class counted among the
        // attacker's items. Bare hands (a null weapon) skip both refusals.
        if (ammo != 0 && ammo != -1 && attacker.object &&
            inventory::countOfClass(worldObjects(world), attacker.object->name, ammo) <= 0) {
            refusal = world.rules.catalogue().textById(kNoAmmoTextId);
            if (refusal.empty()) refusal = kNoAmmoText;
        }
    }
    if (refusal.empty()) return battle::beginAttack(battle, world, parts, fighter, weapon, aim);
    // The text needs an object to float over and the text service; without either, the sound alone
    // tells of the refusal.
    if (attacker.object && world.services.combatTexts)
        QM_TRY(world.services.combatTexts->show(world, *attacker.object, refusal, kRefusedTextKind));
    queueBattleSound(world, styledSound(world.rules.style().interfaceSounds.noAmmo, kRefusedSound));
    return success();
}

// All tests come before the first change to the battle state, so the returns of false leave turn,
// occupancy and ranges as they were.
Result<bool> push(BattleState& battle, World& world, BattleTile tile)
{
    if (battle.phase != BattlePhase::Player || battle.action.kind != BattleActionKind::None) return false;
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) return false;
    const uint16_t pusherIndex = battle.selected;
    {
        const BattleFighter& pusher = battle.fighters[pusherIndex];
        if (pusher.removed || pusher.acted || pusher.freezeTurns > 0 || pusher.sleepTurns > 0) return false;
        if (pusher.footprint != 1 || !pusher.object) return false;
        // The script hook can forbid the push, and a gender value of 1 refuses it even when the
        // hook allows it.
        QM_TRY_ASSIGN(const bool allowed, hooks::fighterCanPush(world.runtime, *pusher.object));
        if (!allowed || objectVars::gender(*pusher.object) == 1) return false;
    }
    const uint16_t pushedIndex = fighterOnTile(battle, tile);
    if (pushedIndex >= battle.fighters.size()) return false;
    const BattleFighter& pushed = battle.fighters[pushedIndex];
    if (!pushed.movable || pushed.removed) return false;
    const BattleFighter& pusher = battle.fighters[pusherIndex];
    const int32_t dx = tile[0] - pusher.tile[0];
    const int32_t dy = tile[1] - pusher.tile[1];
    // Only straight neighbours pass: an offset of {1, 0} sums to 1, a diagonal {1, 1} to 2 and the
    // pusher's own tile to 0.
    if (std::abs(dx) + std::abs(dy) != 1) return false;
    // The step is added to the pushed fighter's own tile, not to the clicked cell. With the pusher
    // on {3, 5} and a click on {4, 5}, a fighter of footprint 2 at {4, 4} goes to {5, 4}.
    const BattleTile destination{pushed.tile[0] + dx, pushed.tile[1] + dy};
    for (uint32_t y = 0; y < pushed.footprint; ++y) {
        for (uint32_t x = 0; x < pushed.footprint; ++x) {
            const BattleTile cell{destination[0] + int32_t(x), destination[1] + int32_t(y)};
            if (!onBattleGrid(battle, cell)) return false;
            const size_t at = battleCell(battle, cell);
            if (at >= battle.walkBlocks.size() || battle.walkBlocks[at] == 1) return false;
            const uint16_t standing = fighterOnTile(battle, cell);
            // A footprint above 1 overlaps its old place after one step, so cells held by the
            // pushed fighter itself count as free.
            if (standing != kNoFighter && standing != pushedIndex) return false;
        }
    }
    Object* hand = inventory::itemInPlace(worldObjects(world), *pusher.object, kHandPlace);
    const bool twoHanded = hand && hand->host && hand->host->kind == HostKind::Weapon && varInt<"two_handed">(*hand) != 0;

    battle::faceTile(world, pusher, tile);
    // The old cells are freed at once; the destination is kept in the action record and is not
    // marked as occupied here.
    battle::fillFootprint(battle, pushed.tile, pushed.footprint, kNoFighter);
    BattleFighter& actor = battle.fighters[pusherIndex];
    actor.acted = 1;
    if (actor.rageTurns > 0) --actor.rageTurns;
    // The bonus too: a pusher with a walk bonus must not walk on this turn.
    actor.walkSpent = static_cast<float>(battle::walkRange(actor) + battle::walkBonus(world, actor));
    // Emptying walkField and aimTiles stops later clicks from walking or attacking with ranges
    // worked out before the push.
    std::fill(battle.walkField.begin(), battle.walkField.end(), -1.0f);

    battle.aimTiles.clear();
    // The whole action is reset first so that nothing from an earlier action stays in its fields.
    battle.action = BattleAction{};
    battle.action.kind = BattleActionKind::Push;
    battle.action.fighter = pusherIndex;
    ActionPush& record = battle.action.push;
    record.pusher = pusherIndex;
    record.pushed = pushedIndex;
    record.target = destination;
    const auto& sounds = world.rules.style().interfaceSounds;
    record.sound = pushed.explodable ? styledSound(sounds.pushBarrel, kPushBarrelSound)
                                     : styledSound(sounds.pushBox, kPushBoxSound);
    // A two-handed weapon in the hand place delays the sound to 110 instead of 47.
    record.soundDelay = twoHanded ? kTwoHandedPushDelay : kPushDelay;
    record.stage = 0;

    world.actingHero = actor.object;
    queueBattleSound(world, styledSound(sounds.selectHero, kSelectHeroSound));
    battleLog::writePush(battle.battleLog, battle.turn, battle::nameOf(actor), battle::nameOf(pushed));
    return true;
}

std::optional<AttackTile> aimTileOfFighter(const BattleState& battle, uint16_t fighter)
{
    for (const AttackTile& aim : battle.aimTiles) {
        const BattleTile tile{aim.column, aim.row};
        // The grid test matters when `fighter` is kNoFighter: an aim tile off the grid reads as
        // kNoFighter too and would otherwise match.
        if (onBattleGrid(battle, tile) && fighterOnTile(battle, tile) == fighter) return aim;
    }
    return std::nullopt;
}

bool canUseObstacle(const BattleState& battle, uint16_t fighter)
{
    if (battle.phase != BattlePhase::Player || !battle.hasSelected) return false;
    if (battle.selected >= battle.fighters.size() || fighter >= battle.fighters.size()) return false;
    const BattleFighter& hero = battle.fighters[battle.selected];
    const BattleFighter& obstacle = battle.fighters[fighter];
    if (hero.acted || obstacle.side != BattleSide::Neutral || !obstacle.object) return false;
    if (level::actionId(*obstacle.object) <= 0) return false;
    // Diagonals count here, unlike in push, and the distance is taken to the obstacle's own tile:
    // from {3, 3}, an obstacle at {4, 4} is in reach and one at {5, 3} is not.
    return std::abs(hero.tile[0] - obstacle.tile[0]) <= 1 && std::abs(hero.tile[1] - obstacle.tile[1]) <= 1;
}

void lookAtTile(World& world, const BattleFighter& fighter, BattleTile tile)
{
    if (!fighter.object) return;
    const std::optional<std::array<float, 3>> from = battle::tilePoint(world, fighter.tile, fighter.footprint);
    const std::optional<std::array<float, 3>> to = battle::tilePoint(world, tile, 1);
    if (!from || !to) return;
    // The angle is in radians, 0 along the positive x axis: a target straight along positive y
    // gives about 1.571. When either point is missing, the old angle stays.
    const float angle = std::atan2((*to)[1] - (*from)[1], (*to)[0] - (*from)[0]);
    objectVars::storeCoordinate(objectVars::angle(*fighter.object), angle);
}

} // namespace qm::ui::play
