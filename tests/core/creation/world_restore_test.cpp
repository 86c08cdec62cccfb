// Laying a saved level onto a fresh World: objects found or made again (a
// vanished class costs only its object), flags and values put back,
// objects the save lacks removed (but the level, ambient sounds and objects
// of class files), subscriptions re-made, and every warning word for word.
#include "core/camera/projection.h"
#include "core/creation/world_restore.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "platform/log.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_class.h"
#include "script/values/arena.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qm {
namespace {

using testing::WorldHarness;

// A saved level built by hand. Names and texts are copied into the snapshot's memory, so the
// records stay valid as long as this object lives, whatever the caller passed in.
struct Saved {
    LevelSnapshot snapshot = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    LevelRecord level;

    std::string_view text(std::string_view bytes) { return *arena::copyText(snapshot.memory(), bytes); }

    // Appends a record that is enabled and otherwise left at its defaults, then returns the one in
    // the list, so the caller can set further fields on it directly.
    ObjectRecord& object(std::string_view name, std::string_view className, uint8_t kind)
    {
        ObjectRecord made;
        made.name = text(name);
        made.className = text(className);
        made.kind = kind;
        made.enabled = true;
        EXPECT_TRUE(snapshot::append(snapshot.memory(), level.objects, made).ok());
        return level.objects.back();
    }

    void var(ArenaList<VarEntry>& vars, std::string_view name, Value value)
    {
        EXPECT_TRUE(snapshot::append(snapshot.memory(), vars, VarEntry{text(name), value}).ok());
    }

    // The subscriber is written as in a save: "door#bell" is the component bell of the object
    // door, and a plain "door" is the object itself.
    void subscription(std::string_view subscriber, std::string_view event, std::string_view method)
    {
        EXPECT_TRUE(snapshot::append(snapshot.memory(), level.subscriptions,
                                     SubscriptionRecord{text(subscriber), text(event), text(method)}).ok());
    }
};

Object* attach(WorldHarness& h, Object& owner, std::string_view name, Class* cls)
{
    Object* const made = *Object::make(h.world.runtime.worldArena(), name, cls);
    EXPECT_TRUE(owner.attach(h.world.runtime.worldArena(), *made).ok());
    return made;
}

// Gives the class a method with a name and an owner but no script body. That is enough for a
// subscription to find it; the tests here never run it.
void addMethod(WorldHarness& h, Class& cls, std::string_view name)
{
    ClassMethod* const method = *arena::allocateArray<ClassMethod>(h.world.runtime.worldArena(), 1);
    *method = ClassMethod{};
    method->name = name;
    method->owner = &cls;
    ASSERT_TRUE(cls.methods.insert(h.world.runtime.worldArena(), *names::intern(name), method).ok());
}

TEST(WorldRestore, ObjectsTheSaveLacksAreRemovedButTheLevelAmbientAndClassFileObjects)
{
    WorldHarness h;
    // One object of the live World: saved tells whether the save has a record for it, removed
    // whether restore must take it away.
    struct Case {
        std::string_view name;
        HostKind kind;
        uint8_t fromClassFile;
        bool saved;
        bool removed;
    };
    const Case cases[] = {
        {"hall", HostKind::Level, 0, false, false},
        {"wind", HostKind::Ambient, 0, false, false},
        {"statue", HostKind::Anim, 1, false, false},
        {"door", HostKind::Area, 0, false, true},
        {"chest", HostKind::Actor, 0, false, true},
        {"Anna", HostKind::Actor, 0, true, false},
    };
    Saved saved;
    for (const Case& c : cases) {
        h.make(c.name, c.kind, nullptr, [&](ClassRecord& r) { r.fromClassFile = c.fromClassFile; });
        if (c.saved) saved.object(text::toLower(c.name), "anna.hro", 5);  // names match ignoring case
    }
    ASSERT_TRUE(world::restore(saved.level, h.world).ok());
    for (const Case& c : cases) {
        // A removed object can still be found by name. Removal sets its deleted flag and disables
        // it, so code that walks the objects has to look at those flags.
        const Object* const object = h.world.runtime.findObject(c.name);
        EXPECT_EQ(object->host->deleted, c.removed ? 1 : 0) << c.name;
        EXPECT_EQ(object->enabled, c.removed ? 0 : 1) << c.name;
    }
}

TEST(WorldRestore, AVanishedClassCostsOnlyItsObject)
{
    WorldHarness h;
    // Only chest.s is registered as a class file, so gone.s cannot be found when restore has to
    // make an object of it.
    h.classFiles["chest.s"] = h.makeClass("chest.s", {{"gold", TypeKind::Int}});
    Saved saved;
    saved.object("ghost", "gone.s", kRecordKindItem);
    ObjectRecord& chest = saved.object("chest", "chest.s", kRecordKindItem);
    saved.var(chest.variables, "gold", Value::ofInt(7));
    // A deleted object is still made again, with its flags and values, and keeps its deleted mark.
    chest.deleted = true;
    chest.spareFlag = true;
    chest.levelPoints = 4;
    chest.idle = "shut";
    ObjectRecord& sword = saved.object("sword", "chest.s", kRecordKindWeapon);
    sword.anim = "glint";
    sword.animFlag = true;
    saved.object("wind", "gone.s", kRecordKindAmbient);  // ambient objects are never made again

    log::Capture capture;
    ASSERT_TRUE(world::restore(saved.level, h.world).ok());
    EXPECT_EQ(h.world.runtime.findObject("ghost"), nullptr);
    EXPECT_EQ(h.world.runtime.findObject("wind"), nullptr);
    // Two records name gone.s but the tally is 1: it comes from ghost, as the ambient wind is not
    // made again.
    EXPECT_EQ(h.world.loadProblems.at("class gone.s"), 1u);
    EXPECT_EQ(h.world.loadProblems.size(), 1u);

    const Object* const made = h.world.runtime.findObject("chest");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->host->kind, HostKind::Item);
    EXPECT_EQ(made->host->deleted, 1);
    EXPECT_EQ(made->host->spareFlag, 1);
    EXPECT_EQ(made->host->levelPoints, 4);
    EXPECT_EQ(made->host->actor.forcedIdle, "shut");
    EXPECT_EQ(made->varById(*names::find("gold"))->value.asInt(), 7);
    const Object* const weapon = h.world.runtime.findObject("sword");
    ASSERT_NE(weapon, nullptr);
    // The saved animFlag comes back as the looping mark of the weapon's animation.
    EXPECT_EQ(weapon->host->actor.animationLooping, 1);
    EXPECT_EQ(weapon->host->actor.animationTime, 1000000.0f);
    // The vanished class is noted in loadProblems alone; nothing goes to the log.
    EXPECT_EQ(capture.text(), "");
}

