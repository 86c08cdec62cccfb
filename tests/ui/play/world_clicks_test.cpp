// Clicks in the world: a click beside the walkable floor walks to the
// nearest walkable cell, the reach of 40 pixels for using an item, the right
// click on empty floor, the action menu of an area with two named actions,
// medicine given to a party hero, and the party's formation walk.
#include "ui/play/world_clicks.h"

#include "ui/play/party_walk.h"
#include "ui/play/play_rig.h"

#include "battle/rules/turn_parts.h"
#include "crt_rand/crt_rand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::PlayRig;

class WorldClicks : public ::testing::Test {
protected:
    PlayRig rig;
    level::PlayState playState;
    ui::PlayCursor cursor;
    ui::ActionMenu menu;
    battle::StandInParts parts;
    ui::play::ClickParts click{rig.world, playState, cursor, menu, parts};
    Object* hero = nullptr;

    void SetUp() override
    {
        // Walkable left of cell column 20, a wall from there on.
        rig.walkMap(40, 40, [](uint32_t x, uint32_t) { return x < 20; });
        hero = rig.hero("hero", 44.0f, 44.0f);
        rig.world.selectedHero = "hero";
        rig.world.playMode = 1;
    }

    std::vector<std::string> sounds() const
    {
        std::vector<std::string> names;
        for (const SoundRequest& request : rig.world.sound.sounds) names.emplace_back(request.name);
        return names;
    }
};

TEST_F(WorldClicks, AClickBesideTheFloorWalksToTheNearestWalkableCellWithinFour)
{
    struct Case {
        float x;
        bool walks;
        const char* sound;
    };
    // Cell 23 is 4 cells from the floor's last column 19; cell 25 is 6.
    for (const Case& c : {Case{23 * 8 + 4, true, "setway"}, Case{25 * 8 + 4, false, "setway-wrong"}}) {
        rig.world.sound.sounds.clear();
        hero->host->actor.pathLength = hero->host->actor.pathIndex = 0;
        ASSERT_EQ(ui::play::leftClick(click, {c.x, 44.0f}).error(), Error::None);
        EXPECT_EQ(PlayRig::walking(*hero), c.walks) << c.x;
        EXPECT_EQ(playState.view.clickMarker.present, 1);
        EXPECT_EQ(playState.view.clickMarker.colour & 1, c.walks ? 1 : 0);
        EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
    }
}

TEST_F(WorldClicks, AHeroWithin39PixelsUsesAnItemAtOnceAt40ItMustWalk)
{
    // The item's approach point lies deep in the wall, where no walk goes.
    Object* item = rig.item("crate", 300.0f, 44.0f, {{"approach_x", Value::ofFloat(300.0f)}, {"approach_y", Value::ofFloat(44.0f)}});
    for (const float distance : {39.0f, 40.0f}) {
        rig.world.interactionPending = 0;
        rig.standAt(*hero, 300.0f - distance, 44.0f);
        const Result<bool> taken = ui::play::walkOrUse(rig.world, {300.0f, 44.0f}, 0, cursor);
        ASSERT_TRUE(taken.ok());
        EXPECT_TRUE(*taken);
        EXPECT_EQ(rig.world.interactionPending, distance < 40.0f ? 1 : 0) << distance;
        if (rig.world.interactionPending) {
            EXPECT_EQ(rig.world.interaction.target, item);
        }
    }
}

TEST_F(WorldClicks, ARightClickOnEmptyFloorDoesNothing)
{
    ASSERT_EQ(ui::play::rightClickWorld(click, {100.0f, 100.0f}).error(), Error::None);
    EXPECT_FALSE(PlayRig::walking(*hero));
    EXPECT_EQ(playState.view.clickMarker.present, 0);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(rig.world.interactionPending, 0);
}

