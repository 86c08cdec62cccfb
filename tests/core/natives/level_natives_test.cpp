// The level natives: the switch request with its after-battle mark and the
// names it refuses, the adventure variable of the level object keeping its
// kind, the walk-area calls handed to the World's walk areas with their map,
// the floor test's tagged-int rule and the level's name.
#include "core/natives/natives.h"

#include "core/world_harness.h"
#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Stands in for the World's walk areas: it notes each call as text, changes nothing and reports
// success, so a test can compare the list of what reached the service.
class NotedWalkAreas final : public WalkAreaService {
public:
    std::vector<std::string> calls;
    Status setAreaWalkable(World&, std::string_view area, bool allowed, int32_t grid) override
    {
        calls.push_back(std::string(area) + (allowed ? " allow " : " forbid ") + std::to_string(grid));
        return success();
    }
    Status testFloorChange(World&, std::string_view path, int32_t floor) override
    {
        calls.push_back(std::string(path) + " floor " + std::to_string(floor));
        return success();
    }
};

class LevelNatives : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests look the natives up in the runtime's table, so they must be registered before
        // the first call.
        ASSERT_TRUE(natives::registerAll(world));
        world.sceneServices.walkAreas = &walkAreas;
    }

    // Calls the native by its classic name outside any script run.
    std::string call(std::string_view name, std::vector<Value> args)
    {
        const auto entry = world.runtime.natives.find(*names::find(name));
        EXPECT_NE(entry, world.runtime.natives.end()) << name;
        NativeResult result;
        entry->second.fn(result, entry->second.context, world.runtime, nullptr, args.data(),
                         static_cast<uint32_t>(args.size()));
        // An error comes back as its name, so a test that expects "0" fails with the reason in its
        // message.
        if (result.error != Error::None) return std::string(errorName(result.error));
        return testing::ScriptHarness::printed(result.value);
    }

    // Makes a level object whose class declares progress with the given kind, and makes it the
    // current level, the one the adventure natives work on. The value is written to the slot as it
    // is, so it must be of that kind.
    Object& levelWithProgress(std::string_view name, TypeKind kind, Value value)
    {
        Class* const cls = harness.makeClass(name, {{"progress", kind}});
        Object* const level = harness.make(name, HostKind::Level, cls);
        level->varById(*names::intern("progress"))->value = value;
        world.currentLevel = level;
        return *level;
    }

    testing::WorldHarness harness;
    World& world = harness.world;
    NotedWalkAreas walkAreas;
};

TEST_F(LevelNatives, LoadSetsTheTargetOnlyForASafeNonEmptyName)
{
    struct Case {
        Value argument;
        std::string_view target;
    };
    // Of these only "L03" is taken. Names with a slash or a backslash, the empty name and an
    // argument that is no text leave the target empty, yet the answer is 0 for each.
    const Case cases[] = {
        {Value::ofString("L03"), "L03"},   {Value::ofString(""), ""},        {Value::ofInt(3), ""},
        {Value::ofString("../x"), ""},     {Value::ofString("/etc"), ""},    {Value::ofString("a/b"), ""},
        {Value::ofString("a\\b"), ""},
    };
    for (const Case& c : cases) {
        // Both fields are reset for each case, so an earlier target cannot pass for this one's
        // result and a serial still at 99 would show that it was not written.
        world.switchTarget.clear();
        world.deferredCalls.switchSerial = 99;
        EXPECT_EQ(call("LEVEL_Load", {c.argument}), "0");
        EXPECT_EQ(world.switchTarget, c.target) << testing::ScriptHarness::printed(c.argument);
        // Even an empty name takes the run's serial.
        EXPECT_EQ(world.deferredCalls.switchSerial, world.runtime.outerCalls);
    }
}

TEST_F(LevelNatives, LoadAfterBattleMarksTheSwitchItStarted)
{
    EXPECT_EQ(call("LEVEL_LoadAB", {Value::ofString("aa")}), "0");
    EXPECT_EQ(world.switchTarget, "aa");
    EXPECT_EQ(world.afterBattleMark, 1);

    world.switchTarget.clear();
    EXPECT_EQ(call("LEVEL_LoadAB", {Value::ofString("")}), "0");
    // The call before left the mark at 1, so a request that starts no switch also clears it.
    EXPECT_EQ(world.afterBattleMark, 0);

    // With a switch pending, outside the run that asked: ignored, the mark untouched.
    world.switchTarget = "bb";
    world.afterBattleMark = 1;
    EXPECT_EQ(call("LEVEL_LoadAB", {Value::ofString("cc")}), "0");
    EXPECT_EQ(world.switchTarget, "bb");
    EXPECT_EQ(world.afterBattleMark, 1);
}

