// The HUD bar's clicks: a release acts only on the button pressed, the
// panels' buttons open and close their slides, and a held item goes from
// the current hero to a party member: refused out of range in a battle,
// through the count dialog when it opens, else given at once.
#include "ui/play/hud_clicks.h"

#include "play_rig.h"

#include "core/world/party.h"

#include <gtest/gtest.h>

namespace qm::ui::hud {
namespace {

using qm::testing::PlayRig;

// Stands in for the dialog: the test chooses whether it opens, and the count it was asked for is
// kept.
class CountDialogOpens final : public HudClickActions {
public:
    bool opens = false;
    int32_t most = 0;
    bool openCountDialog(Object&, Object&, Object&, int32_t count) override
    {
        most = count;
        return opens;
    }
};

// The order of the members matters: the heroes are made in the rig, and the context is tied to the
// rig's World, the resources, the cursor and the actions above it. What a test later changes in
// the cursor or the actions is seen by the next click.
class HudClicks : public ::testing::Test {
protected:
    PlayRig rig;
    Object* hero = rig.hero("hero", 100.0f, 100.0f);
    Object* friendHero = rig.hero("friend", 140.0f, 100.0f);
    UiResources resources;
    PanelSlide skills;
    BattleMenuSlide stats;
    PlayCursor cursor;
    CountDialogOpens actions;
    HudClickContext context{rig.world, resources, cursor, actions};

    void SetUp() override
    {
        rig.world.selectedHero = "hero";
        resources.skillsPanel = &skills;
        resources.statsPanel = &stats;
    }

    // The press is written straight into the resources, so any pair of pressed and released
    // buttons can be tried.
    Status release(uint8_t pressed, uint8_t on)
    {
        resources.pressedButton = {pressed, true};
        return click(context, on);
    }

    bool queued(std::string_view sound) const
    {
        for (const SoundRequest& request : rig.world.sound.sounds)
            if (request.name == sound) return true;
        return false;
    }

