// The level camera built from the level object's variables, and the
// projections between world positions and level picture points.
#include "core/world_harness.h"

#include "core/camera/camera_setup.h"
#include "core/camera/projection.h"
#include "loaders/levels/grid_file.h"
#include "loaders/levels/walk_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

using testing::WorldHarness;

// Half of this is the picture centre, (320, 240), and half the width is also the focal length at a
// field of view of 90 degrees, since tan(45) is 1.
constexpr BackgroundSize kPicture{640, 480};

// A level object whose variables hold the given values (every name declared).
struct LevelVars {
    WorldHarness harness;
    Object* level = nullptr;

    // Works in a fixed order: every name is declared on the class, then the object is made from
    // that class, then the slots are filled. A slot is looked up by name id, so each name must be
    // one that names::find knows, and its declaration must be there before the object is made.
    explicit LevelVars(std::vector<std::pair<std::string_view, Value>> values)
    {
        std::vector<testing::Declared> declared;
        Class* cls = harness.makeClass("level");
        for (const auto& [name, value] : values)
            (void)cls->declarations.push(harness.world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Other});
        level = harness.make("level", HostKind::Level, cls);
        // Writes the slot directly, so a string such as " 1 " reaches camera::setUp as a string
        // and the reading of it is what gets tested.
        for (const auto& [name, value] : values) level->varById(*names::find(name))->value = value;
        // setUpLevelCamera is given only the world, so the level has to be reachable from there.
        harness.world.currentLevel = level;
    }
};

// The base view has the eye at (0, 10, -20) looking at the origin, with y as height and z as
// depth. That makes the forward axis about (0, -0.447, 0.894), which looks down at the floor.
std::vector<std::pair<std::string_view, Value>> lookingNorth(std::vector<std::pair<std::string_view, Value>> extra)
{
    std::vector<std::pair<std::string_view, Value>> values{
        {"perspective", Value::ofInt(1)}, {"eye_x", Value::ofFloat(0)},     {"eye_y", Value::ofFloat(10)},
        {"eye_z", Value::ofFloat(-20)},   {"target_x", Value::ofFloat(0)},  {"target_y", Value::ofFloat(0)},
        {"target_z", Value::ofFloat(0)},  {"fov", Value::ofFloat(90)},
    };
    // An extra with a known name replaces the base value instead of being appended, because
    // LevelVars declares one class variable for each entry and a repeated name would be declared
    // twice.
    for (auto& one : extra) {
        bool replaced = false;
        for (auto& value : values)
            if (value.first == one.first) value.second = one.second, replaced = true;
        if (!replaced) values.push_back(one);
    }
    return values;
}

TEST(CameraSetUp, TurnsOnOnlyForAUsableView)
{
    struct Row {
        const char* what;
        std::vector<std::pair<std::string_view, Value>> values;
        bool picture;
        bool on;
    };
    // The refused rows are views that yield no usable axes or focal length. With the eye on the
    // target there is no direction. Looking straight along the height axis leaves no sideways axis
    // when bank is 0. The focal length divides by the tangent of half the fov, which is 0 for fov
    // 0. For fov 180, the half angle rounded to a float lies just past the quarter turn, where the
    // tangent is negative.
    const Row rows[] = {
        {"a plain perspective level", lookingNorth({}), true, true},
        {"perspective as a padded digit", lookingNorth({{"perspective", Value::ofString(" 1 ")}}), true, true},
        {"perspective as letters", lookingNorth({{"perspective", Value::ofString("yes")}}), true, false},
        {"no perspective variable", {{"fov", Value::ofFloat(90)}}, true, false},
        {"no picture size", lookingNorth({}), false, false},
        {"eye on the target", lookingNorth({{"eye_y", Value::ofFloat(0)}, {"eye_z", Value::ofFloat(0)}}), true, false},
        {"fov 0", lookingNorth({{"fov", Value::ofInt(0)}}), true, false},
        {"fov 180 would turn the picture over", lookingNorth({{"fov", Value::ofInt(180)}}), true, false},
        {"looking along the up axis of bank 0",
         lookingNorth({{"eye_y", Value::ofFloat(0)}, {"eye_z", Value::ofFloat(0)}, {"target_y", Value::ofFloat(5)}}),
         true, false},
    };
    for (const Row& row : rows) {
        LevelVars vars(row.values);
        // A missing picture size is passed as an empty optional, which must turn the camera off
        // even when the level's variables are good.
        const Camera camera = camera::setUp(vars.level, row.picture ? std::optional(kPicture) : std::nullopt);
        EXPECT_EQ(camera.on, row.on ? 1 : 0) << row.what;
        if (!row.on) {
            EXPECT_EQ(camera.focalX, 0.0f) << row.what;  // all zero
        }
    }
    // No level at all is a valid input and gives a camera that is off.
    EXPECT_EQ(camera::setUp(nullptr, kPicture).on, 0);
}

