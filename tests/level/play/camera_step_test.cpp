// The camera step: scripted moves and zooms, re-centring, the battle's
// close-up, framing the party, the pan to a selected fighter, the arrow keys
// and holding the view inside the background.
#include "core/world_harness.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/play/camera_step.h"
#include "level/play/play_state.h"
#include "platform/sdl/keyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace qm {
namespace {

// Keys a test holds down.
class FakeKeys final : public platform::HeldKeys {
public:
    std::set<platform::Scancode> down;
    platform::Keymod mods = 0;
    bool held(platform::Scancode code) const override { return down.contains(code); }
    platform::Keymod modifiers() const override { return mods; }
};

// Looks straight down from high above: a floor point (x, y) is the picture
// point (x, y), exactly.
Camera straightDown()
{
    Camera camera;
    camera.on = 1;
    camera.scale = 1.0f;
    camera.eye = {0.0f, 1000.0f, 0.0f};
    camera.forward = {0.0f, -1.0f, 0.0f};
    camera.right = {1.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 0.0f, -1.0f};
    camera.focalX = 1000.0f;
    camera.focalY = 1000.0f;
    return camera;
}

class CameraStep : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    level::PlayState state;
    platform::FPoint scroll{};
    float zoom = 1.0f;
    level::ViewCamera camera;
    level::CameraInputs inputs;

    void SetUp() override
    {
        world.camera = straightDown();
        state.background.sizes.push_back({2000, 2000});
    }

    void step() { level::cameraStep(world, state, {&scroll, &zoom, &camera}, inputs); }

    // A placed actor at floor point (x, y); a hero of the party with `hero`.
    Object* actor(std::string_view name, float x, float y, bool hero = true)
    {
        Class* cls = harness.makeClass(name, {{"x", TypeKind::Float}, {"y", TypeKind::Float},
                                              {"z", TypeKind::Float}, {"angle", TypeKind::Float}});
        Object* made = harness.make(name, HostKind::Actor, cls, [&](ClassRecord& record) {
            record.heroFlags = hero ? 1 : 0;
            record.actor.placed = 1;
        });
        objectVars::setPosition(*made, x, y, 0.0f);
        return made;
    }
};

// A duration d moves at 1 / (0.3 d) of the way per step; none or a short one arrives at once.
TEST_F(CameraStep, AMoveRequestArrivesAfterItsDuration)
{
    struct Row {
        float duration;
        int steps;
    };
    for (const Row row : {Row{10.0f, 3}, Row{1.0f, 1}, Row{0.0f, 1}, Row{-4.0f, 1}}) {
        scroll = {0.0f, 0.0f};
        camera = {};
        world.play.camera.move = {.pending = 1, .x = 920.0f, .y = 840.0f, .duration = row.duration};
        for (int i = 1; i <= row.steps; ++i) {
            step();
            EXPECT_EQ(world.play.camera.move.pending, 0);
            EXPECT_EQ(camera.move.active, i < row.steps) << row.duration << " step " << i;
        }
        EXPECT_FLOAT_EQ(scroll.x, 600.0f) << row.duration;
        EXPECT_FLOAT_EQ(scroll.y, 600.0f) << row.duration;
    }
}

TEST_F(CameraStep, AMoveOfDurationTenGoesAThirdOfTheWayEachStep)
{
    world.play.camera.move = {.pending = 1, .x = 920.0f, .y = 540.0f, .duration = 10.0f};
    step();
    EXPECT_NEAR(scroll.x, 200.0f, 1e-3f);
    EXPECT_NEAR(scroll.y, 100.0f, 1e-3f);
    step();
    EXPECT_NEAR(scroll.x, 400.0f, 1e-3f);
}

TEST_F(CameraStep, AMoveWithZoomSetsTheZoomTargetAtTheMovesPace)
{
    world.play.camera.move = {.pending = 1, .x = 320.0f, .y = 240.0f, .duration = 10.0f, .zoom = 2.5f, .withZoom = 1};
    step();
    EXPECT_EQ(camera.zoomTarget, 2.5f);
    EXPECT_NEAR(camera.zoomSpeed, 0.5f, 1e-6f);
    EXPECT_NEAR(zoom, 1.5f, 1e-6f);
}

