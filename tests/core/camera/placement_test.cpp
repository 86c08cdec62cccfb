// Putting actors into a level: at a point of a named area, on a battle grid
// tile with its footprint, and from script values.
#include "core/world_harness.h"

#include "core/objects/object_vars.h"
#include "core/camera/placement.h"
#include "core/camera/projection.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace qm {
namespace {

using testing::WorldHarness;

// Writes the calls it records into a single string, so a test checks their order and that nothing
// extra was called, as well as the calls themselves. The remaining methods are stubs that report
// success or an empty result.
class RecordingAnimation final : public ActorAnimation {
public:
    // The two flags are not recorded, so a test cannot tell calls apart by them.
    void playAnim(Object& actor, std::string_view name, bool, bool) override
    {
        calls += "play " + std::string(actor.name) + " " + std::string(name) + ";";
    }
    void pickIdle(Object& actor) override { calls += "idle " + std::string(actor.name) + ";"; }
    void useWalkAnim(Object& actor) override { calls += "walkAnim " + std::string(actor.name) + ";"; }
    void stopWalk(Object& actor) override { calls += "stopWalk " + std::string(actor.name) + ";"; }
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    // Echoes the name it was asked for, so each animation counts as found.
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
    std::string calls;
};

class PlacementWorld {
public:
    // The variable kinds are parameters because placement writes into typed variables, and an int
    // variable loses the fraction that a float one keeps.
    explicit PlacementWorld(TypeKind coordinates = TypeKind::Float, TypeKind angle = TypeKind::Float)
    {
        // The world holds a pointer to this object's own member, so a PlacementWorld must stay
        // where it was built and not be copied or moved.
        harness.world.services.animation = &animation;
        cls = harness.makeClass("fighter", {{"x", coordinates},
                                            {"y", coordinates},
                                            {"z", coordinates},
                                            {"angle", angle},
                                            {"footprint_tiles", TypeKind::Int}});
    }

    Object* actor(int32_t footprint = 1)
    {
        // The counter goes up before it is used, so the first actor of each PlacementWorld is
        // hero1, the name the recorded calls are compared with.
        Object* made = harness.make("hero" + std::to_string(++made_), HostKind::Actor, cls);
        (void)objectVars::setPosition(*made, -1.0f, -2.0f, -3.0f);
        (void)setVarInt<"footprint_tiles">(*made, footprint);
        return made;
    }

    // Tiles are 32 by 16 and tile (0, 0) starts at (100, 200). The unequal sides make a mix-up of
    // columns and rows show in the result.
    void grid(float rotation = 0.0f)
    {
        LevelGrid grid;
        grid.centerX = 100.0f;
        grid.centerY = 200.0f;
        grid.centerZ = 5.0f;
        grid.rotation = rotation;
        grid.xSize = 32.0f;
        grid.ySize = 16.0f;
        grid.width = grid.height = 8;
        grid.cells.assign(64, 0);
        harness.world.geometry.grid = grid;
    }

    // Gives the value as script text, in which a whole float has no fraction: 132.0 reads "132",
    // the same as the int. A test that cares about the kind must look at the value itself. The
    // object must have the named variable, as the slot is used unchecked.
    static std::string var(const Object& object, std::string_view name)
    {
        const VarSlot* slot = object.varById(*names::find(name));
        std::string out;
        StringWriter writer(out);
        (void)slot->value.format(writer);
        return out;
    }
    static std::string where(const Object& object)
    {
        return var(object, "x") + " " + var(object, "y") + " " + var(object, "z") + " " + var(object, "angle");
    }