TEST(CameraSetUp, DerivesFocalLengthsScaleAndAxes)
{
    // Both tuning values are present but not positive, so they must be ignored: the scale falls
    // back to 0.0057 and focalY stays equal to focalX.
    LevelVars plain(lookingNorth({{"camera_scale", Value::ofInt(0)}, {"aspect_ratio", Value::ofFloat(-2)}}));
    const Camera camera = camera::setUp(plain.level, kPicture);
    ASSERT_EQ(camera.on, 1);
    EXPECT_NEAR(camera.focalX, 320.0f, 1e-3f);  // half the width over tan(45 degrees)
    EXPECT_EQ(camera.focalY, camera.focalX);
    EXPECT_EQ(camera.scale, 0.0057f);
    EXPECT_EQ(camera.centre[0], 320.0f);
    EXPECT_EQ(camera.centre[1], 240.0f);
    const auto dot = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    // Unit length and a right angle matter because the projections use these axes as plain dot
    // product directions; a longer axis would stretch the picture.
    EXPECT_NEAR(dot(camera.forward, camera.forward), 1.0f, 1e-6f);
    EXPECT_NEAR(dot(camera.right, camera.right), 1.0f, 1e-6f);
    EXPECT_NEAR(dot(camera.right, camera.forward), 0.0f, 1e-6f);
    EXPECT_NEAR(camera.right[1], 0.0f, 1e-6f);  // bank 0: level with the floor
    EXPECT_GT(camera.up[1], 0.0f);              // and up is up

    LevelVars banked(lookingNorth({{"camera_bank", Value::ofInt(90)}}));
    // A quarter turn of bank: the right axis is the forward axis turned in the
    // height-depth plane, out of the floor.
    const Camera turned = camera::setUp(banked.level, kPicture);
    // Bank turns the camera about its own forward axis, so the unbanked forward still serves as
    // the reference. With forward at (0, -0.447, 0.894), the right axis becomes about (0, -0.894,
    // -0.447), still at a right angle to it.
    EXPECT_NEAR(turned.right[0], 0.0f, 1e-5f);
    EXPECT_NEAR(turned.right[1], -camera.forward[2], 1e-5f);
    EXPECT_NEAR(turned.right[2], camera.forward[1], 1e-5f);

    LevelVars tuned(lookingNorth({{"camera_scale", Value::ofString("0.5")}, {"aspect_ratio", Value::ofInt(2)},
                                  {"floor_z", Value::ofFloat(-3)}}));
    const Camera other = camera::setUp(tuned.level, kPicture);
    EXPECT_EQ(other.scale, 0.5f);
    // The aspect ratio divides only the vertical focal length: 320 across gives 160 down.
    EXPECT_NEAR(other.focalY, other.focalX / 2.0f, 1e-4f);
    // The floor height is kept as written, in camera units; it is divided by the scale only when a
    // world height is worked out.
    EXPECT_EQ(other.floorZ, -3.0f);
}

TEST(CameraSetUp, TheLevelCameraAsksNoPictureSizeWithoutPerspective)
{
    LevelVars vars({{"fov", Value::ofFloat(90)}});
    // The perspective check has to come before the size lookup. Swapping the two would make a
    // level without perspective depend on a size provider this world does not have.
    camera::setUpLevelCamera(vars.harness.world);  // no provider: never asked
    EXPECT_EQ(vars.harness.world.camera.on, 0);
}