    // Potions made here are alike apart from owner and count, so several of one owner count as the
    // same item. Place 1 is the backpack.
    Object* potion(std::string_view owner, int32_t count)
    {
        Object* item = rig.scene.harness.make("potion", HostKind::Item);
        for (const auto& [name, value] : {std::pair<std::string_view, Value>{"kind", Value::ofInt(20)},
                                          {"hp", Value::ofInt(30)}, {"count", Value::ofInt(count)},
                                          {"place", Value::ofInt(1)}, {"owner", Value::ofString(owner)}})
            rig.scene.setVar(*item, name, value);
        return item;
    }
};

// Button 8 belongs to the skills panel and 9 to the stats panel, so a release on the wrong one
// could have opened either. The press is forgotten all the same. A second full click on 8 sends
// the panel back, seen by its target being dropped.
TEST_F(HudClicks, AReleaseOnAnotherButtonDoesNothing)
{
    ASSERT_TRUE(release(8, 9).ok());
    EXPECT_FALSE(skills.enabled);
    EXPECT_FALSE(stats.shown);
    EXPECT_FALSE(resources.pressedButton.on);
    EXPECT_TRUE(rig.world.sound.sounds.empty());

    ASSERT_TRUE(release(8, 8).ok());
    EXPECT_TRUE(skills.enabled);
    EXPECT_TRUE(skills.targetSet);
    EXPECT_EQ(skills.heroName, "hero");
    EXPECT_TRUE(queued("selecthero"));
    EXPECT_TRUE(queued("battle_menuslide_in"));
    ASSERT_TRUE(release(8, 8).ok());
    EXPECT_FALSE(skills.targetSet);
    EXPECT_TRUE(queued("battle_menuslide_out"));
}

TEST_F(HudClicks, TheStatsButtonSlidesThePanelInAndOut)
{
    ASSERT_TRUE(release(9, 9).ok());
    EXPECT_TRUE(stats.shown);
    EXPECT_TRUE(stats.slidIn);
    // The panel starts at 700 and heads for 450; the click sets the target and does not move it
    // there.
    EXPECT_EQ(stats.x, 700.0f);
    EXPECT_EQ(stats.targetX, 450.0f);
    ASSERT_TRUE(release(9, 9).ok());
    EXPECT_FALSE(stats.slidIn);
    EXPECT_TRUE(stats.shown);  // it slides out first
    // The quick list's buttons hide it at once and send the skills panel
    // back; the list opens at the first row the hero kept.
    skills.targetSet = true;
    // The row is kept with the hero, and the list's scroll must start from it rather than from 0.
    hero->host->quickListRow = 2;
    ASSERT_TRUE(release(3, 3).ok());
    EXPECT_EQ(resources.quickList.open, 1);
    EXPECT_EQ(resources.quickList.scroll, 2u);
    EXPECT_FALSE(resources.quickList.giveMode);
    EXPECT_FALSE(stats.shown);
    EXPECT_FALSE(skills.targetSet);
    ASSERT_TRUE(release(3, 3).ok());
    EXPECT_EQ(resources.quickList.open, 0);
}

// The held item leaves the cursor in both rounds. The owner changes and the sound plays only when
// no dialog opens; with the dialog, giving waits for the player's choice.
TEST_F(HudClicks, AHeldItemIsGivenAtOnceWithoutTheCountDialog)
{
    for (const bool dialogOpens : {false, true}) {
        Object* item = potion("hero", 1);
        // A second potion makes the hero own more than one. One from the first round is still
        // there in the second, so the hero then has three and the check asks for at least 2.
        Object* another = potion("hero", 1);
        static_cast<void>(another);
        actions.opens = dialogOpens;
        rig.world.sound.sounds.clear();
        cursor.heldItem = item;
        ASSERT_TRUE(giveHeldItem(context, *friendHero).ok());
        EXPECT_EQ(cursor.heldItem, nullptr) << dialogOpens;
        EXPECT_EQ(varString<"owner">(*item) == "friend", !dialogOpens) << dialogOpens;
        EXPECT_EQ(queued("invgive"), !dialogOpens) << dialogOpens;
        if (dialogOpens) {
            EXPECT_GE(actions.most, 2);
        }
    }
}

// From (1, 1) to (3, 1) is too far. The refusal is no error: the call returns ok and the item
// stays in the cursor, so the same give can be tried again.
TEST_F(HudClicks, InABattleAHeroTwoTilesAwayIsOutOfRange)
{
    rig.scene.startBattle(8, 8);
    rig.scene.fighter(*hero, BattleSide::Hero, 1, 1);
    rig.scene.fighter(*friendHero, BattleSide::Hero, 3, 1);
    Object* item = potion("hero", 1);
    cursor.heldItem = item;
    ASSERT_TRUE(giveHeldItem(context, *friendHero).ok());
    EXPECT_EQ(cursor.heldItem, item);
    EXPECT_EQ(varString<"owner">(*item), "hero");

    // The friend was the second fighter added, so it has index 1. On (2, 1) it stands next to the
    // hero.
    rig.world.battle.fighters[1].tile = {2, 1};
    ASSERT_TRUE(giveHeldItem(context, *friendHero).ok());
    EXPECT_EQ(cursor.heldItem, nullptr);
    EXPECT_EQ(varString<"owner">(*item), "friend");
}

// Both panels start out for the first hero, so their names show that the click moved them to the
// friend along with the selection.
TEST_F(HudClicks, ThePartyButtonSelectsAndReopensThePanels)
{
    skills.init("hero", 5.0f, 40.0f, -150.0f);
    stats.init("hero", true, 0, 450.0f, 50.0f, {700.0f, 50.0f});
    const world::Party party = world::party(rig.world);
    // The friend's place in the party is looked up, so the test does not depend on the order in
    // which members are listed.
    uint32_t friendPlace = 0;
    while (friendPlace < party.count && party.members[friendPlace] != friendHero) ++friendPlace;
    ASSERT_LT(friendPlace, party.count);
    ASSERT_TRUE(partyClick(context, friendPlace).ok());
    EXPECT_EQ(rig.world.selectedHero, "friend");
    EXPECT_EQ(skills.heroName, "friend");
    EXPECT_EQ(stats.heroName, "friend");
    EXPECT_FALSE(hasNoHandsMark(*hero));
    EXPECT_EQ(play::currentHeroObject(rig.world), friendHero);
}

} // namespace
} // namespace qm::ui::hud
