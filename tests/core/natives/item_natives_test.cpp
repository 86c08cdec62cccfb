// The item natives called as scripts call them: making items and weapons,
// reading and writing their place, owner, id, visibility, action, angle and
// position (a point or a point of a named area), starting their animation,
// and the ammunition questions.
#include "core/natives/natives.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/var_text.h"
#include "core/world_harness.h"
#include "core/world/world_services.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::varText;

Value itemText(std::string_view value) { return Value::ofString(value); }

// What the natives asked of the animations and the hand stance.
class ItemRecorder final : public ActorAnimation, public WeaponStance {
public:
    // Each call adds one entry ended by a semicolon, in call order, so a test compares the whole
    // history with one string and an unwanted call shows as extra text.
    std::string calls;

    void playAnim(Object& actor, std::string_view name, bool loop, bool playing) override
    {
        calls += "play " + std::string(actor.name) + " " + std::string(name) + (loop ? " looped" : "") +
                 (playing ? " waited" : "") + ";";
        // The name and the loop flag are also left on the actor for the tests to read; whatever
        // the native writes after this call overrides them.
        actor.host->actor.animationName = name;
        actor.host->actor.animationLooping = loop ? 1 : 0;
    }
    void pickIdle(Object&) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
    void updateWeaponStance(World&, Object& actor, Object* weapon) override
    {
        calls += "stance " + std::string(actor.name) + " " + std::string(weapon ? weapon->name : "none") + ";";
    }
};

class ItemNatives : public ::testing::Test {
protected:
    ItemRecorder recorder;  // outlives the World that borrows it
    testing::WorldHarness harness;
    World& world = harness.world;
    Class* itemClass = nullptr;

    void SetUp() override
    {
        world.services.animation = &recorder;
        world.services.stance = &recorder;
        // Items and weapons share this class. A variable that a test leaves unset is expected to
        // read as 0, as the bow's classic_id does.
        itemClass = harness.makeClass("ci_item.itm", {{"place", TypeKind::Int},
                                                      {"owner", TypeKind::String},
                                                      {"classic_id", TypeKind::Int},
                                                      {"count", TypeKind::Int},
                                                      {"visible", TypeKind::Int},
                                                      {"action", TypeKind::Int},
                                                      {"angle", TypeKind::Float},
                                                      {"ammo", TypeKind::Int},
                                                      {"x", TypeKind::Float},
                                                      {"y", TypeKind::Float},
                                                      {"z", TypeKind::Float},
                                                      {"approach_x", TypeKind::Int},
                                                      {"approach_y", TypeKind::Int},
                                                      {"approach_angle", TypeKind::Float}});
        harness.classFiles["ci_item.itm"] = itemClass;
    }

    Object* item(std::string_view name, HostKind kind = HostKind::Item) { return harness.make(name, kind, itemClass); }

    // Writes the slot directly, without the conversions the natives make, so the value must
    // already be of the declared kind. Both lookups are dereferenced at once: the variable's name
    // must be known and the object's class must declare it.
    void set(Object& object, std::string_view variable, Value value)
    {
        object.varById(*names::find(variable))->value = value.isString() ? *value.copyInto(world.runtime.worldArena())
                                                                         : value;
    }

    // Calls the native registered under the classic name, as a classic script does.
    NativeResult call(std::string_view native, Object* caller, std::vector<Value> args)
    {
        NativeResult result;
        // Starts as a failure, so that a name no registration carries is reported as an error and
        // not as a success.
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, caller, args.data(), static_cast<uint32_t>(args.size()));
        return result;
    }

    // For natives expected to succeed with an int. The kind is checked before asInt, and another
    // kind gives -99, a number no test here expects.
    int32_t answer(std::string_view native, Object* caller, std::vector<Value> args)
    {
        const NativeResult result = call(native, caller, std::move(args));
        EXPECT_EQ(result.error, Error::None) << native;
        EXPECT_TRUE(result.value.isInt()) << native;
        return result.value.isInt() ? result.value.asInt() : -99;
    }
};

