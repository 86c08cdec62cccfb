/*
 * Prepares the battle state of a combat level and picks the track that plays over it. setUpBattle
 * wipes the World's battle to the size of the level's grid, has spawnFighter enlist the actors,
 * turns them to their foes, then gives the cells still free to obstacle objects, and sets the
 * active mark last. A failure in between runs the teardown. chooseBattleMusic does not touch the
 * battle state; it reads the rules and the level and writes the World's battle music.
 */
#include "core/creation/battle_setup.h"

#include "core/creation/fighter_setup.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "loaders/levels/game_data.h"
#include "loaders/store/media_paths.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/media_rows.h"

#include <cmath>
#include <optional>
#include <vector>

namespace qm::world {
namespace {

// Capacity reserved up front to spare reallocations, not a limit; enlisting is bounded by
// kMaxFighters.
constexpr size_t kFighterRoom = 49;

void resetBattle(BattleState& battle, const LevelGrid& grid)
{
    TextWriter* const log = battle.battleLog;
    battle.fighters.clear();
    battle.gridObjects.clear();
    battle.columns = grid.width;
    battle.rows = grid.height;
    const size_t cells = size_t{grid.width} * grid.height;
    battle.walkBlocks.assign(grid.cells.begin(), grid.cells.end());
    // The level's cell list may be shorter or longer than width times height. Padding with 0 or
    // cutting gives it the length of the other maps, so one index, row * columns + column, fits
    // them all.
    battle.walkBlocks.resize(cells, 0);
    battle.occupancy.assign(cells, kNoFighter);
    battle.walkField.assign(cells, -1.0f);
    battle.fireMap.assign(cells, 0);
    battle.gasMap.assign(cells, 0);
    battle.fighters.reserve(kFighterRoom);
    // The run's log is attached before any fighter is enlisted, so that the
    // set-up's own lines are written.
    battle.battleLog = log;
}

// The cell an obstacle object stands on: its position on the grid, without
// a footprint's offset; none off the grid.
std::optional<std::array<int32_t, 2>> obstacleTile(const World& world, const BattleState& battle, const Object& object)
{
    const LevelGrid& grid = *world.geometry.grid;
    const objectVars::Position at = objectVars::position(object);
    const float dx = at.x - grid.centerX;
    const float dy = at.y - grid.centerY;
    const float cs = std::cos(grid.rotation);
    const float sn = std::sin(grid.rotation);
    // The offset from the grid's centre point is turned back by the grid's rotation and divided by
    // the cell size. With rotation 0, dx 25 and xSize 10 the quotient 2.5 gives column 2. A plain
    // cast would turn -0.1 into column 0, while floor gives -1, which is off the grid.
    const double column = std::floor((dx * cs + dy * sn) / grid.xSize);
    const double row = std::floor((dy * cs - dx * sn) / grid.ySize);
    // Written as a negated "all hold" test so that NaN, which fails each comparison, is refused
    // before the casts.
    if (!(column >= 0.0 && row >= 0.0 && column < battle.columns && row < battle.rows)) return std::nullopt;
    return std::array<int32_t, 2>{static_cast<int32_t>(column), static_cast<int32_t>(row)};
}

// The grid's obstacle objects become neutral fighters on their cells while
// the battle has room; a cell someone holds already keeps its occupant.
void enlistGridObjects(World& world, BattleState& battle)
{
    for (Object* object : world.runtime.objects) {
        if (battle.fighters.size() >= kMaxFighters) return;
        if (!object || !object->host || object->host->gridObstacle == 0 || (object->host->deleted & 1) != 0) continue;
        const std::optional<std::array<int32_t, 2>> tile = obstacleTile(world, battle, *object);
        if (!tile) continue;
        const size_t cell = static_cast<size_t>((*tile)[1]) * battle.columns + static_cast<size_t>((*tile)[0]);
        // spawnFighter has filled the occupancy by now, so a fighter keeps its cell and the
        // obstacle object gets no record.
        if (battle.occupancy[cell] != kNoFighter) continue;
        const auto index = static_cast<uint16_t>(battle.fighters.size());
        BattleFighter fighter;
        fighter.object = object;
        fighter.footprint = 1;
        fighter.tile = *tile;
        fighter.side = BattleSide::Neutral;
        battle.fighters.push_back(fighter);
        battle.occupancy[cell] = index;
        battle.gridObjects.push_back(GridObject{object, *tile, static_cast<uint32_t>(battle.gridObjects.size()), index});
    }
}

Status fillBattle(World& world, BattleState& battle)
{
    // Just the error is looked at: a battle in which no fighter enlisted still becomes active.
    QM_TRY(spawnFighter(battle, world).error());
    for (size_t i = 0; i < battle.fighters.size(); ++i)
        if (battle.fighters[i].skip == 0)
            world.services.battleActions->faceNearestFoe(battle, world, static_cast<uint16_t>(i), false);
    enlistGridObjects(world, battle);
    for (Object* object : world.runtime.objects)
        if (object && object->host && object->host->kind == HostKind::Weapon) object->host->rechargeTurns = 0;
    battle.active = 1;
    return success();
}

std::vector<std::string_view> words(std::string_view list)
{
    // The words are views into the list's text, which must outlive them. Runs of blanks yield no
    // empty words.
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && (list[at] == ' ' || list[at] == '\t')) ++at;
        const size_t start = at;
        while (at < list.size() && list[at] != ' ' && list[at] != '\t') ++at;
        if (at > start) out.push_back(list.substr(start, at - start));
    }
    return out;
}

} // namespace

Status setUpBattle(World& world)
{
    if (!battleLevel::isCombatLevel(world) || !world.geometry.grid) return success();
    BattleState& battle = world.battle;
    resetBattle(battle, *world.geometry.grid);
    const Status filled = fillBattle(world, battle);
    // The teardown is optional, and the set-up's own error is returned either way.
    if (!filled && world.battleTeardown) world.battleTeardown->deinit(world);
    return filled;
}

void chooseBattleMusic(World& world)
{
    if (!battleLevel::isCombatLevel(world)) return;
    // Cleared first, so the early returns below leave no track from before.
    world.battleMusic = {};
    const rules::StyleRecord& style = world.rules.style();
    if (rows::levelMusicRow(style.districtMusicRows, world.levelName).count == 2) return;
    if (const Result<std::string> file = paths::mp3Name(world.levelName); file && world.provider &&
                                                                          world.provider->hasVoice(*file))
        return;
    const rows::ExeMusicRow& music = style.music;
    if (world.currentLevel && varInt<"boss">(*world.currentLevel) != 0) {
        world.battleMusic = music.boss;
        return;
    }
    const std::vector<std::string_view> list = words(music.battle);
    if (list.empty()) return;
    // A number is drawn just when a word is needed, so the shared sequence does not move for a
    // boss level. The unsigned cast keeps the remainder in range: 7 drawn with 3 words gives index
    // 1.
    const auto drawn = static_cast<uint32_t>(crt_rand::global.next());
    world.battleMusic = list[drawn % list.size()];
}

} // namespace qm::world