Camera perspectiveCamera()
{
    // Built once, on the first call, and kept for the rest of the run. The camera is returned by
    // value, so a test may change its copy. With a scale of 0.01, the floor at 0.5 lies at world
    // height 50 and the eye at world height 1000.
    static LevelVars vars(lookingNorth({{"camera_scale", Value::ofFloat(0.01f)}, {"floor_z", Value::ofFloat(0.5f)}}));
    return camera::setUp(vars.level, kPicture);
}

TEST(Projection, UnprojectThenProjectGivesThePictureBack)
{
    const Camera fixed{};
    const Camera perspective = perspectiveCamera();
    // The perspective points lie below the horizon, where the floor is.
    const std::vector<PicturePoint> anywhere{{0, 0}, {320, 240}, {17.5f, 400}, {-50, 1000}, {639, 1}};
    // The forward axis drops by 1 for every 2 along the floor, so with a focal length of 320 the
    // horizon lies 160 above the centre, at y = 80. A point above that, such as (639, 1), has a
    // ray that does not come down to the floor and could not make the round trip.
    const std::vector<PicturePoint> belowHorizon{{320, 240}, {17.5f, 400}, {100, 300}, {600, 470}};
    for (const Camera* camera : {&fixed, &perspective}) {
        for (const PicturePoint point : camera->on ? belowHorizon : anywhere) {
            // All three heights stay far below the perspective eye, so a downward ray still meets
            // each plane.
            for (const float height : {0.0f, 12.0f, -7.5f}) {
                const WorldPoint world = projection::unproject(*camera, point.x, point.y, height);
                const ProjectedPoint back = projection::project(*camera, world);
                // The perspective path divides by depth and by the scale of 0.01, which magnifies
                // float rounding, hence the wider tolerance.
                EXPECT_NEAR(back.x, point.x, camera->on ? 2e-2f : 1e-4f) << point.x << "," << point.y;
                EXPECT_NEAR(back.y, point.y, camera->on ? 2e-2f : 1e-4f) << point.x << "," << point.y;
            }
        }
    }
}

TEST(Projection, FixedViewFormulasAndNearness)
{
    // For (10, 20, 5) the results are about x = -1.34, y = 12.27 and nearness = 19.35. Height is
    // subtracted in y but added in nearness, so a raised point moves up the picture and also
    // counts as nearer.
    const ProjectedPoint p = projection::project(Camera{}, {10, 20, 5});
    EXPECT_NEAR(p.x, 10 * 0.8660254f - 20 * 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, (20 * 0.8660254f + 10 * 0.5f - 5) / 1.4121f, 1e-5f);
    EXPECT_NEAR(p.nearness, (20 * 0.8660254f + 10 * 0.5f + 5) / 1.4121f, 1e-5f);
    // In the fixed view the requested height comes back unchanged, with no floor offset added.
    EXPECT_EQ(projection::unproject(Camera{}, 3, 4, 9).z, 9.0f);
}

