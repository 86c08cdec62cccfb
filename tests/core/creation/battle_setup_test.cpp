// The battle World creation sets up on a battle level: the grid's obstacle
// objects beside the fighters and the 32-fighter cap, and the battle music.
#include "core/creation/battle_setup.h"

#include "core/battle_scene.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "loaders/levels/game_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qm {
namespace {

using testing::BattleScene;

// Sets up battles on a small square grid and checks who joins, which cells they take and which
// music is chosen. ArenaLevel builds a level whose class descends from combatlevel, and its
// helpers place fighters and obstacles before setUpBattle reads the world. The results are read
// from the world's battle state, where the occupancy table stores indices into the fighter list.
// The music test takes a separate path through published rule rows, a provider that knows the
// stored files, and a seeded random generator.
constexpr float kGridCell = 10.0f;

// Answers only whether a music file is stored.
class MusicFiles final : public GameData {
public:
    // The transparent comparison lets contains() take a string_view directly, without building a
    // string for each lookup.
    std::set<std::string, std::less<>> stored;
    uint32_t spriteFrameCount(std::string_view) override { return 0; }
    std::optional<BackgroundSize> readBackgroundImage() override { return std::nullopt; }
    Result<GeometryRead> readLevelGeometry() override { return Error::NotFound; }
    bool hasVoice(std::string_view name) override { return stored.contains(name); }
    Result<ScriptletFile> readScriptlets(std::string_view) override { return Error::NotFound; }
    Result<std::vector<DialogLine>> readDialog(std::string_view, uint8_t) override { return Error::NotFound; }
    Result<LevelBackground> readBackground() override { return Error::NotFound; }
};

// A battle level "arena" over a 6 × 6 grid at the origin.
class ArenaLevel {
public:
    BattleScene scene;
    // Bound to a member of scene, so scene has to be declared above it.
    World& world = scene.world;
    Object* level = nullptr;

    explicit ArenaLevel(bool withGrid = true)
    {
        Class* combat = scene.harness.makeClass("combatlevel");
        level = scene.harness.make("arena", HostKind::Level, scene.harness.makeClass("arena.lev", {}, combat));
        world.currentLevel = level;
        world.levelName = "arena";
        // Returning here leaves the level's class in place but the geometry without a grid, which
        // is the case one of the tests needs.
        if (!withGrid) return;
        LevelGrid grid;
        grid.width = 6;
        grid.height = 6;
        // One entry per cell, 6 times 6; this must follow width and height if they change.
        grid.cells.assign(36, 0);
        grid.xSize = kGridCell;
        grid.ySize = kGridCell;
        world.geometry.grid = grid;
    }

    // Places the object at the centre of a cell: column 2 gives x = 25. The walk_range variable
    // and the placed flag are what the obstacles below are made without.
    Object* fighter(std::string_view name, int32_t column, int32_t row)
    {
        Object* object = scene.actor(name, {{"walk_range", Value::ofInt(3)},
                                            {"x", Value::ofFloat((column + 0.5f) * kGridCell)},
                                            {"y", Value::ofFloat((row + 0.5f) * kGridCell)}});
        object->host->actor.placed = 1;
        return object;
    }