TEST_F(ItemNatives, GettersAnswerMinusOneForNoLiveItem)
{
    Object* lamp = item("lamp");
    set(*lamp, "place", Value::ofInt(13));
    set(*lamp, "classic_id", Value::ofInt(77));
    Object* ghost = item("ghost");
    // Only the mark is set; the object keeps its name and gets a place of 1, so an answer of -1
    // shows that the mark was heeded.
    ghost->host->deleted = 1;
    set(*ghost, "place", Value::ofInt(1));
    Object* guard = harness.make("guard", HostKind::Actor, itemClass);
    set(*guard, "place", Value::ofInt(1));
    // Gets no classic_id, so its row expects an id of 0: a live weapon with an unset variable
    // differs from no item at all.
    Object* bow = item("bow", HostKind::Weapon);
    set(*bow, "place", Value::ofInt(11));
    struct Row {
        std::string_view what;
        Object* caller;
        Value name;
        int32_t place;
        int32_t id;
    };
    const Row rows[] = {
        {"a live item", nullptr, itemText("LAMP"), 13, 77},
        {"a weapon", nullptr, itemText("bow"), 11, 0},
        {"\"this\" in capitals", lamp, itemText("THIS"), 13, 77},
        {"\"this\" and a blank names an object", lamp, itemText("this "), -1, -1},
        {"a deleted item", nullptr, itemText("ghost"), -1, -1},
        {"an actor", nullptr, itemText("guard"), -1, -1},
        {"a missing name", nullptr, itemText("nobody"), -1, -1},
        {"a number", nullptr, Value::ofInt(3), -1, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(answer("Item_GetPlace", row.caller, {row.name}), row.place) << row.what;
        EXPECT_EQ(answer("Item_GetNameID", row.caller, {row.name}), row.id) << row.what;
    }
    // Each row calls both getters and each call counts the name once, so one row gives 2.
    EXPECT_EQ(world.missingNames.at("nobody"), 2u);
    EXPECT_EQ(world.missingNames.at(""), 2u);  // the number looked up the empty name
}

// In the rows, place 11 is the hand, 1 the backpack and 0 the ground. Going to the ground clears
// the owner whoever it was; the stance is settled only when a weapon goes from the hand to the
// ground and its owner exists and is an actor.
TEST_F(ItemNatives, SetPlaceDropsTheOwnerOnTheGroundAndSettlesTheHandStance)
{
    struct Row {
        std::string_view what;
        int32_t oldPlace;
        std::string_view owner;
        Value place;
        std::string_view after;  // place owner
        std::string_view calls;
    };
    // In the first row the sword goes from 11 to 0, its owner becomes the empty text and hero gets
    // one stance call with a null weapon.
    const Row rows[] = {
        {"a weapon in hand to the ground", 11, "hero", Value::ofInt(0), "0 \"\"", "stance hero none;"},
        {"the place as text does nothing", 11, "hero", itemText("0"), "11 \"hero\"", ""},
        {"from the backpack to the ground", 1, "hero", Value::ofInt(0), "0 \"\"", ""},
        {"into the backpack keeps the owner", 11, "hero", Value::ofInt(1), "1 \"hero\"", ""},
        {"an owner that is no actor", 11, "chest", Value::ofInt(0), "0 \"\"", ""},
        {"an owner no object has", 11, "ghost", Value::ofInt(0), "0 \"\"", ""},
    };
    for (const Row& row : rows) {
        // Each row has its own world, so the sword and the recorded calls start fresh. The
        // recorder comes before the harness so that it is destroyed after the world that points to
        // it.
        ItemRecorder stance;
        testing::WorldHarness own;
        World& level = own.world;
        level.services.stance = &stance;
        Class* cls = own.makeClass("wp_sword", {{"place", TypeKind::Int}, {"owner", TypeKind::String}});
        own.make("hero", HostKind::Actor);
        // Found by name like the hero but not an actor, which separates an owner of the wrong kind
        // from one that does not exist.
        own.make("chest", HostKind::Anim);
        Object* sword = own.make("sword", HostKind::Weapon, cls);
        sword->varById(*names::find("place"))->value = Value::ofInt(row.oldPlace);
        sword->varById(*names::find("owner"))->value = *itemText(row.owner).copyInto(level.runtime.worldArena());
        NativeResult result;
        const Value args[] = {itemText("sword"), row.place};
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == "Item_SetPlace") registration.fn(result, &level, level.runtime, nullptr, args, 2);
        EXPECT_EQ(result.error, Error::None) << row.what;
        EXPECT_EQ(varText(*sword, "place") + " " + varText(*sword, "owner"), row.after) << row.what;
        EXPECT_EQ(stance.calls, row.calls) << row.what;
    }
}

