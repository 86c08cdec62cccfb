// Fighters spawned into a running battle, over a battle level held in
// memory with the classic layer: their names, their weapons, the generated
// file of a bare name, the squares that do not fit, and names from data that
// must never reach the class loader.
#include "battle/spawn/fighter_spawn.h"

#include "core/creation/creation_world.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fixtures/classic_objects.h"
#include "fixtures/classic_writer.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qm {
namespace {

using testing::CreationWorld;

constexpr float kSpawnCell = 10.0f;

class SpawnArena {
public:
    CreationWorld harness;
    World* world = nullptr;

    SpawnArena()
    {
        for (const fixtures::ClassScript& base : fixtures::baseClassScripts())
            harness.level.scripts[base.name] = base.text;
        // What a generated fighter file includes first: the fighter class
        // with the variables its script's lines set.
        harness.level.scripts["Fighter.s"] = "#inherit fighter\r\nint walk_range;\r\nint footprint_tiles;\r\n"
                                             "float x;\r\nfloat y;\r\n";
        add("arena.lev", fixtures::objectClass("arena.lev", "combatlevel", {}, "").text, true);
        const std::vector<std::string_view> fighterVars = {"int walk_range", "int footprint_tiles", "string weapons",
                                                            "float x", "float y", "int ai_mode"};
        add("test.ftr", fixtures::objectClass("test.ftr", "fighter", fighterVars,
                                              "  walk_range = 3;\r\n  weapons = \"a.wpn, b.wpn;c.wpn\";")
                            .text);
        add("big.ftr", fixtures::objectClass("big.ftr", "fighter", fighterVars,
                                             "  walk_range = 2;\r\n  footprint_tiles = 4;")
                           .text);
        add("loner.ftr", fixtures::objectClass("loner.ftr", "fighter", fighterVars, "  walk_range = 2;").text);
        for (const std::string_view weapon : {"a.wpn", "b.wpn", "c.wpn"})
            add(weapon, fixtures::objectClass(weapon, "weapon", {"string owner", "int place"}, "").text);
        add("rat.ss", "  walk_range = 3;\r\n");
        LevelGrid grid;
        grid.width = 6;
        grid.height = 6;
        grid.cells.assign(36, 0);
        grid.cells[2 * 6 + 2] = 1;  // a wall on (2, 2)
        grid.xSize = kSpawnCell;
        grid.ySize = kSpawnCell;
        harness.level.geometry.grid = grid;
        const Result<World*> made = harness.create("arena");
        EXPECT_TRUE(made.ok()) << errorName(made.error()) << "\n" << harness.log;
        if (made) world = *made;
    }

    void add(std::string_view name, std::string text, bool entry = false)
    {
        harness.level.scripts[std::string(name)] = std::move(text);
        if (entry) harness.level.entries.emplace_back(name);
    }

    Result<Object*> spawn(std::string_view name, int32_t x, int32_t y, BattleSide side = BattleSide::Enemy,
                          bool passive = false)
    {
        return battle::addFighterAt(*world, name, x, y, side, passive);
    }

    const BattleFighter* recordOf(const Object* object) const
    {
        for (const BattleFighter& one : world->battle.fighters)
            if (one.object == object) return &one;
        return nullptr;
    }