TEST(Projection, PerspectiveEdges)
{
    const Camera camera = perspectiveCamera();
    const float s = camera.scale;
    ASSERT_EQ(camera.on, 1);
    // Along the camera's right axis projects right of the centre; nearer has
    // the larger key.
    const std::array<float, 3> ahead{camera.eye[0] + 30 * camera.forward[0] + camera.right[0],
                                     camera.eye[1] + 30 * camera.forward[1] + camera.right[1],
                                     camera.eye[2] + 30 * camera.forward[2] + camera.right[2]};
    // The point is built in camera units, so it is divided by the scale, and the last two axes
    // swap because world z is height. It lies 30 ahead and 1 to the right, which puts it about 320
    // / 30 = 10.7 right of the centre.
    const ProjectedPoint right = projection::project(camera, {ahead[0] / s, ahead[2] / s, ahead[1] / s});
    EXPECT_GT(right.x, camera.centre[0] + 1);
    EXPECT_NEAR(right.y, camera.centre[1], 1e-2f);
    const ProjectedPoint near = projection::project(camera, {0, -1500, 0});
    const ProjectedPoint far = projection::project(camera, {0, 1500, 0});
    // The key is minus the depth. World y of -1500 and 1500 become camera depths of about 8.9 and
    // 35.8, so the keys are -8.9 and -35.8.
    EXPECT_GT(near.nearness, far.nearness);
    // Behind the eye: depth held at 1e-4, finite, never a division by zero.
    const ProjectedPoint behind = projection::project(camera, {1, camera.eye[2] / s - 1000, 0});
    // The true depth of this point is about -4.5, so the key shows the held value and not the real
    // distance.
    EXPECT_EQ(behind.nearness, -1e-4f);
    EXPECT_TRUE(std::isfinite(behind.x) && std::isfinite(behind.y));
    // A ray parallel to the floor gives the eye over the scale.
    Camera level = camera;
    // The axes are set by hand on a copy, so that the ray through the picture centre is exactly
    // level and cannot reach any floor plane.
    level.forward = {0, 0, 1};
    level.up = {0, 1, 0};
    level.right = {1, 0, 0};
    const WorldPoint eye = projection::unproject(level, level.centre[0], level.centre[1], 3);
    EXPECT_FLOAT_EQ(eye.x, level.eye[0] / s);
    EXPECT_FLOAT_EQ(eye.y, level.eye[2] / s);
    // The height of 3 that was asked for is not returned: the fallback is the whole eye position,
    // here 10 / 0.01 = 1000.
    EXPECT_FLOAT_EQ(eye.z, level.eye[1] / s);
    // Heights count from the floor plane.
    const WorldPoint floor = projection::unproject(camera, 100, 300, 2);
    // With this camera the expected height is 2 + 0.5 / 0.01 = 52.
    EXPECT_NEAR(floor.z, 2 + camera.floorZ / s, 1e-2f);
}

TEST(Projection, ActorScaleFallsBackToFifteenHundredths)
{
    // Numbers, numeric text and true count when they are above zero; zero, negatives, nil and text
    // that is no number take the fallback.
    const std::pair<Value, float> rows[] = {
        {Value::ofInt(2), 2.0f},          {Value::ofFloat(0.3f), 0.3f}, {Value::ofString(" 0.25 "), 0.25f},
        {Value::ofString("big"), 0.15f}, {Value::ofInt(-1), 0.15f},   {Value::ofFloat(0), 0.15f},
        {Value::ofBool(true), 1.0f},      {Value::nil(), 0.15f},
    };
    for (const auto& [value, scale] : rows) {
        LevelVars vars({{"actor_scale", value}});
        EXPECT_EQ(projection::actorScale(vars.level), scale);
    }
    EXPECT_EQ(projection::actorScale(nullptr), 0.15f);
    // Here the variable is not declared at all, a different path from the nil row above, where it
    // exists but holds nothing.
    LevelVars none({});
    EXPECT_EQ(projection::actorScale(none.level), 0.15f);
}

TEST(Projection, RaisedPointWithoutALevelRisesBy24)
{
    WorldHarness harness;
    // The lift of 24 cancels the height of -24, so the point lands on y = 0; the same point at
    // height 0 lands at about -17.
    const PicturePoint flat = projection::projectRaisedPoint(harness.world, {0, 0, -24});
    EXPECT_NEAR(flat.y, 0.0f, 1e-5f);
    const PicturePoint raised = projection::projectRaisedPoint(harness.world, {0, 0, 0});
    EXPECT_NEAR(raised.y, -24 / 1.4121f, 1e-4f);
}

WalkMap heightMap()
{
    WalkMap map;
    map.width = 3;
    map.height = 2;
    // Heights run row by row from 10 to 60, so each cell is recognised by its value: column 2 of
    // row 1 is index 1 * 3 + 2 = 5, which holds 60.
    for (int16_t i = 0; i < 6; ++i) map.cells.push_back({static_cast<int16_t>(10 * (i + 1)), 1});
    return map;
}

TEST(Projection, HeightsComeFromTheCellUnderThePicturePoint)
{
    const WalkMap map = heightMap();
    // A cell covers 8 by 8 picture units, so this map covers 24 by 16. The value -0.1 has to be
    // refused before truncation, which would turn it into column 0. NAN and 1e30 have to be
    // refused before the conversion to an integer, which is undefined for them.
    const std::tuple<float, float, float> rows[] = {
        {0, 0, 10},   {7.9f, 7.9f, 10}, {8, 0, 20},   {23.9f, 15.9f, 60}, {24, 0, 0},
        {0, 16, 0},   {-0.1f, 0, 0},    {0, -8, 0},   {NAN, 0, 0},        {1e30f, 1e30f, 0},
    };
    for (const auto& [x, y, height] : rows) EXPECT_EQ(projection::sampleHeight(map, x, y), height) << x << "," << y;
}