TEST_F(CameraStep, ZoomRequestsTimedAndUntimed)
{
    struct Row {
        const char* name;
        uint8_t timed;
        float duration;
        int steps;
    };
    const Row rows[] = {
        {"timed over 0.5", 1, 0.5f, 1},
        {"timed over 3", 1, 3.0f, 1},  // speed 1/0.9: past the target in one step
        {"timed over 0", 1, 0.0f, 1},
        {"untimed", 0, 0.5f, 10},
    };
    for (const Row& row : rows) {
        zoom = 1.0f;
        camera = {};
        world.play.camera.zoom = {.pending = 1, .zoom = 2.0f, .duration = row.duration, .timed = row.timed};
        for (int i = 1; i <= row.steps; ++i) {
            step();
            EXPECT_EQ(zoom == 2.0f, i == row.steps) << row.name << " step " << i << " zoom " << zoom;
        }
        EXPECT_EQ(world.play.camera.zoom.pending, 0) << row.name;
        step();
        EXPECT_EQ(zoom, 2.0f) << row.name;
    }
}

TEST_F(CameraStep, TheZoomResetEasesBackToOne)
{
    zoom = 1.3f;
    world.play.camera.zoomReset = 1;
    step();
    EXPECT_EQ(world.play.camera.zoomReset, 0);
    EXPECT_EQ(camera.zoomTarget, 1.0f);
    EXPECT_NEAR(zoom, 1.2f, 1e-6f);
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(zoom, 1.0f);
}