TEST(WorldRestore, ComponentsAndSubscriptionsComeBackOrWarn)
{
    WorldHarness h;
    Object* const door = h.make("door", HostKind::Area);
    Class* const bellClass = h.makeClass("bell_class", {{"tone", TypeKind::Int}});
    addMethod(h, *bellClass, "Ring");
    Object* const bell = attach(h, *door, "bell", bellClass);
    (void)bell->putVar(h.world.runtime.worldArena(), "tone", VarSlot{Value::ofInt(1), TypeKind::Int});
    Object* const game = *Object::make(h.world.runtime.worldArena(), "game", h.makeClass("game_class"));
    Object* const gameBell = attach(h, *game, "chime", bellClass);
    // The level's own subscription goes; the game's component keeps its own.
    ASSERT_TRUE(h.world.runtime.subscribe(*bell, "OnOld", "Ring").ok());
    ASSERT_TRUE(h.world.runtime.subscribe(*gameBell, "OnTurn", "Ring").ok());

    Saved saved;
    ObjectRecord& savedDoor = saved.object("door", "door.ar", 3);
    ComponentRecord values{saved.text("bell"), {}};
    saved.var(values.variables, "tone", Value::ofInt(9));
    // The bell has no variable of this name. The value is dropped without a warning, as the
    // expected log below does not mention it.
    saved.var(values.variables, "unknown", Value::ofInt(2));
    ASSERT_TRUE(snapshot::append(saved.snapshot.memory(), savedDoor.components, values).ok());
    ASSERT_TRUE(snapshot::append(saved.snapshot.memory(), savedDoor.components, ComponentRecord{saved.text("lock"), {}}).ok());
    // One subscription that works, then one for each way to fail: no such subscriber, a subscriber
    // that is an object and not a component, and a method its class lacks.
    saved.subscription("door#bell", "OnUse", "Ring");
    saved.subscription("ghost#eye", "OnUse", "Look");
    saved.subscription("door", "OnUse", "Open");
    saved.subscription("door#bell", "OnHit", "Nope");

    log::Capture capture;
    ASSERT_TRUE(world::restore(saved.level, h.world).ok());
    EXPECT_EQ(bell->varById(*names::find("tone"))->value.asInt(), 9);
    // The order counts too: the missing component is reported before the subscriptions, and those
    // follow the order of the save.
    EXPECT_EQ(capture.text(),
              "warning: save: door has no component lock (its values are dropped)\n"
              "warning: save: no ghost#eye to hear OnUse (dropped)\n"
              "warning: save: door cannot hear OnUse with Open: NotInComponent (dropped)\n"
              "warning: save: door#bell cannot hear OnHit with Nope: NoSuchMethod (dropped)\n");
    std::string events;
    for (const Subscription& sub : h.world.runtime.subscriptions)
        events += std::string(sub.component->name) + " " + std::string(sub.event) + ";";
    // OnOld is gone, chime has kept its place, and the bell's saved subscription comes after it.
    // The three that failed left no entry behind.
    EXPECT_EQ(events, "chime OnTurn;bell OnUse;");
}