    // An object the battle put on the grid earlier (a time bomb's remains).
    Object* gridObstacle(std::string_view name, float x, float y)
    {
        Object* object = scene.actor(name, {{"x", Value::ofFloat(x)}, {"y", Value::ofFloat(y)}});
        object->host->gridObstacle = 1;
        return object;
    }
};

TEST(BattleSetUp, GridObstaclesStandOnFreeCellsWhileTheBattleHasRoom)
{
    ArenaLevel arena;
    Object* hero = arena.fighter("bob", 0, 0);
    Object* weapon = arena.scene.harness.make("gun", HostKind::Weapon);
    // Set to a value other than 0 so that the reset during set-up can be seen.
    weapon->host->rechargeTurns = 3;
    // A position divided by the cell size gives the cell. This one is (0, 0), already held by the
    // hero; (25, 35) is column 2, row 3; and x = 75 is column 7, beyond the six columns.
    Object* onHero = arena.gridObstacle("rubble_on_bob", 5, 5);
    Object* free = arena.gridObstacle("rubble", 25, 35);
    Object* off = arena.gridObstacle("rubble_far", 75, 5);
    Object* gone = arena.gridObstacle("rubble_gone", 45, 5);
    // Its cell is free and inside the grid, so only the deleted flag keeps it out.
    gone->host->deleted = 1;

    ASSERT_TRUE(world::setUpBattle(arena.world).ok());
    const BattleState& battle = arena.world.battle;
    EXPECT_EQ(battle.active, 1);
    EXPECT_EQ(battle.columns, 6u);
    EXPECT_EQ(battle.rows, 6u);
    EXPECT_EQ(battle.walkField.size(), 36u);
    EXPECT_EQ(battle.walkField[7], -1.0f);
    ASSERT_EQ(battle.fighters.size(), 2u);
    EXPECT_EQ(battle.fighters[0].object, hero);
    EXPECT_EQ(battle.fighters[1].object, free);
    EXPECT_EQ(battle.fighters[1].side, BattleSide::Neutral);
    EXPECT_EQ(battle.fighters[1].footprint, 1u);
    EXPECT_EQ(battle.fighters[1].tile, (std::array<int32_t, 2>{2, 3}));
    EXPECT_EQ(battle.occupancy[0], 0) << "the hero keeps its cell";
    // The cell index is row times columns plus column, here 20, and the value 1 is the obstacle's
    // place in the fighter list.
    EXPECT_EQ(battle.occupancy[3 * 6 + 2], 1);
    ASSERT_EQ(battle.gridObjects.size(), 1u);
    EXPECT_EQ(battle.gridObjects[0].object, free);
    EXPECT_EQ(battle.gridObjects[0].fighter, 1);
    EXPECT_EQ(weapon->host->rechargeTurns, 0);
    (void)onHero;
    (void)off;
}

TEST(BattleSetUp, GridObstaclesCountAgainstTheCapOfThirtyTwo)
{
    ArenaLevel arena;
    // Fills the grid row by row, so the last fighter, f30, stands at column 0 of row 5. The
    // obstacles aim at columns 3 and 4 of that row, both free, which leaves the cap as the only
    // reason to refuse one.
    for (int i = 0; i < 31; ++i) arena.fighter("f" + std::to_string(i), i % 6, i / 6);
    Object* first = arena.gridObstacle("rubble1", 35, 55);
    Object* second = arena.gridObstacle("rubble2", 45, 55);
    ASSERT_TRUE(world::setUpBattle(arena.world).ok());
    const BattleState& battle = arena.world.battle;
    ASSERT_EQ(battle.fighters.size(), kMaxFighters);
    EXPECT_EQ(battle.fighters.back().object, first);
    // Index 34 is the free cell the second obstacle asked for.
    EXPECT_EQ(battle.occupancy[5 * 6 + 4], kNoFighter) << "the second stays out";
    ASSERT_EQ(battle.gridObjects.size(), 1u);
    (void)second;
}

TEST(BattleSetUp, OnlyABattleLevelWithAGridHasABattle)
{
    ArenaLevel noGrid(false);
    noGrid.fighter("bob", 0, 0);
    ASSERT_TRUE(world::setUpBattle(noGrid.world).ok());
    EXPECT_EQ(noGrid.world.battle.active, 0);

    ArenaLevel plain;
    // The new class has no combatlevel above it, so the level has a grid but is no battle level.
    // Set-up still succeeds and leaves the battle inactive.
    plain.level->cls = plain.scene.harness.makeClass("town.lev");
    ASSERT_TRUE(world::setUpBattle(plain.world).ok());
    EXPECT_EQ(plain.world.battle.active, 0);
    EXPECT_TRUE(plain.world.battle.fighters.empty());
}

TEST(BattleSetUp, BattleMusic)
{
    struct Case {
        std::string_view name;
        std::string_view districtLevel;  // a level-music row for this level name
        bool storedMusic;                // "arena.mp3" is stored
        int32_t boss;
        std::string_view battleList;
        std::string_view music;
    };
    // The generator seeded with 7 gives 61 first: 61 % 3 picks the second word.
    crt_rand::Lcg probe;
    // Uses the same seed as the global generator below, so the expected word is computed from the
    // same first draw. The remainder of 61 by 3 is 1, which picks horns.
    probe.seed(7);
    const int firstDraw = probe.next();
    const std::string_view words[] = {"drums", "horns", "bells"};
    const std::string_view drawn = words[static_cast<uint32_t>(firstDraw) % 3];
    // The first three rows each win over the word list: a level-music row or a stored file leaves
    // the battle music empty, and a boss level gets the boss track. The row ARENA matches the
    // level arena despite its case. The doubled space must not count as an empty word, and a list
    // of one word gives that word whatever is drawn.
    const Case cases[] = {
        {"a level-music row", "ARENA", false, 0, "drums horns bells", ""},
        {"its own music file", "", true, 0, "drums horns bells", ""},
        {"the boss track", "", false, 1, "drums horns bells", "boss_theme"},
        {"a word of the list", "", false, 0, "drums  horns bells", drawn},
        {"an empty list", "", false, 0, "", ""},
        {"another level's row", "town", false, 0, "drums", "drums"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaLevel arena;
        MusicFiles files;
        if (c.storedMusic) files.stored.insert("arena.mp3");
        arena.world.provider = &files;
        arena.scene.setVar(*arena.level, "boss", Value::ofInt(c.boss));
        std::vector<rows::DistrictMusicRow> district;
        if (!c.districtLevel.empty()) {
            district.resize(1);
            district[0].level = c.districtLevel;
            district[0].track = "arena_theme";
        }
        std::vector<rows::ExeMusicRow> music(1);
        music[0].battle = c.battleList;
        music[0].boss = "boss_theme";
        rows::RulesRecord record;
        record.set<rows::DistrictMusicRow>(district);
        record.set<rows::ExeMusicRow>(music);
        arena.scene.harness.rules.publish(record);
        // Seeded anew for each case, so the draw does not depend on the cases before it.
        crt_rand::global.seed(7);
        world::chooseBattleMusic(arena.world);
        EXPECT_EQ(arena.world.battleMusic, c.music);
        // The files object is declared after the arena and destroyed first, so the pointer is
        // cleared before it would dangle.
        arena.world.provider = nullptr;
    }
}

} // namespace
} // namespace qm