TEST_F(CameraStep, ReCentringPutsThePlacedSelectedHeroAtItsPlace)
{
    struct Row {
        const char* name;
        bool placed;
        bool entry;  // asked by the entry's placements instead
        bool moves;
    };
    for (const Row row : {Row{"placed", true, false, true}, Row{"asked by the entry", true, true, true},
                          Row{"not placed", false, false, false}}) {
        testing::WorldHarness fresh;
        fresh.world.camera = straightDown();
        Class* cls = fresh.makeClass("kate", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
        Object* kate = fresh.make("kate", HostKind::Actor, cls,
                                  [&](ClassRecord& record) { record.actor.placed = row.placed ? 1 : 0; });
        objectVars::setPosition(*kate, 900.0f, 700.0f, 0.0f);
        fresh.world.selectedHero = "kate";
        if (row.entry) fresh.world.flags.entryPlacement = 1;
        else fresh.world.play.camera.centreOnHero = 1;
        scroll = {5.0f, 5.0f};
        level::cameraStep(fresh.world, state, {&scroll, &zoom, &camera}, inputs);
        const PicturePoint at = projection::projectRaisedPoint(fresh.world, objectVars::position(*kate));
        if (row.moves) {
            EXPECT_EQ(scroll.x, std::trunc(at.x - 320.0f)) << row.name;
            EXPECT_EQ(scroll.y, std::trunc(at.y - 230.0f)) << row.name;
        } else {
            EXPECT_EQ(scroll.x, 5.0f) << row.name;
        }
        EXPECT_EQ(fresh.world.play.camera.centreOnHero, 0) << row.name;
        EXPECT_EQ(fresh.world.flags.entryPlacement, 0) << row.name;
    }
}

TEST_F(CameraStep, TheCloseUpZoomsInUntilItsHoldRunsOut)
{
    world.play.camera.closeUp = {.pending = 1, .x = 1020.0f, .y = 840.0f};
    step();
    EXPECT_TRUE(camera.move.active);
    EXPECT_EQ(camera.move.targetX, 700.0f);
    EXPECT_EQ(camera.move.targetY, 600.0f);
    EXPECT_EQ(camera.zoomTarget, 2.0f);
    EXPECT_EQ(camera.zoomSpeed, 0.05f);
    EXPECT_NEAR(scroll.x, 70.0f, 1e-3f);  // a tenth of the way
    // The battle sets the hold once its attack shows.
    world.play.camera.closeUp.hold = 1;
    world.play.camera.closeUp.holdTicks = 3;
    step();
    step();
    EXPECT_EQ(world.play.camera.closeUp.pending, 1);
    EXPECT_EQ(world.play.camera.closeUp.holdTicks, 1u);
    step();
    EXPECT_EQ(world.play.camera.closeUp.pending, 0);
    EXPECT_EQ(world.play.camera.closeUp.hold, 0);
    EXPECT_EQ(camera.zoomTarget, 1.0f);
}

// Members at picture x 100 and 500: the aim is 300 - 320 = -20, and a sixth
// of the gap from 40 is trunc(-60 / 6).
TEST_F(CameraStep, AFollowingCutsceneFramesTheParty)
{
    actor("kate", 100.0f, 600.0f);
    actor("rob", 500.0f, 400.0f);
    actor("guard", 3000.0f, 3000.0f, false);  // not of the party
    Object* away = actor("ghost", -3000.0f, 0.0f);
    away->enabled = 0;
    world.play.camera.follow = 1;
    world.play.screen.cutscene = 1;
    scroll = {40.0f, 100.0f};
    camera.move = {0, 0, 500, 500, 0.0f, 0.5f, true};
    step();
    EXPECT_EQ(scroll.x, 30.0f);
    EXPECT_EQ(scroll.y, 100.0f + std::trunc((260.0f - 100.0f) / 6.0f));
    EXPECT_FALSE(camera.move.active);  // following cancels a move
}

TEST_F(CameraStep, ABattleDialogLineFramesItsCameraPoint)
{
    world.battle.active = 1;
    world.play.camera.follow = 1;
    world.play.dialog.line.showing = 1;
    world.play.dialog.camera = {400, 700, 1};
    scroll = {100.0f, 100.0f};
    step();
    EXPECT_EQ(scroll.x, 150.0f);
    EXPECT_EQ(scroll.y, 200.0f);
}

// The pan runs from progress 1/15 to past 1: fifteen steps, on a quarter sine.
TEST_F(CameraStep, ASelectedFighterIsReachedByAnEasedPanOfFifteenSteps)
{
    world.battle.active = 1;
    world.play.camera.follow = 1;
    Object* fighter = actor("kate", 1000.0f, 800.0f);
    const PicturePoint at = projection::projectRaisedPoint(world, objectVars::position(*fighter));
    const float toX = std::trunc(at.x) - 320.0f, toY = std::trunc(at.y) - 240.0f;
    world.play.camera.focus = fighter;
    int steps = 0;
    do {
        step();
        ++steps;
        if (steps == 1) {
            EXPECT_EQ(world.play.camera.focus, nullptr);
            EXPECT_EQ(scroll.x, std::trunc(toX * std::sin(1.5707964f / 15.0f)));
        }
    } while (camera.pan.active && steps < 40);
    EXPECT_EQ(steps, 15);
    EXPECT_EQ(scroll.x, toX);
    EXPECT_EQ(scroll.y, toY);
}

TEST_F(CameraStep, AFocusOnePixelAwayStartsNoPan)
{
    world.battle.active = 1;
    world.play.camera.follow = 1;
    Object* fighter = actor("kate", 1000.0f, 800.0f);
    const PicturePoint at = projection::projectRaisedPoint(world, objectVars::position(*fighter));
    scroll = {std::trunc(at.x) - 320.0f + 1.0f, std::trunc(at.y) - 240.0f};
    const platform::FPoint before = scroll;
    world.play.camera.focus = fighter;
    step();
    EXPECT_FALSE(camera.pan.active);
    EXPECT_EQ(world.play.camera.focus, nullptr);
    EXPECT_EQ(scroll.x, before.x);
    EXPECT_EQ(scroll.y, before.y);
}

TEST_F(CameraStep, TheBattleFollowsTheWalkingFighter)
{
    world.battle.active = 1;
    world.play.camera.follow = 1;
    Object* fighter = actor("kate", 1000.0f, 800.0f);
    world.battle.fighters.push_back(BattleFighter{.object = fighter});
    world.battle.walkingRecorded = 1;
    scroll = {100.0f, 100.0f};
    const PicturePoint at = projection::projectRaisedPoint(world, objectVars::position(*fighter));
    step();
    EXPECT_EQ(scroll.x, 100.0f + std::trunc((at.x - 320.0f - 100.0f) / 6.0f));
    EXPECT_EQ(scroll.y, 100.0f + std::trunc((at.y - 230.0f - 100.0f) / 6.0f));
}

TEST_F(CameraStep, TheBattleAimsAtTheHeroesCameraTileOrBetweenTheActingEnemyAndItsTarget)
{
    world.battle.active = 1;
    world.play.camera.follow = 1;
    LevelGrid grid;
    grid.width = grid.height = 20;
    grid.xSize = grid.ySize = 40.0f;
    grid.centerX = 400.0f;
    grid.centerY = 400.0f;
    Object* enemy = actor("brute", 900.0f, 700.0f, false);
    world.battle.fighters.push_back(BattleFighter{.object = enemy});
    const auto tileAt = [&](const std::array<int32_t, 2>& tile) {
        return projection::projectRaisedPoint(
            world, projection::gridPoint(grid, static_cast<float>(tile[0]) + 0.5f, static_cast<float>(tile[1]) + 0.5f));
    };
    const PicturePoint enemyAt = projection::projectRaisedPoint(world, objectVars::position(*enemy));
    struct Row {
        std::string_view name;
        BattlePhase phase;
        BattleCameraTiles tiles;
        bool withGrid;
        std::optional<std::array<float, 2>> aim;  // none: the scroll stays
    };
    const PicturePoint tile = tileAt({3, 4});
    const PicturePoint target = tileAt({6, 2});
    const Row rows[] = {
        {"the heroes' camera tile", BattlePhase::Player, {.tile = {3, 4}, .tilePresent = 1}, true,
         std::array{tile.x - 320.0f, tile.y - 240.0f}},
        {"no grid, no aim", BattlePhase::Player, {.tile = {3, 4}, .tilePresent = 1}, false, std::nullopt},
        {"between the acting enemy and its target", BattlePhase::Enemy,
         {.side = 2, .actingFighter = 0, .target = {6, 2}, .targetPresent = 1}, true,
         std::array{((enemyAt.x - 320.0f) + target.x - 320.0f) / 2.0f,
                    ((enemyAt.y - 230.0f) + target.y - 230.0f) / 2.0f}},
        {"an acting fighter out of range falls through to none", BattlePhase::Enemy,
         {.side = 2, .actingFighter = 5, .target = {6, 2}, .targetPresent = 1}, true, std::nullopt},
        {"a tile not set in the heroes' turn", BattlePhase::Player, {.tile = {3, 4}}, true, std::nullopt},
    };
    for (const Row& row : rows) {
        world.battle.phase = row.phase;
        world.battle.camera = row.tiles;
        world.geometry.grid.reset();
        if (row.withGrid) world.geometry.grid = grid;
        scroll = {100.0f, 100.0f};
        step();
        if (!row.aim) {
            EXPECT_EQ(scroll.x, 100.0f) << row.name;
            EXPECT_EQ(scroll.y, 100.0f) << row.name;
            continue;
        }
        EXPECT_EQ(scroll.x, 100.0f + std::trunc(((*row.aim)[0] - 100.0f) / 6.0f)) << row.name;
        EXPECT_EQ(scroll.y, 100.0f + std::trunc(((*row.aim)[1] - 100.0f) / 6.0f)) << row.name;
    }
}

TEST_F(CameraStep, ThePointerAtTheFrameEdgeScrollsAFollowingView)
{
    struct Row {
        const char* name;
        bool battle;
        platform::FPoint pointer;
        bool blocked;
        platform::FPoint moved;
    };
    const Row rows[] = {
        {"left", false, {10.0f, 240.0f}, false, {-25.0f, 0.0f}},
        {"right and low", false, {630.0f, 470.0f}, false, {25.0f, 25.0f}},
        {"top", false, {320.0f, 5.0f}, false, {0.0f, -25.0f}},
        {"inside", false, {320.0f, 240.0f}, false, {0.0f, 0.0f}},
        {"blocked", false, {10.0f, 240.0f}, true, {0.0f, 0.0f}},
        {"battle left", true, {5.0f, 240.0f}, false, {-17.0f, 0.0f}},
        {"battle low", true, {320.0f, 480.0f}, false, {0.0f, 17.0f}},
    };
    for (const Row& row : rows) {
        world.battle.active = row.battle ? 1 : 0;
        world.play.camera.follow = 1;
        inputs.pointer = row.pointer;
        inputs.mouseScrollBlocked = row.blocked;
        scroll = {500.0f, 500.0f};
        step();
        EXPECT_NEAR(scroll.x, 500.0f + row.moved.x, 1e-3f) << row.name;
        EXPECT_NEAR(scroll.y, 500.0f + row.moved.y, 1e-3f) << row.name;
    }
}

TEST_F(CameraStep, ArrowKeysScrollUnlessLeftShiftIsHeld)
{
    using namespace platform;
    struct Row {
        const char* name;
        Keymod mods;
        std::vector<Scancode> down;
        bool scriptlet;
        platform::FPoint moved;
    };
    const Row rows[] = {
        {"left", 0, {scancode::kLeft}, false, {-10.0f, 0.0f}},
        {"right and down", 0, {scancode::kRight, scancode::kDown}, false, {10.0f, 10.0f}},
        {"up with left Ctrl", keymod::kLeftCtrl, {scancode::kUp}, false, {0.0f, -1.0f}},
        {"right with right Ctrl", keymod::kRightCtrl, {scancode::kRight}, false, {1.0f, 0.0f}},
        {"left Shift", keymod::kLeftShift, {scancode::kLeft, scancode::kUp}, false, {0.0f, 0.0f}},
        {"left Shift and Ctrl", keymod::kLeftShift | keymod::kLeftCtrl, {scancode::kLeft}, false, {0.0f, 0.0f}},
        {"right Shift", keymod::kRightShift, {scancode::kLeft}, false, {-10.0f, 0.0f}},
        {"a scriptlet runs", 0, {scancode::kLeft}, true, {0.0f, 0.0f}},
        {"nothing held", 0, {}, false, {0.0f, 0.0f}},
    };
    FakeKeys keys;
    inputs.keys = &keys;
    for (const Row& row : rows) {
        keys.mods = row.mods;
        keys.down = {row.down.begin(), row.down.end()};
        world.play.scriptlet.active = row.scriptlet ? 1 : 0;
        scroll = {500.0f, 500.0f};
        step();
        EXPECT_EQ(scroll.x, 500.0f + row.moved.x) << row.name;
        EXPECT_EQ(scroll.y, 500.0f + row.moved.y) << row.name;
    }
    inputs.inputLocked = true;
    keys.mods = 0;
    keys.down = {scancode::kLeft};
    world.play.scriptlet.active = 0;
    step();
    EXPECT_EQ(scroll.x, 500.0f) << "the input lock";
}

TEST_F(CameraStep, TheViewIsHeldInsideTheBackground)
{
    struct Row {
        const char* name;
        std::optional<TextureSize> background;
        float zoom;
        float marginX;
        bool hud;
        platform::FPoint scroll;
        platform::FPoint held;
    };
    const Row rows[] = {
        {"narrower than the view: held at lo", TextureSize{400, 1000}, 1.0f, 0.0f, false, {50.0f, 100.0f},
         {0.0f, 100.0f}},
        {"narrower, zoomed in", TextureSize{200, 1000}, 2.0f, 0.0f, false, {50.0f, 100.0f}, {-160.0f, 100.0f}},
        {"with a margin", TextureSize{400, 1000}, 1.0f, 80.0f, false, {-50.0f, 100.0f}, {80.0f, 100.0f}},
        {"past the far edge", TextureSize{2000, 1000}, 1.0f, 0.0f, false, {5000.0f, 5000.0f}, {1360.0f, 520.0f}},
        {"below zero", TextureSize{2000, 1000}, 1.0f, 0.0f, false, {-30.0f, -30.0f}, {0.0f, 0.0f}},
        {"the HUD bar lets the view go lower", TextureSize{640, 480}, 1.0f, 0.0f, true, {100.0f, 100.0f},
         {0.0f, 50.0f}},
        {"no background", std::nullopt, 1.0f, 0.0f, false, {100.0f, 100.0f}, {0.0f, 0.0f}},
        {"not a number", TextureSize{2000, 1000}, 1.0f, 0.0f, false, {NAN, NAN}, {0.0f, 0.0f}},
        {"a zoom of 0 holds as 1", TextureSize{640, 480}, 0.0f, 0.0f, false, {100.0f, 100.0f}, {0.0f, 0.0f}},
    };
    for (const Row& row : rows) {
        state.background.sizes.clear();
        if (row.background) state.background.sizes.push_back(*row.background);
        zoom = row.zoom;
        camera.zoomTarget = row.zoom;
        inputs.marginX = row.marginX;
        inputs.hudShown = row.hud;
        scroll = row.scroll;
        step();
        EXPECT_EQ(scroll.x, row.held.x) << row.name;
        EXPECT_EQ(scroll.y, row.held.y) << row.name;
    }
}

TEST_F(CameraStep, ACutsceneHidesTheHudBarsRoom)
{
    state.background.sizes = {{640, 480}};
    inputs.hudShown = true;
    world.play.screen.cutscene = 1;
    scroll = {0.0f, 100.0f};
    step();
    EXPECT_EQ(scroll.y, 0.0f);
}

} // namespace
} // namespace qm