// A walk map of 16 x 16 cells, walkable where `walkable` says.
WalkMap walkMap(bool (*walkable)(int column, int row))
{
    WalkMap map{std::vector<WalkCell>(16 * 16), 16, 16};
    // Cells are stored row by row, so cell (5, 5) has index 5 * 16 + 5 = 85.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            map.cells[static_cast<size_t>(row * 16 + column)].flags = walkable(column, row) ? 1 : 0;
    return map;
}

// Start and end are cells, not picture points. The line's third member stays an empty list on the
// World's allocator.
WalkLine walkLine(WorldHarness& h, std::array<int32_t, 2> start, std::array<int32_t, 2> end)
{
    WalkLine line{start, end, std::pmr::vector<std::array<int32_t, 2>>(&h.world.worldAllocator)};
    return line;
}

TEST(WorldRestore, PartyMembersOffWalkableGroundMoveToTheNearestWalkLineEnd)
{
    // The member stands at the centre of cell (5, 5), picture point (44, 44).
    struct Case {
        // Lines are given in cells and expected in picture points. A cell is 8 pixels wide and
        // high and its centre is 4 pixels in, so cell (8, 7) is the point (68, 60).
        const char* what;
        bool onWalkable;
        bool battleWalkable;  // the cell on the battle walk map
        std::vector<std::pair<std::array<int32_t, 2>, std::array<int32_t, 2>>> lines;
        std::array<float, 2> expected;  // picture point afterwards
        bool battleGrid;
    };
    // The member is at (44, 44). In the second case the flat line passes 16 pixels below and the
    // slanted one about 23, so the flat one wins; its end (68, 60) is nearer than its start (4,
    // 60). In the tie both ends are 24 pixels away in x and in y, and the start (20, 68) is taken.
    // The line on row 9 is exactly 32 pixels away, which is already too far. The first and last
    // cases have a line in reach, so staying put is due to the walk maps.
    const Case cases[] = {
        {"walkable: stays", true, false, {{{5, 8}, {10, 8}}}, {44, 44}, false},
        {"the nearer end of the nearest line", false, false, {{{1, 9}, {9, 7}}, {{0, 7}, {8, 7}}}, {68, 60}, false},
        {"a tie takes the start", false, false, {{{2, 8}, {8, 8}}}, {20, 68}, false},
        {"no line within 32 pixels: stays", false, false, {{{5, 9}, {12, 9}}}, {44, 44}, false},
        {"walkable on the battle map: switches grid", false, true, {{{2, 8}, {8, 8}}}, {44, 44}, true},
    };
    for (const Case& c : cases) {
        WorldHarness h;
        Object* const anna = h.make("Anna", HostKind::Actor,
                                    h.makeClass("anna", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}}));
        // Starting from the picture point and working back to the world keeps the case table
        // independent of the camera. The test projects the result again at the end, hence the
        // small tolerance.
        const WorldPoint start = projection::unproject(h.world.camera, 44.0f, 44.0f, 0.0f);
        objectVars::setPosition(*anna, start.x, start.y, start.z);
        // Only the member's own cell is walkable in the first case, so it stays because of the
        // ground under it and not because of other cells.
        h.world.geometry.walk = c.onWalkable ? walkMap([](int column, int row) { return column == 5 && row == 5; })
                                             : walkMap([](int, int) { return false; });
        h.world.geometry.walk2 = c.battleWalkable ? walkMap([](int, int) { return true; })
                                                  : walkMap([](int, int) { return false; });
        for (const auto& [from, to] : c.lines) h.world.walk.lines.push_back(walkLine(h, from, to));
        Saved saved;
        ObjectRecord& record = saved.object("Anna", "anna.hro", 5);
        // The record holds no x, y or z, so the member starts from the position set above and any
        // change comes from the move to a walk line.
        record.heroFlag = true;
        record.placed = true;
        ASSERT_TRUE(world::restore(saved.level, h.world).ok()) << c.what;
        const PicturePoint now = projection::projectObject(h.world, *anna);
        EXPECT_NEAR(now.x, c.expected[0], 0.01f) << c.what;
        EXPECT_NEAR(now.y, c.expected[1], 0.01f) << c.what;
        // The grid switches only where the battle map alone has the cell walkable; the member then
        // keeps its position although a line is in reach.
        EXPECT_EQ(anna->host->actor.onBattleFloor, c.battleGrid ? 1 : 0) << c.what;
    }
}

