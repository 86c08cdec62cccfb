// What the HUD gathers of the World: the hand slot's readiness and number,
// the quick list's entries, and the shutters of the bar as the current
// hero's buttons become enabled or not.
#include "core/world_harness.h"

#include "core/objects/inventory.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "ui/hud/button_rules.h"
#include "ui/hud/hud_views.h"
#include "ui/hud/shutters.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

// A hero "Hero" selected, and what it carries: items by name, place, classic
// id, kind, count and ammunition class.
struct CarryWorld {
    testing::WorldHarness harness;
    Object* hero = nullptr;

    // Leaves the hero with nothing, so a test that adds no item has an empty hand and an empty
    // backpack. Tests for no current hero select another name afterwards.
    CarryWorld()
    {
        hero = harness.make("Hero", HostKind::Actor);
        harness.world.selectedHero = "Hero";
    }
    // Gives the item back so that a test can go on to change its host data, as the recharging case
    // does. Two items may share an id while their names and classes differ; the stacks and entries
    // below are joined by that id.
    Object* add(std::string_view name, HostKind kind, int32_t place, int32_t id, int32_t itemKind, int32_t count,
                int32_t ammo = 0)
    {
        // The class must declare each variable before the setters below can write it.
        Class* cls = harness.makeClass(name, {{"owner", TypeKind::Other}, {"place", TypeKind::Int},
                                              {"classic_id", TypeKind::Int}, {"kind", TypeKind::Int},
                                              {"count", TypeKind::Int}, {"ammo", TypeKind::Int}});
        Object* item = harness.make(name, kind, cls);
        // Ownership goes by name: the string has to match the hero's, or the item is carried by
        // nobody.
        objectVars::owner(*item)->value = Value::ofString("Hero");
        objectVars::setPlace(*item, place);
        (void)setVarInt<"classic_id">(*item, id);
        (void)setVarInt<"kind">(*item, itemKind);
        objectVars::setCount(*item, count);
        (void)setVarInt<"ammo">(*item, ammo);
        return item;
    }
};

// Each block builds its own world, so no item or battle flag carries over. Together they show
// which number the slot displays: rounds left for a weapon with ammunition, turns left for one
// that recharges.
TEST(HudViews, HandSlotShowsWhatTheHandHolds)
{
    {
        SCOPED_TRACE("a pistol of ammunition class 7 with stacks of 12 and 5");
        CarryWorld carry;
        // The pistol's ammunition class, 7, is matched with the classic id of the two stacks,
        // whatever their names: 12 + 5 = 17.
        carry.add("pistol", HostKind::Weapon, inventory::kInHand, 3003, 0, 1, 7);
        carry.add("rounds", HostKind::Item, inventory::kBackpack, 7, inventory::kAmmunitionKind, 12);
        carry.add("spare", HostKind::Item, inventory::kBackpack, 7, inventory::kAmmunitionKind, 5);
        const HandSlot hand = handSlotOf(carry.harness.world, nullptr);
        EXPECT_TRUE(hand.hasItem);
        EXPECT_EQ(hand.readiness, Readiness::Ammunition);
        EXPECT_EQ(hand.number, 17);
        EXPECT_TRUE(hand.usable);
    }
    {
        SCOPED_TRACE("a weapon recharging for 2 turns");
        CarryWorld carry;
        Object* gun = carry.add("gun", HostKind::Weapon, inventory::kInHand, 3004, 0, 1);
        // This weapon has ammunition class 0 and 2 turns to wait, so the slot's number is the
        // turns and not a count of rounds.
        gun->host->rechargeTurns = 2;
        const HandSlot hand = handSlotOf(carry.harness.world, nullptr);
        EXPECT_EQ(hand.readiness, Readiness::Recharging);
        EXPECT_EQ(hand.number, 2);
    }
    {
        SCOPED_TRACE("an empty hand: bare hands only in a battle");
        CarryWorld carry;
        // The same world is asked before and after the battle starts: the slot is worked out anew
        // on each call, and only the flag set between the calls differs.
        EXPECT_FALSE(handSlotOf(carry.harness.world, nullptr).bareHands);
        carry.harness.world.battle.active = 1;
        const HandSlot hand = handSlotOf(carry.harness.world, nullptr);
        EXPECT_FALSE(hand.hasItem);
        EXPECT_TRUE(hand.bareHands);
    }
    {
        SCOPED_TRACE("no current hero");
        CarryWorld carry;
        // No object has this name, so there is no hero whose hand could be looked at, bare or not.
        carry.harness.world.selectedHero = "nobody";
        const HandSlot hand = handSlotOf(carry.harness.world, nullptr);
        EXPECT_FALSE(hand.hasItem);
        EXPECT_FALSE(hand.bareHands);
    }
}