TEST_F(ItemNatives, ActionIdVisibilityAndAngleKeepTheirKinds)
{
    std::vector<rows::ActionRow> actions = {{.name = "Open", .classicId = 7}};
    rows::RowTables tables;
    // The list holds a byte pointer into the vector and the number of rows, so the vector must not
    // grow or go away while the tables are in use.
    tables.lists[static_cast<size_t>(rows::LookupSlot::Action)] = {
        reinterpret_cast<const std::byte*>(actions.data()), static_cast<uint32_t>(actions.size())};
    ASSERT_TRUE(harness.rules.publishLookup(tables));
    Object* lamp = item("lamp");
    // Swaps the kinds the lamp has: here the angle is an int and the action a float. The declared
    // kind decides what is stored, not the kind of the argument.
    Class* intAngle = harness.makeClass("ci_stone.itm", {{"angle", TypeKind::Int}, {"action", TypeKind::Float}});
    Object* stone = harness.make("stone", HostKind::Item, intAngle);
    struct Row {
        std::string_view what;
        Object* object;
        std::string_view native;
        Value value;
        std::string_view variable;
        std::string_view expected;
    };
    // The rows share the lamp and build on each other: the unknown action expects 7 because the
    // row before it stored 7. Keep this order, or adjust the expected values when adding a row in
    // between.
    const Row rows[] = {
        {"walk", lamp, "Item_SetFuncID", itemText("walk"), "action", "-1"},
        {"an action row, any case", lamp, "Item_SetFuncID", itemText("OPEN"), "action", "7"},
        {"an unknown action writes nothing", lamp, "Item_SetFuncID", itemText("dance"), "action", "7"},
        {"none", lamp, "Item_SetFuncID", itemText("None"), "action", "0"},
        {"a float is truncated", lamp, "Item_SetFuncID", Value::ofFloat(2.9f), "action", "2"},
        {"a bool", lamp, "Item_SetFuncID", Value::ofBool(true), "action", "1"},
        {"another tag gives 0", lamp, "Item_SetFuncID", Value(), "action", "0"},
        {"a float action variable", stone, "Item_SetFuncID", itemText("open"), "action", "7"},
        {"visible", lamp, "Item_SetVisible", itemText(" 1 "), "visible", "1"},
        {"classic id", lamp, "Item_SetNameID", Value::ofFloat(41.7f), "classic_id", "41"},
        // Written as given, never converted from degrees.
        {"angle unconverted", lamp, "Item_SetAngle", Value::ofInt(90), "angle", "90"},
        {"angle as text", lamp, "Item_SetAngle", itemText("1.5"), "angle", "1.5"},
        {"an int angle is truncated", stone, "Item_SetAngle", Value::ofFloat(2.9f), "angle", "2"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(answer(row.native, row.object, {itemText("this"), row.value}), 0) << row.what;
        EXPECT_EQ(varText(*row.object, row.variable), row.expected) << row.what;
        // An int 90 and a float 90 print alike, so the text cannot show a changed kind and the
        // value is asked directly.
        if (row.variable == "angle" && row.object == lamp) {
            EXPECT_TRUE(objectVars::angle(*lamp)->value.isFloat()) << row.what;
        }
    }
    // Without the second argument nothing changes.
    EXPECT_EQ(answer("Item_SetAngle", lamp, {itemText("this")}), 0);
    EXPECT_EQ(varText(*lamp, "angle"), "1.5");
}

// A text after the item names an area and is followed by a point index and a height; a number
// there begins a world position. The area form also fills the approach variables, the number form
// leaves them.
TEST_F(ItemNatives, SetPosTakesAPointOrAPointOfANamedArea)
{
    // Point 0 has fractions in x and y to show truncation, and the third number of a point is its
    // approach angle. Index -1 selects the control point, which has no angle of its own.
    world.geometry.areas = {{.name = "Gate", .points = {{100.7f, 200.2f, 0.5f}, {300.0f, 400.0f, 1.25f}},
                             .controlPoint = {50.0f, 60.0f}}};
    WalkMap walk;
    walk.width = walk.height = 64;
    walk.cells.resize(64 * 64);
    // The lookup uses cells of 8 units stored row by row: the point 300, 400 falls in column 37 of
    // row 50, index 50 * 64 + 37 = 3237. Its floor is raised to 12.
    walk.cells[static_cast<size_t>(400 / 8) * 64 + 300 / 8].height = 12;
    world.geometry.walk = walk;
    struct Row {
        std::string_view what;
        std::vector<Value> args;  // after the item
        bool moved;
        float screenX, screenY, height;
        std::string_view approach;  // x y angle
    };
    // In the first row index 1 selects 300, 400; the floor of 12 plus the given 2 makes a height
    // of 14, and the approach point lies 20 further along y, at 420. In the second, 100.7 and
    // 200.2 become 100 and 200 before the 20 is added. With two points, the valid indexes run from
    // -1 to 1.
    const Row rows[] = {
        {"a point of the area, on its floor height", {itemText("GATE"), Value::ofInt(1), Value::ofFloat(2.0f)}, true, 300,
         400, 14, "300 420 1.25"},
        {"a point's coordinates are truncated", {itemText("gate"), Value::ofFloat(0.0f), Value::ofInt(0)}, true, 100, 200,
         0, "100 220 0.5"},
        {"the anchor keeps the approach angle", {itemText("Gate"), Value::ofInt(-1), Value::ofInt(0)}, true, 50, 60, 0,
         "50 80 9"},
        {"an index past the points", {itemText("gate"), Value::ofInt(2), Value::ofFloat(5.0f)}, false, 0, 0, 0,
         "0 0 9"},
        {"an index below the anchor", {itemText("gate"), Value::ofInt(-2), Value::ofFloat(5.0f)}, false, 0, 0, 0,
         "0 0 9"},
        {"an unknown area", {itemText("door"), Value::ofInt(0), Value::ofInt(0)}, false, 0, 0, 0, "0 0 9"},
        {"too few arguments", {itemText("gate"), Value::ofInt(0)}, false, 0, 0, 0, "0 0 9"},
    };
    for (const Row& row : rows) {
        const std::string name = "lamp" + std::to_string(&row - rows);
        Object* lamp = item(name);
        set(*lamp, "approach_angle", Value::ofFloat(9.0f));
        // Nonzero start values, here and for the approach angle, tell an untouched item from one
        // that was set to 0.
        objectVars::setPosition(*lamp, -1.0f, -2.0f, -3.0f);
        std::vector<Value> args = {itemText(name)};
        args.insert(args.end(), row.args.begin(), row.args.end());
        EXPECT_EQ(answer("Item_SetPos", nullptr, args), 0) << row.what;
        EXPECT_EQ(varText(*lamp, "approach_x") + " " + varText(*lamp, "approach_y") + " " +
                      varText(*lamp, "approach_angle"),
                  row.approach)
            << row.what;
        const objectVars::Position at = objectVars::position(*lamp);
        // The expectation uses the world's own camera, so the rows stay in screen units. The test
        // checks what is fed to the projection, not the projection itself.
        const WorldPoint expected = row.moved ? projection::unproject(world.camera, row.screenX, row.screenY, row.height)
                                              : WorldPoint{-1.0f, -2.0f, -3.0f};
        EXPECT_FLOAT_EQ(at.x, expected.x) << row.what;
        EXPECT_FLOAT_EQ(at.y, expected.y) << row.what;
        EXPECT_FLOAT_EQ(at.z, expected.z) << row.what;
    }
    // A point given as numbers (texts parsed) is written as it stands.
    Object* lamp = item("torch");
    // The first value after the item is a number, so the three values are x, y and z, and the text
    // "2" is read as 2.
    EXPECT_EQ(answer("Item_SetPos", nullptr, {itemText("torch"), Value::ofFloat(1.5f), itemText("2"), Value::ofInt(3)}), 0);
    const objectVars::Position at = objectVars::position(*lamp);
    EXPECT_EQ(at.x, 1.5f);
    EXPECT_EQ(at.y, 2.0f);
    EXPECT_EQ(at.z, 3.0f);
    EXPECT_EQ(varText(*lamp, "approach_x"), "0");
}

// The third argument is read by its kind: a text is the owner, a number the count. An owner also
// puts the new object in place 1; without one it is in place 0. A fourth argument sets the count.
TEST_F(ItemNatives, NewItemsAndWeaponsTakeAnOwnerOrACount)
{
    harness.make("hero", HostKind::Actor);
    struct Row {
        std::string_view what;
        std::string_view native;
        std::vector<Value> args;
        bool made;
        HostKind kind;
        std::string_view vars;  // owner place count
    };
    // For the axe the 2.5 is a count, but the text "7" after it replaces it. Both refused paths
    // end in a class file that exists, so the refusal comes from the form of the path.
    const Row rows[] = {
        {"a count", "Item_New", {itemText("potion1"), itemText("ci_item.itm"), Value::ofInt(5)}, true, HostKind::Item,
         "\"\" 0 5"},
        {"an owner and a count", "Item_New", {itemText("potion2"), itemText("ci_item.itm"), itemText("hero"), Value::ofInt(5)},
         true, HostKind::Item, "\"hero\" 1 5"},
        {"a count as a float, then the fourth wins", "Weapon_New",
         {itemText("axe"), itemText("ci_item.itm"), Value::ofFloat(2.5f), itemText("7")}, true, HostKind::Weapon, "\"\" 0 7"},
        {"an owner only", "Weapon_New", {itemText("bow"), itemText("ci_item.itm"), itemText("hero")}, true, HostKind::Weapon,
         "\"hero\" 1 0"},
        {"a class name that leaves the data folder", "Item_New", {itemText("potion3"), itemText("../ci_item.itm")}, false,
         HostKind::Item, ""},
        {"an absolute class name", "Item_New", {itemText("potion4"), itemText("/ci_item.itm")}, false, HostKind::Item, ""},
        {"no class", "Item_New", {itemText("potion5")}, false, HostKind::Item, ""},
        {"a taken name", "Item_New", {itemText("HERO"), itemText("ci_item.itm")}, false, HostKind::Item, ""},
    };
    for (const Row& row : rows) {
        const size_t before = world.runtime.objects.size();
        // A refusal has to be silent too: the native answers 0 and writes nothing to the log.
        log::Capture capture;
        EXPECT_EQ(answer(row.native, nullptr, row.args), 0) << row.what;
        EXPECT_EQ(capture.text(), "") << row.what;
        // Fatal on purpose: the code below takes the last object as the new one, which holds only
        // when exactly one was added.
        ASSERT_EQ(world.runtime.objects.size(), before + (row.made ? 1 : 0)) << row.what;
        if (!row.made) continue;
        const Object& made = *world.runtime.objects.back();
        EXPECT_EQ(made.name, row.args[0].asString()) << row.what;
        // The native decides the kind, not the class, since Item_New and Weapon_New are given the
        // same class file here.
        EXPECT_EQ(made.host->kind, row.kind) << row.what;
        EXPECT_EQ(varText(made, "owner") + " " + varText(made, "place") + " " + varText(made, "count"), row.vars)
            << row.what;
    }
}

TEST_F(ItemNatives, AnimationPlaysOnceWithoutIdlesAndLoopsWhenAsked)
{
    Object* mill = item("mill");
    EXPECT_EQ(answer("Item_Animation", mill, {itemText("this"), itemText("turn"), Value::ofInt(1)}), 0);
    EXPECT_EQ(recorder.calls, "play mill turn;");
    EXPECT_EQ(mill->host->actor.idleLock, 1);
    // The recorder was called without the loop flag and set this field to 0, so the 1 must be
    // written by the native after playAnim returns. Written before the call, it would be lost.
    EXPECT_EQ(mill->host->actor.animationLooping, 1);
    EXPECT_EQ(answer("Item_Animation", nullptr, {itemText("mill"), itemText("stop")}), 0);
    EXPECT_EQ(mill->host->actor.animationName, "stop");
    EXPECT_EQ(mill->host->actor.animationLooping, 0);
    // A missing animation name is passed on as the empty text, which leaves the blank before the
    // last semicolon in the record below.
    EXPECT_EQ(answer("Item_Animation", nullptr, {itemText("mill")}), 0);
    EXPECT_EQ(recorder.calls, "play mill turn;play mill stop;play mill ;");
    EXPECT_EQ(answer("Item_Animation", nullptr, {itemText("nothing"), itemText("turn")}), 0);
    EXPECT_EQ(recorder.calls, "play mill turn;play mill stop;play mill ;");
}

// A stack matches when its classic_id equals the weapon's ammo, its count is above 0, it is not
// deleted and its owner is the one asked for. Each weapon has its own ammo number, 33 to 36, so
// the rows do not disturb each other.
TEST_F(ItemNatives, AmmunitionCountsOnlyLiveStacksWithACountOfTheOwner)
{
    Class* heroClass = harness.makeClass("hero.hro");
    // This actor gets a class with a hero flag and the guard gets no class; the party's answers
    // depend on that difference. The stacks name the owner in lower case, so matching must ignore
    // case.
    harness.make("Hero", HostKind::Actor, heroClass, [](ClassRecord& record) { record.heroFlags = 1; });
    harness.make("guard", HostKind::Actor);
    Object* bow = item("bow", HostKind::Weapon);
    set(*bow, "ammo", Value::ofInt(33));
    Object* crossbow = item("crossbow", HostKind::Weapon);
    set(*crossbow, "ammo", Value::ofInt(34));
    Object* sling = item("sling", HostKind::Weapon);
    set(*sling, "ammo", Value::ofInt(35));
    Object* knife = item("knife", HostKind::Weapon);
    set(*knife, "ammo", Value::ofInt(36));
    const auto stack = [&](std::string_view name, int32_t id, int32_t count, std::string_view owner) {
        Object* made = item(name);
        set(*made, "classic_id", Value::ofInt(id));
        set(*made, "count", Value::ofInt(count));
        set(*made, "owner", itemText(owner));
        return made;
    };
    stack("arrows", 33, 4, "hero");
    stack("bolts", 34, 0, "hero");     // an empty stack does not count
    stack("stones", 35, 2, "");        // nobody's
    stack("blades", 36, 3, "guard");
    // Would give the party ammunition for the knife if deleted objects counted; the knife row
    // expects 0 for the party.
    stack("old blades", 36, 3, "hero")->host->deleted = 1;
    // Its ammo of 33 matches the hero's arrows, so only its kind, item and not weapon, explains
    // the 0 of the last row.
    Object* lamp = item("lamp");
    set(*lamp, "ammo", Value::ofInt(33));
    struct Row {
        std::string_view what;
        std::vector<Value> args;
        int32_t actor;  // Actor_HaveAmmoForWeapon(args)
        int32_t party;  // AnyHero_HaveAmmoForWeapon(weapon)
    };
    // In the sling row the actor is the int 1, which reads as the empty name and so matches the
    // stack with the empty owner, giving 1. The party still gets 0, because no hero owns that
    // stack.
    const Row rows[] = {
        {"the owner's stack, any case", {itemText("HERO"), itemText("bow")}, 1, 1},
        {"another owner's", {itemText("guard"), itemText("bow")}, 0, 1},
        {"a stack of count 0", {itemText("hero"), itemText("crossbow")}, 0, 0},
        {"nobody's stack for the empty owner", {Value::ofInt(1), itemText("sling")}, 1, 0},
        {"nobody's stack for a named owner", {itemText("hero"), itemText("sling")}, 0, 0},
        {"a guard's stack is no party's", {itemText("guard"), itemText("knife")}, 1, 0},
        {"no weapon", {itemText("hero"), itemText("lamp")}, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(answer("Actor_HaveAmmoForWeapon", nullptr, row.args), row.actor) << row.what;
        EXPECT_EQ(answer("AnyHero_HaveAmmoForWeapon", nullptr, {row.args[1]}), row.party) << row.what;
    }
}

} // namespace
} // namespace qm