// Notes which member is handed which ammunition.
struct AmmoRecorder final : AmmoStacks {
    std::string calls;
    Result<Object*> ammoStackFor(World&, Object& member, Object& ammunition) override
    {
        calls += std::string(member.name) + " " + std::string(ammunition.name) + ";";
        // The cast makes this a successful result that holds no stack. Restore has to accept that
        // and go on to the next pair, or the list of calls would be cut short.
        return static_cast<Object*>(nullptr);
    }
};

TEST(WorldRestore, EveryPartyMemberGetsAStackOfTheAmmunitionThePartyOwns)
{
    WorldHarness h;
    AmmoRecorder recorder;
    h.world.services.ammoStacks = &recorder;
    Class* const itemClass = h.makeClass("item", {{"kind", TypeKind::Int}, {"owner", TypeKind::String}});
    struct Item {
        std::string_view name;
        HostKind host;
        int32_t kind;
        std::string_view owner;
        bool deleted;
    };
    // Arrows and bolts are the two that count. The owner "bran" is written in lower case while the
    // member is "Bran", so owners match ignoring case, and both items and weapons can be
    // ammunition.
    const Item items[] = {
        {"arrows", HostKind::Item, 10, "bran", false},
        {"bolts", HostKind::Weapon, 10, "Anna", false},
        {"pebbles", HostKind::Item, 10, "chest", false},   // not the party's
        {"darts", HostKind::Item, 10, "Anna", true},       // deleted
        {"rope", HostKind::Item, 3, "Anna", false},        // no ammunition
    };
    Saved saved;
    for (const std::string_view hero : {"Anna", "Bran"}) {
        // Each member is marked as a hero both in the live World and in its saved record.
        h.make(hero, HostKind::Actor, nullptr, [](ClassRecord& r) { r.heroFlags = 1; });
        saved.object(hero, "hero.hro", 5).heroFlag = true;
    }
    for (const Item& item : items) {
        Object* const object = h.make(item.name, item.host, itemClass);
        object->varById(*names::find("kind"))->value = Value::ofInt(item.kind);
        object->varById(*names::find("owner"))->value =
            Value::ofString(*arena::copyText(h.world.runtime.worldArena(), item.owner));
        // Every item gets a record, since restore would remove one the save lacks. The darts are
        // deleted only in the save, so the ammunition must be looked at after the saved flags are
        // put back, or they would be handed out.
        saved.object(item.name, "item.itm", static_cast<uint8_t>(item.host)).deleted = item.deleted;
    }
    ASSERT_TRUE(world::restore(saved.level, h.world).ok());
    // Two members times two kinds of ammunition gives four calls, member by member. Each gets
    // both, whoever of the party owns them: Anna is handed Bran's arrows too.
    EXPECT_EQ(recorder.calls, "Anna arrows;Anna bolts;Bran arrows;Bran bolts;");
}

} // namespace
} // namespace qm