// Of four items two entries remain: the bandages join by id and the weapon in the hand is not part
// of the backpack.
TEST(HudViews, QuickListEntriesAreTheBackpack)
{
    CarryWorld carry;
    carry.add("bandage", HostKind::Item, inventory::kBackpack, 1, inventory::kMedicineKind, 1);
    carry.add("bandage_too", HostKind::Item, inventory::kBackpack, 1, inventory::kMedicineKind, 1);
    carry.add("rounds", HostKind::Item, inventory::kBackpack, 7, inventory::kAmmunitionKind, 1);
    carry.add("held", HostKind::Weapon, inventory::kInHand, 9, 0, 1);
    const std::vector<QuickListEntry> entries = quickListEntries(carry.harness.world, nullptr);
    // Checks the size and then sums over the entries, so the test does not fix the order in which
    // they are listed.
    ASSERT_EQ(entries.size(), 2u);
    int32_t total = 0;
    size_t ammunition = 0;
    for (const QuickListEntry& entry : entries) {
        total += entry.count;
        // An ammunition entry is marked even at a count of 1, so the mark cannot be derived from
        // the count.
        ammunition += entry.ammunition ? 1 : 0;
    }
    EXPECT_EQ(total, 3) << "two bandages of one id are one entry of 2";
    EXPECT_EQ(ammunition, 1u) << "the stack of one still shows its count";
}

// The hand button (2) is enabled while a hero is current: its shutter stays
// open; without one it slides to its closed frame, 0.6 frames a tick.
TEST(HudViews, HandShutterClosesWhileTheHandButtonIsDisabled)
{
    rows::PanelPlaceRow hand;
    hand.button = rows::panel_button::kHand;
    hand.shutter = rows::Vec2{10.0f, 21.0f};
    const std::vector<rows::PanelPlaceRow> rows{hand};
    for (const bool withHero : {true, false}) {
        SCOPED_TRACE(withHero ? "a current hero" : "no current hero");
        CarryWorld carry;
        // With no object of this name, buttonEnabled refuses the hand button; nothing else differs
        // between the two rounds.
        if (!withHero) carry.harness.world.selectedHero = "nobody";
        World& world = carry.harness.world;
        HudBarState bar;
        // Captures the world by reference and asks it again at each step, so it must not outlive
        // this round's `carry`.
        const ButtonEnabled enabled = [&world](uint8_t type) { return buttonEnabled(world, type); };
        // Puts the shutter at its open frame, 10, before the first step.
        fillShutters(bar, rows);
        // Ten ticks at 0.6 move a closing shutter 6 frames, from 10 to 16.
        stepShutters(bar, rows, 10, enabled);
        EXPECT_FLOAT_EQ(bar.shutters[0], withHero ? 10.0f : 16.0f);
        // Thirty more ticks would bring it to 34; it stops at the closed frame, 21. With a hero it
        // has not moved at all.
        stepShutters(bar, rows, 30, enabled);
        EXPECT_FLOAT_EQ(bar.shutters[0], withHero ? 10.0f : 21.0f);
    }
}

} // namespace
} // namespace qm::ui::hud
