// Items and areas a hero reaches: takes with their vetoes and fall-back,
// item and area actions, level switches, box contents made on first
// opening, the examine menu's dropped rows, ammunition stacks merging, the
// variable readers and the resolution of a walk-to interaction.
#include "core/creation/item_world.h"
#include "core/objects/host.h"
#include "level/sim/ammo_stacks.h"
#include "level/sim/interactions.h"
#include "level/sim/item_vars.h"
#include "level/sim/world_tick.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qm {
namespace {

using testing::ItemWorld;

// A component to attach before the case runs: the object's name and the component's.
struct Attached {
    std::string_view host;
    std::string_view component;
};

// A variable the case expects: the object, the variable and its printed value.
struct Expected {
    std::string_view object;
    std::string_view variable;
    std::string_view value;
};

// A name that starts with "c." is read from the object's attached component with that
// two-character prefix cut off, so "c.taken" on the lamp reads the component's "taken". Both sides
// are printed text: a string value keeps its quotes and the number 1 is "1". Mismatches use
// EXPECT, so one bad variable does not hide the rest of the case.
void expectVars(ItemWorld& items, std::string_view name, std::initializer_list<Expected> expected)
{
    for (const Expected& e : expected) {
        const Object& object = items.object(e.object);
        const bool onComponent = e.variable.starts_with("c.");
        const std::string shown = onComponent ? items.componentVar(e.object, e.variable.substr(2))
                                              : items.var(e.object, e.variable);
        EXPECT_EQ(shown, e.value) << name << ": " << object.name << "." << e.variable;
    }
}

TEST(ItemsAndAreas, TheFixtureLevelIsMade)
{
    ItemWorld items;
    ASSERT_NE(items.world, nullptr);
    EXPECT_EQ(items.harness.log, "");
    EXPECT_EQ(items.var("lamp", "action"), "3");
    EXPECT_EQ(items.object("chest").host->kind, HostKind::Area);
    EXPECT_EQ(items.object("bow").host->kind, HostKind::Weapon);
}


void attachAll(ItemWorld& items, std::initializer_list<Attached> attached)
{
    for (const Attached& a : attached) {
        // ASSERT_NE returns from this helper alone, not from the test that called it: a component
        // that cannot be attached marks the test failed, but the case still runs on without it.
        ASSERT_NE(items.attach(a.host, a.component), nullptr) << a.component;
    }
}

TEST(ItemsAndAreas, ItemActionsByTheirRowsKind)
{
    struct Case {
        std::string_view name;
        std::string_view item;
        std::initializer_list<Attached> attached;
        std::initializer_list<Expected> expected;
    };
    // A veto is not an error. CanCarryRefusesAndNoScriptRuns puts Weak on the hero and a Tally on
    // the lamp: take stays 0 and so does the Tally's count, while TakenThenPickedUp shows the same
    // Tally reaching 1 when nothing refuses. The rope is taken through universaltake, and the
    // bow's row calls use instead of a take.
    const Case cases[] = {
        {"TakeCallsTheItemsTake", "lamp", {}, {{"lamp", "take", "1"}, {"lamp", "by", "\"hero\""}}},
        {"CanCarryRefusesAndNoScriptRuns", "lamp", {{"hero", "Weak"}, {"lamp", "Tally"}},
         {{"lamp", "take", "0"}, {"lamp", "c.taken", "0"}}},
        {"CanTakeRefuses", "lamp", {{"lamp", "Stuck"}}, {{"lamp", "take", "0"}}},
        {"WithoutTakeUniversalTake", "rope", {}, {{"rope", "universaltake", "1"}, {"rope", "by", "\"hero\""}}},
        {"TakenThenPickedUp", "lamp", {{"lamp", "Tally"}, {"hero", "Picker"}},
         {{"lamp", "take", "1"}, {"lamp", "c.taken", "1"}, {"hero", "c.picked", "1"}}},
        {"OnActionHandledSkipsTheTake", "lamp", {{"lamp", "Busy"}}, {{"lamp", "take", "0"}}},
        {"CallKindCallsTheRowsFunction", "bow", {}, {{"bow", "use", "1"}, {"bow", "by", "\"hero\""}}},
    };
    for (const Case& c : cases) {
        // Components and counters stay on the objects, so a case gets a fixture of its own; a
        // shared lamp would still carry the Stuck or Busy of an earlier row.
        ItemWorld items;
        attachAll(items, c.attached);
        ASSERT_EQ(level::runItemAction(*items.world, items.object(c.item), items.object("hero")).error(), Error::None)
            << c.name;
        expectVars(items, c.name, c.expected);
        EXPECT_EQ(items.world->containerWindowOpen, 0) << c.name;
    }
}

TEST(ItemsAndAreas, ABoxMakesItsContentsOnTheFirstOpeningOnly)
{
    ItemWorld items;
    attachAll(items, {{"sack", "Tally"}});
    World& world = *items.world;
    EXPECT_EQ(world.runtime.findObject("gem"), nullptr);
    // Two openings of the same sack. The first makes the gem, the second finds the contents made:
    // both counters checked after the loop, post_init_box and the component's first, must read 1
    // and not 2.
    for (int opening = 0; opening < 2; ++opening) {
        // The sack's action row is Explore: the item's action opens it.
        ASSERT_EQ(level::runItemAction(world, items.object("sack"), items.object("scout")).error(), Error::None);
        EXPECT_EQ(world.containerWindowOpen, 1);
        EXPECT_EQ(world.containerWindow.box, &items.object("sack"));
        EXPECT_EQ(world.containerWindow.hero, &items.object("scout"));
        // Cleared so that the second pass proves the window is opened again, not left open from
        // the first.
        world.containerWindowOpen = 0;
    }
    EXPECT_NE(world.runtime.findObject("gem"), nullptr);
    expectVars(items, "sack", {{"sack", "post_init_box", "1"}, {"sack", "c.first", "1"}});
}

TEST(ItemsAndAreas, BoxesOpenWithTheirFirstEntry)
{
    struct Case {
        std::string_view box;
        std::string_view made;  // the contents made, or empty
        std::string_view postInitBox;
        std::string_view first;
    };
    const Case cases[] = {
        {"chest", "coin", "1", "1"},  // " coin , gem": the first name, trimmed
        {"crate", "", "0", "0"},      // "lamp,coin": the lamp exists
        {"bin", "", "0", "0"},        // empty
    };
    for (const Case& c : cases) {
        ItemWorld items;
        attachAll(items, {{c.box, "AreaTally"}});
        World& world = *items.world;
        ASSERT_EQ(level::openContainer(world, items.object(c.box), items.object("hero")).error(), Error::None);
        EXPECT_EQ(world.containerWindowOpen, 1) << c.box;
        EXPECT_EQ(world.containerWindow.box, &items.object(c.box)) << c.box;
        // The coin is the sole object these rows can make. The crate lists it second, after the
        // lamp that exists, and still makes none: the first entry decides and the later one is not
        // tried in its place.
        EXPECT_EQ(world.runtime.findObject("coin") != nullptr, !c.made.empty()) << c.box;
        expectVars(items, c.box, {{c.box, "post_init_box", c.made.empty() ? "missing" : c.postInitBox},
                                  {c.box, "c.first", c.first}});
    }
}

TEST(ItemsAndAreas, AFailingContentsScriptKeepsTheBoxClosed)
{
    // The same chest opens without error in a default ItemWorld, so the true passed here is what
    // makes its contents script fail.
    ItemWorld items(true);
    attachAll(items, {{"chest", "AreaTally"}});
    World& world = *items.world;
    // Making the contents runs out of memory: "post_init_box" fails.
    EXPECT_EQ(level::openContainer(world, items.object("chest"), items.object("hero")).error(), Error::OutOfMemory);
    // The window's fields are filled in after the contents are made: a failure leaves it closed,
    // with no box, and the component does not count a first opening.
    EXPECT_EQ(world.containerWindowOpen, 0);
    EXPECT_EQ(world.containerWindow.box, nullptr);
    expectVars(items, "chest", {{"chest", "c.first", "0"}});
    // The same error ends the tick that resolves a walk to it.
    world.interaction = {&items.object("hero"), &items.object("chest"), nullptr, 0, InteractionKind::Act};
    world.interactionPending = 1;
    EXPECT_EQ(level::tick(world).error(), Error::OutOfMemory);
    // The request is used up although it failed, so the next tick does not run into the same error
    // again.
    EXPECT_EQ(world.interactionPending, 0);
    EXPECT_EQ(world.containerWindowOpen, 0);
}

TEST(ItemsAndAreas, AreaActionsAndExits)
{
    struct Case {
        std::string_view name;
        std::string_view area;
        uint8_t n;
        std::initializer_list<Attached> attached;
        std::initializer_list<Expected> expected;
        bool opened = false;
    };
    // The number picks which action variable is read: on the gate index 0 gives id 1, index 1
    // gives id 4 and index 3 gives none. The gate is a level switch, so id 1 acts and the other
    // two take the exit; the well has no action id either, and there nothing happens. A component
    // that handles the action first, as BusyArea does on the altar, leaves turnon at 0.
    const Case cases[] = {
        // Open's row is an ordinary action on a level switch.
        {"NonExitRowActs", "gate", 0, {{"gate", "AreaTally"}},
         {{"gate", "open", "1"}, {"gate", "by", "\"hero\""}, {"gate", "levelswitch", "0"}, {"gate", "c.exits", "0"}}},
        {"OtherRowsTakeTheExit", "gate", 1, {{"gate", "AreaTally"}},
         {{"gate", "use", "0"}, {"gate", "levelswitch", "1"}, {"gate", "c.exits", "1"}}},
        {"NoSuchActionVariableExits", "gate", 3, {}, {{"gate", "levelswitch", "1"}, {"gate", "open", "0"}}},
        {"HandledByOnAction", "altar", 0, {{"altar", "BusyArea"}}, {{"altar", "turnon", "0"}}},
        {"RowsFunctionCalled", "altar", 0, {}, {{"altar", "turnon", "1"}, {"altar", "by", "\"hero\""}}},
        {"AutoOpenBoxOpens", "chest", 0, {}, {{"chest", "post_init_box", "1"}}, true},
        {"NoRowDoesNothing", "well", 0, {}, {{"well", "by", "\"\""}}},
    };
    for (const Case& c : cases) {
        ItemWorld items;
        attachAll(items, c.attached);
        ASSERT_EQ(level::useAreaAction(*items.world, items.object(c.area), items.object("hero"), c.n).error(),
                  Error::None)
            << c.name;
        expectVars(items, c.name, c.expected);
        EXPECT_EQ(items.world->containerWindowOpen, c.opened ? 1 : 0) << c.name;
    }
}

TEST(ItemsAndAreas, AcceptsDropsTheRowsOfRefusedItems)
{
    struct Case {
        std::string_view area;
        bool picky;
        // Bit n stands for the row of use_item_n, and a set bit means that the row is dropped: the
        // rope in use_item_4 gives 1 << 4 = 16.
        uint16_t mask;
    };
    // use_item_0 names no object, use_item_2 is no text, use_item_4 is the rope.
    const Case cases[] = {{"altar", true, 16}, {"altar", false, 0}, {"well", true, 16}, {"gate", true, 0}};
    for (const Case& c : cases) {
        ItemWorld items;
        if (c.picky) attachAll(items, {{c.area, "Picky"}});
        const Result<uint16_t> mask = level::acceptsMask(*items.world, items.object(c.area), items.object("hero"));
        ASSERT_TRUE(mask) << c.area;
        EXPECT_EQ(*mask, c.mask) << c.area << (c.picky ? " picky" : "");
    }
}

TEST(ItemsAndAreas, AmmunitionJoinsTheOwnersEarlierStack)
{
    struct Case {
        std::string_view stack;
        std::initializer_list<Expected> expected;
        bool gone;
    };
    // The arrows hold 5 and the quiver 2147483647. Their sum 2147483652 does not fit a signed
    // 32-bit count and wraps by 4294967296 to -2147483644.
    const Case cases[] = {
        // Same id and owner (in another case): the sum's low 32 bits.
        {"quiver", {{"arrows", "count", "-2147483644"}, {"quiver", "count", "2147483647"}}, true},
        // The guard is no hero: never merged.
        {"pins", {{"darts", "count", "3"}, {"pins", "count", "4"}}, false},
        {"bolts", {{"arrows", "count", "5"}, {"bolts", "count", "6"}}, false},
        {"arrows", {{"arrows", "count", "5"}}, false},  // nothing earlier
        {"lamp", {{"arrows", "count", "5"}}, false},    // no ammunition
    };
    for (const Case& c : cases) {
        ItemWorld items;
        // The reference is taken before the merge and read after it: a merged stack is marked
        // deleted and disabled, but its object stays readable and its own count is left as it was.
        Object& stack = items.object(c.stack);
        level::mergeAmmo(*items.world, stack);
        expectVars(items, c.stack, c.expected);
        EXPECT_EQ(stack.host->deleted & 1, c.gone ? 1 : 0) << c.stack;
        EXPECT_EQ(stack.enabled, c.gone ? 0 : 1) << c.stack;
    }
}

TEST(ItemsAndAreas, TakingAnAmmunitionStackMergesIt)
{
    ItemWorld items;
    // mergeAmmo is not called here: the take itself must lead to the merge, and gives the same
    // wrapped count as the direct call.
    ASSERT_TRUE(level::runItemAction(*items.world, items.object("quiver"), items.object("hero")).ok());
    expectVars(items, "take", {{"quiver", "universaltake", "1"}, {"arrows", "count", "-2147483644"}});
    EXPECT_EQ(items.object("quiver").host->deleted & 1, 1);
}

TEST(ItemsAndAreas, VariableReaders)
{
    ItemWorld items;
    struct ActionCase {
        std::string_view object;
        uint8_t n;
        int32_t id;
    };
    // Index 0 reads the variable "action", which is why the lamp answers 3. An index or object
    // without such a variable answers -1, up to the largest uint8_t index, 255.
    const ActionCase actions[] = {{"gate", 0, 1}, {"gate", 1, 4}, {"gate", 2, -1},
                                  {"well", 0, -1}, {"lamp", 0, 3}, {"altar", 255, -1}};
    for (const ActionCase& c : actions)
        EXPECT_EQ(level::actionVarInt(items.object(c.object), c.n), c.id) << c.object << " " << int{c.n};

    // The longest name, for index 255, has 12 characters and so fits the 16. The calls share the
    // buffer, so each result is compared before the next call writes over it.
    std::array<char, 16> buffer{};
    EXPECT_EQ(level::useItemVarName(0, buffer), "use_item_0");
    EXPECT_EQ(level::useItemVarName(8, buffer), "use_item_8");
    EXPECT_EQ(level::useItemVarName(255, buffer), "use_item_255");

    struct FlagCase {
        std::string_view object;
        bool clear;
        bool flag;
    };
    // The two readers are not opposites: the gate answers false to both. Code that needs to know
    // whether a box opens at once cannot take it from the negation of actionFlagClear.
    const FlagCase flags[] = {
        {"gate", false, false},  // a level switch never opens its menu
        {"altar", true, false},  // no contents
        {"chest", false, true},  // contents, Explore opens them at once
        {"lamp", true, false},
    };
    for (const FlagCase& c : flags) {
        EXPECT_EQ(level::actionFlagClear(items.world->rules, items.object(c.object)), c.clear) << c.object;
        EXPECT_EQ(level::actionFlag(items.world->rules, items.object(c.object)), c.flag) << c.object;
    }
    // A box whose row does not open at once, and one whose id has no row.
    for (const int32_t action : {3, 99}) {
        setVarInt<"action">(items.object("crate"), action);
        EXPECT_TRUE(level::actionFlagClear(items.world->rules, items.object("crate"))) << action;
        EXPECT_FALSE(level::actionFlag(items.world->rules, items.object("crate"))) << action;
    }
}

// The walk-to interaction the tick resolves once the hero stands idle.
TEST(ItemsAndAreas, WalkToInteractions)
{
    struct Case {
        std::string_view name;
        std::string_view target;
        std::string_view item;  // empty: none
        InteractionKind kind;
        uint8_t actionIndex;
        std::function<void(ItemWorld&)> arrange;
        std::initializer_list<Expected> expected;
        bool acting;     // the hero becomes the acting hero
        bool menu;       // the examine menu opened on the target
        uint16_t dropped = 0;
    };
    // The arrange functions run on a fresh ItemWorld before the interaction is set. play turns
    // playMode on, and with it index 0 on the altar shows the menu where the OutOfPlayTheAreaActs
    // row calls turnon.
    const auto none = [](ItemWorld&) {};
    const auto play = [](ItemWorld& items) { items.world->playMode = 1; };
    const Case cases[] = {
        {"ItemUsedOnTheTarget", "altar", "lamp", InteractionKind::Act, 0, none,
         {{"altar", "useitem", "1"}, {"altar", "used", "\"lamp\""}, {"altar", "by", "\"hero\""}}, true, false},
        {"UseTakenOverByTheItem", "altar", "lamp", InteractionKind::Act, 0,
         [](ItemWorld& items) { items.attach("lamp", "Keeper"); }, {{"altar", "useitem", "0"}}, true, false},
        {"ExamineOpensTheMenu", "altar", "", InteractionKind::Examine, 0,
         [](ItemWorld& items) { items.attach("altar", "Picky"); }, {{"altar", "turnon", "0"}}, false, true, 16},
        {"ExitTaken", "gate", "", InteractionKind::Exit, 0, none, {{"gate", "levelswitch", "1"}, {"gate", "open", "0"}},
         false, false},
        {"InPlayAnAreaWithoutContentsShowsItsMenu", "altar", "", InteractionKind::Act, 0, play,
         {{"altar", "turnon", "0"}}, true, true},
        {"InPlayAnotherActionIndexActs", "gate", "", InteractionKind::Act, 1, play,
         {{"gate", "levelswitch", "1"}}, true, false},
        {"OutOfPlayTheAreaActs", "altar", "", InteractionKind::Act, 0, none, {{"altar", "turnon", "1"}}, true, false},
        {"AnItemTargetRunsItsAction", "lamp", "", InteractionKind::Act, 0, none, {{"lamp", "take", "1"}}, true, false},
        {"ASceneDropsIt", "lamp", "", InteractionKind::Act, 0,
         [](ItemWorld& items) { items.world->play.scriptlet.active = 1; }, {{"lamp", "take", "0"}}, false, false},
    };
    for (const Case& c : cases) {
        ItemWorld items;
        World& world = *items.world;
        c.arrange(items);
        Object& hero = items.object("hero");
        world.interaction = {&hero, &items.object(c.target), c.item.empty() ? nullptr : &items.object(c.item),
                             c.actionIndex, c.kind};
        world.interactionPending = 1;
        ASSERT_EQ(level::resolveInteraction(world).error(), Error::None) << c.name;
        // The request is cleared in every row, also when a running scriptlet drops it or an item's
        // component takes the use over.
        EXPECT_EQ(world.interactionPending, 0) << c.name;
        EXPECT_EQ(world.interaction.hero, nullptr) << c.name;
        expectVars(items, c.name, c.expected);
        // lastActingHero and actingHero part ways: Examine and Exit record the hero's name but
        // leave actingHero null. A running scene leaves both unset.
        const bool scene = world.play.scriptlet.active != 0;
        EXPECT_EQ(world.scene.lastActingHero, scene ? "" : "hero") << c.name;
        EXPECT_EQ(world.actingHero, c.acting ? &hero : nullptr) << c.name;
        EXPECT_EQ(world.examineMenu.open, c.menu ? 1 : 0) << c.name;
        // The dropped rows are worked out by the time the menu is open: Picky on the altar refuses
        // the rope in use_item_4, which gives 16 again.
        if (c.menu) {
            EXPECT_EQ(world.examineMenu.target, &items.object(c.target)) << c.name;
            EXPECT_EQ(world.examineMenu.hero, &hero) << c.name;
            EXPECT_EQ(world.examineMenu.droppedRows, c.dropped) << c.name;
        }
    }
}

TEST(ItemsAndAreas, TheTickWaitsForTheHeroToStandIdle)
{
    ItemWorld items;
    World& world = *items.world;
    Object& hero = items.object("hero");
    hero.host->actor.waitTicks = 5;  // the object update counts one down a tick
    world.interaction = {&hero, &items.object("lamp"), nullptr, 0, InteractionKind::Act};
    world.interactionPending = 1;
    ASSERT_TRUE(level::tick(world).ok());
    // One tick brings the wait from 5 to 4, so the hero is still not idle: the request must stay
    // pending and not be lost.
    EXPECT_EQ(world.interactionPending, 1);
    EXPECT_EQ(items.var("lamp", "take"), "0");
    hero.host->actor.waitTicks = 0;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(world.interactionPending, 0);
    EXPECT_EQ(items.var("lamp", "take"), "1");
}

} // namespace
} // namespace qm