TEST_F(WorldClicks, AnAreaWithTwoNamedActionsOpensTheMenuWithOneItWalks)
{
    rig.world.flags.gameInterface = 0;
    // Classic actions 3 and 4 are named in the built-in action table; 99 is not.
    rig.area("door", {{100, 100}, {140, 100}, {140, 140}, {100, 140}},
             {{"action", Value::ofInt(3)}, {"action1", Value::ofInt(4)}});
    rig.area("hatch", {{100, 200}, {140, 200}, {140, 240}, {100, 240}},
             {{"action", Value::ofInt(3)}, {"action1", Value::ofInt(99)}});
    ASSERT_EQ(ui::play::leftClick(click, {120.0f, 120.0f}).error(), Error::None);
    EXPECT_EQ(menu.open, 1);
    EXPECT_EQ(menu.rowCount, 2);
    EXPECT_EQ(playState.view.actionList.items.size(), 2u);
    EXPECT_FALSE(PlayRig::walking(*hero));

    ASSERT_EQ(ui::play::leftClick(click, {0.0f, 0.0f}).error(), Error::None);
    EXPECT_EQ(menu.open, 0) << "any click closes the menu";
    ASSERT_EQ(ui::play::leftClick(click, {120.0f, 220.0f}).error(), Error::None);
    EXPECT_EQ(menu.open, 0);
    EXPECT_TRUE(PlayRig::walking(*hero) || rig.world.interactionPending);
}

TEST_F(WorldClicks, AMedicineOnThePointerHealsAPartyHeroWithoutWalking)
{
    Object* patient = rig.hero("patient", 120.0f, 60.0f, {{"hp", Value::ofInt(40)}, {"max_hp", Value::ofInt(100)}});
    Object* potion = rig.scene.harness.make("potion", HostKind::Item);
    for (const auto& [name, value] : {std::pair<std::string_view, Value>{"kind", Value::ofInt(20)},
                                      {"hp", Value::ofInt(30)}, {"count", Value::ofInt(1)}, {"place", Value::ofInt(1)},
                                      {"owner", Value::ofString("hero")}})
        rig.scene.setVar(*potion, name, value);
    cursor.useItem = potion;
    const Result<bool> taken = ui::play::walkOrUse(rig.world, {120.0f, 55.0f}, 0, cursor);
    ASSERT_TRUE(taken.ok());
    EXPECT_TRUE(*taken);
    EXPECT_EQ(varInt<"hp">(*patient), 70);
    EXPECT_EQ(cursor.useItem, nullptr);
    EXPECT_FALSE(PlayRig::walking(*hero));

    // Any other item is handed over to the hero's own use and leaves the pointer.
    Object* rope = rig.scene.harness.make("rope", HostKind::Item);
    rig.scene.setVar(*rope, "kind", Value::ofInt(0));
    cursor.useItem = rope;
    ASSERT_TRUE(ui::play::walkOrUse(rig.world, {120.0f, 55.0f}, 0, cursor).ok());
    EXPECT_EQ(cursor.useItem, nullptr);
    EXPECT_EQ(varInt<"hp">(*patient), 70);
    EXPECT_FALSE(PlayRig::walking(*hero));
}

TEST_F(WorldClicks, TheFormationWalkWithASeededGeneratorGivesTheSameCellsAndWaits)
{
    // Both stand far from the target: each is given a cell of the formation.
    Object* second = rig.hero("second", 20.0f, 280.0f);
    Object* third = rig.hero("third", 150.0f, 300.0f);
    crt_rand::global.seed(1234);
    const Result<bool> taken = ui::play::walkPartyTo(rig.world, *hero, {100.0f, 100.0f});
    ASSERT_TRUE(taken.ok());
    ASSERT_TRUE(*taken);
    std::string placed;
    for (Object* member : {second, third}) {
        const ActorState& actor = member->host->actor;
        placed += std::string(member->name) + " waits " + std::to_string(actor.waitTicks);
        for (uint32_t index = 0; index < actor.actions.size(); ++index) {
            const ActorAction& action = actor.actions[index];
            if (action.kind == ActionKind::WalkTo)
                placed += " to " + std::to_string(int(action.x)) + "," + std::to_string(int(action.y));
            if (action.kind == ActionKind::Wait) placed += " then waits " + std::to_string(action.count);
        }
        if (actor.walk.points.size() > 0) {
            const PathPoint& last = actor.walk.points[actor.walk.points.size() - 1];
            placed += " walks to " + std::to_string(int(last.x)) + "," + std::to_string(int(last.y));
        }
        placed += ";";
    }
    EXPECT_EQ(placed, "second waits 23 to 4,68;third waits 23 to 36,12;");
}

} // namespace
} // namespace qm