TEST(Projection, ScreenToFloorPicksTheWalkMap)
{
    WorldHarness harness;
    World& world = harness.world;
    EXPECT_EQ(projection::screenToFloor(world, false, 8, 0).z, 0.0f);  // no walk map: height 0
    world.geometry.walk = heightMap();
    EXPECT_EQ(projection::screenToFloor(world, true, 8, 0).z, 20.0f);  // no battle map: the level's
    WalkMap battle = heightMap();
    battle.cells[1].height = -5;
    // The battle map is a copy that differs only in the cell under (8, 0), so the height returned
    // tells which map was read.
    world.geometry.walk2 = battle;
    EXPECT_EQ(projection::screenToFloor(world, true, 8, 0).z, -5.0f);
    EXPECT_EQ(projection::screenToFloor(world, false, 8, 0).z, 20.0f);
}

LevelGrid battleGrid()
{
    LevelGrid grid;
    // The centre fields hold the corner where tile (0, 0) begins: the grid covers x from 100 to
    // 150 and y from 50 to 110.
    grid.centerX = 100;
    grid.centerY = 50;
    grid.centerZ = 4;
    grid.xSize = 10;
    grid.ySize = 20;
    grid.width = 5;
    grid.height = 3;
    grid.cells.assign(15, 0);
    return grid;
}

TEST(Projection, TilesUnderPicturePoints)
{
    WorldHarness harness;
    World& world = harness.world;
    const auto pictureOf = [&](float x, float y) {
        // Height 4 is the grid's own height. Projecting from any other height would give a picture
        // point that leads back to a different x and y.
        const ProjectedPoint p = projection::project(world.camera, {x, y, 4});
        return PicturePoint{p.x, p.y};
    };
    PicturePoint corner = pictureOf(100, 50);
    EXPECT_FALSE(projection::screenToTile(world, corner.x, corner.y));  // no grid
    world.geometry.grid = battleGrid();

    struct Row {
        float x, y;
        std::optional<Tile> tile;
    };
    // Points are nudged off the tile edges so that rounding on the way to the picture and back
    // cannot tip them into a neighbour. (125, 75) gives 25 / 10 = column 2 and 25 / 20 = row 1.
    // For x = 99 the column is -0.1, which must not be cut to 0.
    const Row rows[] = {
        {100.001f, 50.001f, Tile{0, 0}}, {125, 75, Tile{2, 1}},  {149.9f, 109.9f, Tile{4, 2}},
        {150.01f, 60, std::nullopt},     {99, 60, std::nullopt}, {110.001f, 70.001f, Tile{1, 1}},
    };
    for (const Row& row : rows) {
        const PicturePoint picture = pictureOf(row.x, row.y);
        EXPECT_EQ(projection::screenToTile(world, picture.x, picture.y), row.tile) << row.x << "," << row.y;
    }
}

TEST(Projection, TileToWorldRotatesAndLiftsByTheGridFloorRow)
{
    LevelGrid grid = battleGrid();
    rules::RulesState rules;
    // Half a tile each way is 100 + 0.5 * 10 = 105 and 50 + 0.5 * 20 = 60.
    const WorldPoint centre = projection::tileToWorld(rules, "L01", grid, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(centre.x, 105);
    EXPECT_FLOAT_EQ(centre.y, 60);
    EXPECT_FLOAT_EQ(centre.z, 4);  // no GridFloor row: no offset
    grid.rotation = 1.5707964f;
    // One column is an offset of (10, 0), which a quarter turn makes (0, 10). The turn is about
    // the corner (100, 50), giving (100, 60).
    const WorldPoint turned = projection::tileToWorld(rules, "L01", grid, 1, 0);
    EXPECT_NEAR(turned.x, 100, 1e-4f);
    EXPECT_NEAR(turned.y, 60, 1e-4f);
}

} // namespace
} // namespace qm