TEST_F(LevelNatives, TheAdventureVariableKeepsItsKind)
{
    struct Case {
        std::string_view native;
        TypeKind kind;
        Value before;
        std::vector<Value> args;
        std::string_view after;
    };
    // The float 2.5 goes to 3, not 3.5, so the fraction is lost in the step although the variable
    // stays a float. Setting without an argument leaves the 4 as it was.
    const Case cases[] = {
        {"LEVEL_IncAdvVar", TypeKind::Float, Value::ofFloat(2.5f), {}, "3"},
        {"LEVEL_DecAdvVar", TypeKind::Int, Value::ofInt(4), {}, "3"},
        {"LEVEL_SetAdvVar", TypeKind::Int, Value::ofInt(4), {Value::ofInt(9)}, "9"},
        {"LEVEL_SetAdvVar", TypeKind::Int, Value::ofInt(4), {}, "4"},
    };
    int index = 0;
    for (const Case& c : cases) {
        Object& level = levelWithProgress("level" + std::to_string(index++), c.kind, c.before);
        EXPECT_EQ(call(c.native, c.args), "0") << c.native;
        const Value& after = level.varById(*names::intern("progress"))->value;
        EXPECT_EQ(testing::ScriptHarness::printed(after), c.after) << c.native;
        // A float 3 prints as "3" just like an int, so the kind is checked apart from the text.
        EXPECT_EQ(after.isFloat(), c.kind == TypeKind::Float) << c.native;
    }
    // The level of the last case is still the current one, with its untouched 4.
    EXPECT_EQ(call("LEVEL_GetAdvVar", {}), "4");
}

TEST_F(LevelNatives, WithoutALevelObjectNothingChanges)
{
    // No level has been made current in this test yet, so these natives have nothing to work on
    // and answer 0.
    for (const std::string_view native : {"LEVEL_IncAdvVar", "LEVEL_DecAdvVar", "LEVEL_GetAdvVar"})
        EXPECT_EQ(call(native, {Value::ofInt(1)}), "0") << native;
    // A level object without the variable does not get one.
    Object* const level = harness.make("bare", HostKind::Level);
    world.currentLevel = level;
    EXPECT_EQ(call("LEVEL_SetAdvVar", {Value::ofInt(5)}), "0");
    EXPECT_EQ(level->varById(*names::intern("progress")), nullptr);
}

TEST_F(LevelNatives, WalkAreasAndFloorsGoToTheWorldsWalkAreas)
{
    EXPECT_EQ(call("ForbidWalkInArea", {Value::ofString("bridge"), Value::ofInt(1)}), "0");
    EXPECT_EQ(call("AllowWalkInArea", {Value::ofString("bridge")}), "0");
    EXPECT_EQ(call("ForbidWalkInArea", {Value::ofInt(4)}), "0");
    EXPECT_EQ(call("TestActorMapChange", {Value::ofString("stairs"), Value::ofInt(1)}), "0");
    EXPECT_EQ(call("TestActorMapChange", {Value::ofString("stairs"), Value::ofFloat(1.0f)}), "0");  // not an int
    EXPECT_EQ(call("TestActorMapChange", {Value::ofString("stairs")}), "0");
    // Six calls leave four entries: a floor change whose floor is missing or not an int is
    // answered with 0 but not passed on. A grid left out is 0, and an area given as a number
    // becomes the empty name, as in " forbid 0".
    const std::vector<std::string> expected = {"bridge forbid 1", "bridge allow 0", " forbid 0", "stairs floor 1"};
    EXPECT_EQ(walkAreas.calls, expected);
}

TEST_F(LevelNatives, GetLevelGivesTheLevelName)
{
    world.levelName = "L01";
    EXPECT_EQ(call("GetLevel", {}), "\"L01\"");
}

} // namespace
} // namespace qm
