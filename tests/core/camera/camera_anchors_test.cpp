// The fighter the battle camera follows and the follow scrolls of actors.
#include "core/camera/camera_anchors.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "core/world_harness.h"

#include <gtest/gtest.h>

#include <memory_resource>

namespace qm {
namespace {

// Checks whom the battle camera follows and how far it scrolls to an actor. The first test changes
// phase, enemy turn and walker on one battle and expects the acting enemy, the walking fighter or
// nobody. The second places a hero and a crate on the same spot, compares the hero's scroll with
// his projected point, and then looks up the selected hero by name.
TEST(CameraAnchors, CameraFighterByPhase)
{
    std::pmr::monotonic_buffer_resource arena;
    BattleState battle(arena);
    Object walker;
    Object enemy;
    battle.fighters.resize(3);
    battle.fighters[1].object = &walker;
    battle.fighters[2].object = &enemy;
    struct Row {
        const char* name;
        BattlePhase phase;
        EnemyTurn turn;
        uint16_t walking;
        uint8_t walkingRecorded;
        Object* expected;
    };
    // The third number of the turn is the acting fighter's index: 2 is the enemy, and 9 lies past
    // the three fighters. The walker stays recorded in all the enemy-phase rows, so a null there
    // also shows that the camera does not fall back to him.
    const Row rows[] = {
        {"acting enemy", BattlePhase::Enemy, {0, 0, 2, 1}, 1, 1, &enemy},
        {"turn over", BattlePhase::Enemy, {0, 1, 2, 1}, 1, 1, nullptr},
        {"none recorded", BattlePhase::Enemy, {0, 0, 2, 0}, 1, 1, nullptr},
        {"turn order passed", BattlePhase::Enemy, {3, 0, 2, 1}, 1, 1, nullptr},
        {"acting index outside", BattlePhase::Enemy, {0, 0, 9, 1}, 1, 1, nullptr},
        {"walking fighter", BattlePhase::Appear, {0, 0, 2, 1}, 1, 1, &walker},
        {"no walker recorded", BattlePhase::Appear, {0, 0, 2, 1}, 1, 0, nullptr},
        {"heroes' turn", BattlePhase::Player, {0, 0, 2, 1}, 1, 1, nullptr},
    };
    for (const Row& row : rows) {
        battle.phase = row.phase;
        battle.enemyTurn = row.turn;
        battle.walkingFighter = row.walking;
        battle.walkingRecorded = row.walkingRecorded;
        EXPECT_EQ(camera::cameraFighter(battle), row.expected) << row.name;
    }
}

TEST(CameraAnchors, FollowScrollsOfPlacedActors)
{
    testing::WorldHarness harness;
    World& world = harness.world;
    const std::initializer_list<testing::Declared> position{
        {"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}};
    Object* hero = harness.make("Hero", HostKind::Actor, harness.makeClass("Hero", position));
    Object* crate = harness.make("Crate", HostKind::Item, harness.makeClass("Crate", position));
    objectVars::setPosition(*hero, 400.0f, 100.0f, 0.0f);
    objectVars::setPosition(*crate, 400.0f, 100.0f, 0.0f);

    // The position is already set here, so the missing scroll comes from the placed flag alone.
    EXPECT_FALSE(camera::objectScroll(world, *hero)) << "not placed";
    hero->host->actor.placed = 1;
    // The crate is placed just like the hero, so its failed lookup below cannot come from a
    // missing placement.
    crate->host->actor.placed = 1;
    const PicturePoint raised = projection::projectRaisedPoint(world, {400.0f, 100.0f, 0.0f});
    const std::optional<camera::Scroll> scroll = camera::objectScroll(world, *hero);
    ASSERT_TRUE(scroll);
    // The scroll is the raised point less 320 across and 230 down: a point at (400, 300) would
    // give (80, 70).
    EXPECT_FLOAT_EQ((*scroll)[0], raised.x - 320.0f);
    EXPECT_FLOAT_EQ((*scroll)[1], raised.y - 230.0f);

    struct Row {
        const char* selected;
        bool found;
    };
    // "hero" finds the object named "Hero", so case is ignored. "Crate" names a placed object that
    // is an item of another class and gives no scroll, as do an unknown and an empty name.
    const Row rows[] = {{"hero", true}, {"Crate", false}, {"Nobody", false}, {"", false}};
    for (const Row& row : rows) {
        world.selectedHero = row.selected;
        EXPECT_EQ(camera::selectedHeroScroll(world).has_value(), row.found) << row.selected;
    }
}

} // namespace
} // namespace qm