    bool asked(std::string_view name) const
    {
        return std::ranges::find(harness.level.asked, name) != harness.level.asked.end();
    }
};

TEST(FighterSpawn, TheSameFileTwiceGivesTwoFightersWhoseNamesDifferBySuffix)
{
    SpawnArena arena;
    ASSERT_NE(arena.world, nullptr);
    ASSERT_EQ(arena.world->battle.active, 1);
    const Result<Object*> first = arena.spawn("test.ftr", 0, 0, BattleSide::Hero);
    const Result<Object*> second = arena.spawn("test.ftr", 4, 4);
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_NE(*first, nullptr);
    ASSERT_NE(*second, nullptr);
    EXPECT_EQ((*first)->name, "test");
    EXPECT_EQ((*second)->name, "test_2");
    const BattleFighter* hero = arena.recordOf(*first);
    const BattleFighter* enemy = arena.recordOf(*second);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(hero->side, BattleSide::Hero);
    EXPECT_EQ(enemy->side, BattleSide::Enemy);
    EXPECT_EQ(hero->tile, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(enemy->tile, (std::array<int32_t, 2>{4, 4}));
    EXPECT_EQ(arena.world->battle.occupancy[4 * 6 + 4], 1);
    EXPECT_FLOAT_EQ(objectVars::position(**second).x, 45.0f);
    EXPECT_EQ((*first)->host->actor.placed, 1);
}

TEST(FighterSpawn, AWeaponsListOfThreeGivesThreeWeaponsTheFirstInHand)
{
    SpawnArena arena;
    ASSERT_NE(arena.world, nullptr);
    const Result<Object*> made = arena.spawn("test.ftr", 1, 1);
    ASSERT_TRUE(made.ok() && *made);
    const std::pair<std::string_view, int32_t> expected[] = {{"test_a", 11}, {"test_b", 10}, {"test_c", 10}};
    for (const auto& [name, place] : expected) {
        const Object* weapon = arena.world->runtime.findObject(name);
        ASSERT_NE(weapon, nullptr) << name;
        EXPECT_EQ(weapon->host->kind, HostKind::Weapon) << name;
        EXPECT_EQ(objectVars::placeInt(*weapon), place) << name;
        EXPECT_EQ(varString<"owner">(*weapon), "test") << name;
    }
}

TEST(FighterSpawn, AFighterWithoutWeaponsBorrowsThoseOfItsKind)
{
    SpawnArena arena;
    ASSERT_NE(arena.world, nullptr);
    const Result<Object*> first = arena.spawn("loner.ftr", 0, 0);
    ASSERT_TRUE(first.ok() && *first);
    const Result<Class*> claw = arena.world->runtime.classicClass("a.wpn");
    ASSERT_TRUE(claw.ok());
    ASSERT_TRUE(battle::makeHeldWeapon(*arena.world, "loner_claw", **claw, "loner", 13).ok());
    const Result<Object*> second = arena.spawn("loner.ftr", 4, 0);
    ASSERT_TRUE(second.ok() && *second);
    EXPECT_EQ((*second)->name, "loner_2");
    const Object* lent = arena.world->runtime.findObject("loner_2_loner_claw");
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(varString<"owner">(*lent), "loner_2");
    EXPECT_EQ(objectVars::placeInt(*lent), 13) << "its place kept";
    EXPECT_EQ(lent->cls, *claw);
}

TEST(FighterSpawn, ASquareThatDoesNotFitDisablesTheMadeObject)
{
    SpawnArena arena;
    ASSERT_NE(arena.world, nullptr);
    const size_t before = arena.world->battle.fighters.size();
    const Result<Object*> made = arena.spawn("big.ftr", 5, 0);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*made, nullptr);
    EXPECT_EQ(arena.world->battle.fighters.size(), before);
    const Object* big = arena.world->runtime.findObject("big");
    ASSERT_NE(big, nullptr) << "the object was made";
    EXPECT_EQ(big->enabled, 0);
    EXPECT_EQ(big->host->deleted & 1, 1);
    // A square over the wall does not fit either; beside it, it does.
    EXPECT_EQ(*arena.spawn("big.ftr", 1, 1), nullptr);
    EXPECT_NE(*arena.spawn("big.ftr", 3, 3), nullptr);
}

TEST(FighterSpawn, RefusalsBeforeAnythingIsMade)
{
    struct Case {
        std::string_view name;
        int32_t x;
        int32_t y;
        bool battleOn;
    };
    const Case cases[] = {
        {"no battle", 0, 0, false}, {"off the grid", 6, 0, true}, {"left of the grid", -1, 0, true},
        {"the wall", 2, 2, true},   {"a taken tile", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnArena arena;
        ASSERT_NE(arena.world, nullptr);
        ASSERT_TRUE(arena.spawn("loner.ftr", 0, 0).ok());
        arena.world->battle.active = c.battleOn ? 1 : 0;
        const size_t objects = arena.world->runtime.objects.size();
        const Result<Object*> made = arena.spawn("test.ftr", c.x, c.y);
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(*made, nullptr);
        EXPECT_EQ(arena.world->runtime.objects.size(), objects);
    }
}

TEST(FighterSpawn, ABareNameMakesItsGeneratedFighterFile)
{
    SpawnArena arena;
    ASSERT_NE(arena.world, nullptr);
    const Result<std::string_view> file = battle::spawnScriptName(*arena.world, "rat");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(*file, "qm_spawn_rat.ftr");
    const auto source = arena.world->generatedSources.find("qm_spawn_rat.ftr");
    ASSERT_NE(source, arena.world->generatedSources.end());
    EXPECT_EQ(source->second, "#include Fighter.s\n\nfunction init()\n{\n#include rat.ss\n};\n");
    EXPECT_EQ(*battle::spawnScriptName(*arena.world, "rat"), "qm_spawn_rat.ftr") << "made once";
    EXPECT_EQ(*battle::spawnScriptName(*arena.world, "mouse"), "") << "no mouse.ss";

    log::Capture capture;
    const Result<Object*> rat = arena.spawn("rat", 3, 0);
    ASSERT_TRUE(rat.ok()) << errorName(rat.error());
    ASSERT_NE(*rat, nullptr) << capture.text();
    EXPECT_EQ((*rat)->name, "rat");
    EXPECT_NE(arena.recordOf(*rat), nullptr);
}

TEST(FighterSpawn, NamesThatAreNoSafeClassFileNeverReachTheProvider)
{
    const std::string_view files[] = {"../x.ftr", "/etc/x.ftr", "a\\b.ftr", std::string_view("x\0.ftr", 6),
                                      "a/../x.ftr"};
    for (const std::string_view name : files) {
        SCOPED_TRACE(name);
        SpawnArena arena;
        ASSERT_NE(arena.world, nullptr);
        arena.harness.level.asked.clear();
        log::Capture capture;
        const Result<Object*> made = arena.spawn(name, 0, 0);
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(*made, nullptr);
        EXPECT_EQ(capture.text().find("warning: spawn "), 0u) << capture.text();
        EXPECT_NE(capture.text().find(": NotFound\n"), std::string::npos) << capture.text();
        EXPECT_TRUE(arena.harness.level.asked.empty()) << arena.harness.level.asked.front();
    }
    const std::string_view bare[] = {"..", "a-b", "a b", "", "a.b/c", std::string_view("r\0t", 3),
                                     "r23456789012345678901234567890123456789012345678901234567890123456"};
    for (const std::string_view name : bare) {
        SCOPED_TRACE(name);
        SpawnArena arena;
        ASSERT_NE(arena.world, nullptr);
        arena.harness.level.asked.clear();
        const Result<std::string_view> file = battle::spawnScriptName(*arena.world, name);
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(*file, "");
        EXPECT_TRUE(arena.harness.level.asked.empty());
    }
}

TEST(FighterSpawn, WeaponFilesFromDataAreCheckedToo)
{
    SpawnArena arena;
    ASSERT_NE(arena.world, nullptr);
    arena.add("odd.ftr", fixtures::objectClass("odd.ftr", "fighter", {"int walk_range", "string weapons"},
                                               "  walk_range = 3;\r\n  weapons = \"../a.wpn /etc/b.wpn a\\\\c.wpn\";")
                             .text);
    arena.harness.level.asked.clear();
    log::Capture capture;
    const Result<Object*> made = arena.spawn("odd.ftr", 0, 0);
    ASSERT_TRUE(made.ok() && *made) << capture.text();
    for (const std::string& asked : arena.harness.level.asked) {
        EXPECT_EQ(asked.find(".."), std::string::npos) << asked;
        EXPECT_NE(asked.front(), '/') << asked;
        EXPECT_EQ(asked.find('\\'), std::string::npos) << asked;
    }
    EXPECT_NE(capture.text().find("spawn ../a.wpn: NotFound\n"), std::string::npos) << capture.text();
}

TEST(FighterSpawn, APassiveFighterSkipsItsTurns)
{
    SpawnArena arena;
    ASSERT_NE(arena.world, nullptr);
    const Result<Object*> made = arena.spawn("loner.ftr", 5, 5, BattleSide::Civilian, true);
    ASSERT_TRUE(made.ok() && *made);
    EXPECT_EQ(varInt<"ai_mode">(**made), 2);
    ASSERT_NE(arena.recordOf(*made), nullptr);
    EXPECT_EQ(arena.recordOf(*made)->side, BattleSide::Civilian);
}

} // namespace
} // namespace qm