    WorldHarness harness;
    RecordingAnimation animation;
    Class* cls = nullptr;

private:
    int made_ = 0;
};

TEST(Placement, OnATileByFootprintAndDirection)
{
    struct Case {
        std::string_view name;
        int32_t footprint;
        float column, row, direction;
        TypeKind coordinates, angle;
        std::string_view expected;  // x y z angle
    };
    // The footprint sets the offset from the tile's corner: half a tile for 1, a whole tile for 4,
    // one and a half for 9, none for 2. So column 2, row 1 with footprint 1 gives 100 + 2.5 * 32 =
    // 180 and 200 + 1.5 * 16 = 224. Row -1 is accepted and lands before the grid. A direction is
    // an eighth of a turn, so 3 is 2.356 and an int angle keeps 2.
    const Case cases[] = {
        {"four tiles stand on the tile's far corner", 4, 0, 0, 2, TypeKind::Float, TypeKind::Float,
         "132 216 5 1.5707964"},
        {"one tile stands in its middle", 1, 0, 0, 0, TypeKind::Float, TypeKind::Float, "116 208 5 0"},
        {"nine tiles", 9, 0, 0, 4, TypeKind::Float, TypeKind::Float, "148 224 5 3.1415927"},
        {"another footprint has no offset", 2, 0, 0, 1, TypeKind::Float, TypeKind::Float, "100 200 5 0.7853982"},
        {"columns run along x, rows along y", 1, 2, 1, 0, TypeKind::Float, TypeKind::Float, "180 224 5 0"},
        {"fractions of a tile", 1, 0.25f, -1, 0, TypeKind::Float, TypeKind::Float, "124 192 5 0"},
        {"int variables truncate toward zero", 1, 0, 0, 3, TypeKind::Int, TypeKind::Int, "116 208 5 2"},
        {"a whole turn in an int angle", 1, 0, 0, 8, TypeKind::Int, TypeKind::Int, "116 208 5 6"},
        {"a negative direction truncates toward zero", 1, 0, 0, -3, TypeKind::Float, TypeKind::Int,
         "116 208 5 -2"},
    };
    for (const Case& c : cases) {
        PlacementWorld level(c.coordinates, c.angle);
        level.grid();
        Object* fighter = level.actor(c.footprint);
        world::placeOnTile(level.harness.world, *fighter, c.column, c.row, c.direction);
        EXPECT_EQ(PlacementWorld::where(*fighter), c.expected) << c.name;
        EXPECT_EQ(fighter->host->actor.placed, 1) << c.name;
    }
}

TEST(Placement, OnATileOfARotatedGrid)
{
    PlacementWorld level;
    level.grid(std::numbers::pi_v<float> / 2);
    Object* fighter = level.actor(4);
    world::placeOnTile(level.harness.world, *fighter, 0, 0, 0);
    const objectVars::Position at = objectVars::position(*fighter);
    // The footprint offset turns with the grid: (32, 16) becomes (-16, 32) after a quarter turn,
    // so the actor stands at (84, 232). The height is not turned and is compared exactly.
    EXPECT_NEAR(at.x, 84.0f, 1e-4f);
    EXPECT_NEAR(at.y, 232.0f, 1e-4f);
    EXPECT_EQ(at.z, 5.0f);
}

TEST(Placement, OnATileNeedsAGridAndTwoValues)
{
    PlacementWorld level;
    Object* fighter = level.actor(4);
    const std::string before = PlacementWorld::where(*fighter);
    // Without a grid the call must leave both the variables and the placed flag alone.
    world::placeOnTile(level.harness.world, *fighter, 0, 0, 2);
    EXPECT_EQ(PlacementWorld::where(*fighter), before);
    EXPECT_EQ(fighter->host->actor.placed, 0);

    level.grid();
    // The grid exists by now, so the single value is the only reason left for refusing. Column and
    // row are both required, while the direction may be left out.
    const Value one[] = {Value::ofInt(1)};
    world::placeOnTileByValues(level.harness.world, *fighter, one);
    EXPECT_EQ(PlacementWorld::where(*fighter), before);
    EXPECT_EQ(fighter->host->actor.placed, 0);
}

TEST(Placement, OnATileFromScriptValues)
{
    struct Case {
        std::string_view name;
        std::vector<Value> values;
        std::string_view expected;
    };
    // Floats are cut before use: 1.9 and 2.99 mean column 1 and row 2, and a direction of 2.5
    // becomes 2, a quarter turn. Nil counts as 0, but true counts as 1, which is why that row
    // expects y = 200 + 1.5 * 16 = 224. The value 1e30 fits no integer and becomes 0 instead of
    // being converted. Two values leave the angle at 0.
    const Case cases[] = {
        {"ints", {Value::ofInt(1), Value::ofInt(2)}, "148 240 5 0"},
        {"floats truncate", {Value::ofFloat(1.9f), Value::ofFloat(2.99f), Value::ofFloat(2.5f)},
         "148 240 5 1.5707964"},
        {"texts parse", {Value::ofString(" 1 "), Value::ofString("2"), Value::ofString("4")}, "148 240 5 3.1415927"},
        {"other values count 0", {Value::nil(), Value::ofBool(true), Value::nil()}, "116 224 5 0"},
        {"a float past the range counts 0", {Value::ofFloat(1e30f), Value::ofInt(0)}, "116 208 5 0"},
    };
    for (const Case& c : cases) {
        PlacementWorld level;
        level.grid();
        Object* fighter = level.actor(1);
        world::placeOnTileByValues(level.harness.world, *fighter, c.values);
        EXPECT_EQ(PlacementWorld::where(*fighter), c.expected) << c.name;
    }
}

// Areas: "Entry" with two points, an unnamed one, a second "entry".
void addAreas(World& world)
{
    // Each point is a picture x and y followed by the angle. Two names differ only in case, so a
    // lookup that ignores case has to settle on the first.
    world.geometry.areas = {
        {.name = "Entry", .points = {{10, 20, 0.5f}, {30, 40, 1.75f}}},
        {.name = "", .points = {{50, 60, 3.0f}}},
        {.name = "entry", .points = {{70, 80, 2.0f}}},
    };
}

std::string floorAt(const World& world, float x, float y, std::string_view angle)
{
    // The expected place comes from the same projection that placement must use. The level floor
    // is asked for even when the case uses mode 1; these worlds have no walk map, so both floors
    // are at height 0.
    const WorldPoint at = projection::screenToFloor(world, false, x, y);
    std::string out;
    for (const float value : {at.x, at.y, at.z}) {
        StringWriter writer(out);
        (void)Value::formatFloat(writer, value);
        out += " ";
    }
    return out + std::string(angle);
}

TEST(Placement, AtAnAreaPoint)
{
    struct Case {
        std::string_view name;
        std::string_view area;
        int64_t point;
        int32_t mode;
        bool placed;
        float x, y;
        std::string_view angle;
    };
    // "Entry" has two points, so 0 and 1 are the valid indexes and 2 is the first one refused. The
    // point at index 1 of the later "entry" area does not exist, so a lookup that took the last
    // match would fail the first row.
    const Case cases[] = {
        {"by name ignoring case, the first area", "ENTRY", 1, 0, true, 30, 40, "1.75"},
        {"the first point", "entry", 0, 0, true, 10, 20, "0.5"},
        {"an empty name takes the unnamed area", "", 0, 0, true, 50, 60, "3"},
        {"mode 1 stands on the battle floor", "Entry", 0, 1, true, 10, 20, "0.5"},
        {"an index at the length", "Entry", 2, 0, false, 0, 0, ""},
        {"a negative index", "Entry", -1, 0, false, 0, 0, ""},
        {"a huge index", "Entry", INT64_MAX, 0, false, 0, 0, ""},
        {"no such area", "gate", 0, 0, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        PlacementWorld level;
        addAreas(level.harness.world);
        Object* hero = level.actor();
        ActorState& actor = hero->host->actor;
        // The queue and flags start at values that a successful placement has to change, so a
        // reset that was left out shows up.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(actor.actions.push(level.harness.world.runtime.worldArena(), ActorAction{}).ok());
        actor.waitTicks = 9;
        actor.turning = 1;
        actor.waitForAnimation = 1;
        actor.onBattleFloor = 1;
        const std::string before = PlacementWorld::where(*hero);
        world::placeAtPathPoint(level.harness.world, *hero, c.area, c.point, c.mode);
        // Area and index must both be checked before anything is cleared; otherwise a bad name in
        // a script would stop the actor and empty its queue without moving it.
        if (!c.placed) {
            // Nothing changes: the queue is still there too.
            EXPECT_EQ(PlacementWorld::where(*hero), before) << c.name;
            EXPECT_EQ(actor.queuedActions(), 3u) << c.name;
            EXPECT_EQ(actor.waitTicks, 9u) << c.name;
            EXPECT_EQ(actor.turning, 1) << c.name;
            EXPECT_EQ(actor.interrupted, 0) << c.name;
            EXPECT_EQ(actor.onBattleFloor, 1) << c.name;
            EXPECT_EQ(actor.placed, 0) << c.name;
            EXPECT_EQ(level.animation.calls, "") << c.name;
            continue;
        }
        EXPECT_EQ(PlacementWorld::where(*hero), floorAt(level.harness.world, c.x, c.y, c.angle)) << c.name;
        EXPECT_EQ(actor.queuedActions(), 0u) << c.name;
        EXPECT_EQ(actor.waitTicks, 0u) << c.name;
        EXPECT_EQ(actor.turning, 0) << c.name;
        // Set because the actor was waiting for an animation when it was moved; with that flag at
        // 0 it stays 0.
        EXPECT_EQ(actor.interrupted, 1) << c.name;
        // The flag began as 1, so mode 0 has to clear it and not merely leave it.
        EXPECT_EQ(actor.onBattleFloor, c.mode == 1 ? 1 : 0) << c.name;
        EXPECT_EQ(actor.placed, 1) << c.name;
        // Walking is stopped before the walk animation is chosen, and no other recorded call is
        // made.
        EXPECT_EQ(level.animation.calls, "stopWalk hero1;walkAnim hero1;") << c.name;
    }
}

TEST(Placement, AtAnAreaPointIntoIntVariables)
{
    PlacementWorld level(TypeKind::Int, TypeKind::Int);
    addAreas(level.harness.world);
    Object* hero = level.actor();
    hero->host->actor.waitForAnimation = 0;
    world::placeAtPathPoint(level.harness.world, *hero, "entry", 1, 0);
    // The stored angle 1.75 is cut to 1 by the int variable.
    EXPECT_EQ(PlacementWorld::var(*hero, "angle"), "1");
    // The kind is checked directly, since the text of a whole float would look the same.
    EXPECT_TRUE(hero->varById(*names::find("x"))->value.isInt());
    EXPECT_EQ(hero->host->actor.interrupted, 0);
}

} // namespace
} // namespace qm
