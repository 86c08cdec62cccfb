// Snapshot captures and copies: references become names (qualified by the
// level unless the party keeps the object), ambient objects and empty
// components stay out, subscriptions keep only what can be heard again,
// clones own every byte and free them all on failure, and the heroes'
// items are carried into the current level.
#include "core/snapshots/snapshot_copy.h"
#include "core/world_harness.h"
#include "fixtures/counting_resource.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_class.h"
#include "script/values/arena.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

using testing::WorldHarness;

// A level "A" with a hero, a follower, a door with a lock, items in several
// hands and an ambient sound.
struct Level : WorldHarness {
    // Bodies of in-class initializers run in declaration order, so hero and door must stay above
    // the components that are attached to them. The order of these members is also the order of
    // the object records that the capture test expects.
    Object* hero = make("Anna", HostKind::Actor, nullptr, [](ClassRecord& r) { r.heroFlags = 1; });
    // The follower is marked through a different class field than the hero: hero is set here,
    // heroFlags there. Either mark alone is enough for a reference to keep its plain name.
    Object* follower = make("Bran", HostKind::Actor, nullptr, [](ClassRecord& r) { r.hero = 1; });
    Object* door = make("door", HostKind::Area);
    Object* chest = make("chest", HostKind::Actor);
    Object* carried = make("sword", HostKind::Weapon);
    Object* inParty = make("arrows", HostKind::Item);
    Object* inChest = make("coin", HostKind::Item);
    Object* ambient = make("wind", HostKind::Ambient);
    Object* lock = component(*door, "lock");
    Object* heals = component(*hero, "heals");

    // The sword and the coin share place 3, so only the owner tells them apart: Anna keeps the
    // sword in the party, while the chest leaves the coin to the level. The arrows have no owner,
    // and place 200 alone puts them in the party's keeping. The lock gets a variable and "heals"
    // gets none, which makes "heals" the empty component of the capture test.
    Level()
    {
        world.levelName = "A";
        setString(*carried, "owner", "Anna");
        setInt(*carried, "place", 3);
        setInt(*inParty, "place", 200);
        setString(*inChest, "owner", "chest");
        setInt(*inChest, "place", 3);
        setInt(*lock, "code", 7);
    }

    // Each component gets a class of its own, named after it. A method added to the lock's class
    // is therefore not found through "heals", which the subscription check depends on.
    Object* component(Object& owner, std::string_view name)
    {
        Object* const made = *Object::make(world.runtime.worldArena(), name, makeClass(std::string(name) + "_class"));
        EXPECT_TRUE(owner.attach(world.runtime.worldArena(), *made).ok());
        return made;
    }

    // Stores the value by name, then writes it again through the slot found by id. Both lookups
    // are dereferenced unchecked, so they rely on putVar having stored the variable under that
    // name.
    void set(Object& object, std::string_view name, Value value)
    {
        EXPECT_TRUE(object.putVar(world.runtime.worldArena(), name, VarSlot{value}).ok());
        object.varById(*names::find(name))->value = value;
    }
    void setInt(Object& object, std::string_view name, int32_t value) { set(object, name, Value::ofInt(value)); }
    void setString(Object& object, std::string_view name, std::string_view text)
    {
        set(object, name, Value::ofString(*arena::copyText(world.runtime.worldArena(), text)));
    }

    // Copies one reference and returns the name it was given. A failed copy returns the error's
    // name instead, so the caller's comparison fails with readable text. The result is a
    // std::string because the arena ends with this function. The value must be an object
    // reference, since asObject is called on the copy without a check.
    std::string captured(const Value& value, bool qualify = true)
    {
        std::pmr::monotonic_buffer_resource arena;
        const snapshot::CaptureContext context{"A", &world, qualify};
        const Result<Value> copy = snapshot::copyValue(arena, value, context);
        if (!copy) return std::string(errorName(copy.error()));
        return std::string(copy->asObject()->name);
    }
};

TEST(SnapshotCopy, ReferencesBecomeNamesQualifiedUnlessThePartyKeepsThem)
{
    Level level;
    // Neither cell points at a live object, so the copy has only the texts to go by. The first
    // names its own level and must come out as "B::gate", not under the current level "A"; the
    // second has no level and stays "ghost".
    ObjectCell far{"gate", "B", nullptr};
    ObjectCell byName{"ghost", {}, nullptr};
    struct Case {
        const char* what;
        Value value;
        const char* name;
        bool qualify = true;
    };
    // Expected names by case. A component takes its owner's name, then "#" and its own, and the
    // owner decides the qualification: "A::door#lock" but "Anna#heals". The last row copies the
    // same door as the first with qualify off, and gets "door" instead of "A::door".
    const Case cases[] = {
        {"an ordinary object", level.door->asValue(), "A::door"},
        {"a hero", level.hero->asValue(), "Anna"},
        {"a party follower", level.follower->asValue(), "Bran"},
        {"an item a hero holds", level.carried->asValue(), "sword"},
        {"an item in the party's keeping", level.inParty->asValue(), "arrows"},
        {"an item in a chest", level.inChest->asValue(), "A::coin"},
        {"a component of a level object", level.lock->asValue(), "A::door#lock"},
        {"a component of a hero", level.heals->asValue(), "Anna#heals"},
        {"a reference into another level", Value::ofObject(&far), "B::gate"},
        {"a reference held by name", Value::ofObject(&byName), "ghost"},
        {"a copy that does not qualify", level.door->asValue(), "door", false},
    };
    for (const Case& c : cases) EXPECT_EQ(level.captured(c.value, c.qualify), c.name) << c.what;
}

// The limit is tested from both sides: 64 lists around a reference are copied, and one more makes
// the whole copy fail with BadSave.
TEST(SnapshotCopy, ValuesNestAtMostSixtyFourDeep)
{
    Level level;
    std::pmr::monotonic_buffer_resource arena;
    for (const uint32_t depth : {64u, 65u}) {
        Value value = level.door->asValue();
        // Each round wraps the value so far in a new one-item list, so the door reference ends up
        // inside exactly depth lists. Every list needs its own array, because the next round still
        // refers to the one before.
        for (uint32_t i = 0; i < depth; ++i) {
            Value* const item = *arena::allocateArray<Value>(arena, 1);
            *item = value;
            value = Value::ofList(item, 1);
        }
        const Result<Value> copy = snapshot::copyValue(arena, value, {"A", &level.world, true});
        if (depth == 64) {
            ASSERT_TRUE(copy.ok());
            // Unwraps list by list down to the reference. Its qualified name shows that the
            // conversion reached the innermost value and not just the outer lists.
            Value inner = *copy;
            while (inner.isList()) inner = inner.asList()[0];
            EXPECT_EQ(inner.asObject()->name, "A::door");
        } else {
            EXPECT_EQ(copy.error(), Error::BadSave);
        }
    }
}

TEST(SnapshotCapture, ALevelLeavesOutAmbientObjectsEmptyComponentsAndDeafSubscriptions)
{
    Level level;
    // The method is registered under the id of "unlock" but carries the name "Unlock". The saved
    // subscription must show the second spelling, so the capture has to take the text from the
    // class method and not from the id.
    ClassMethod* const method = *arena::allocateArray<ClassMethod>(level.world.runtime.worldArena(), 1);
    *method = ClassMethod{};
    method->name = "Unlock";
    const names::NameId unlock = *names::intern("unlock");
    ASSERT_TRUE(level.lock->cls->methods.insert(level.world.runtime.worldArena(), unlock, method).ok());
    // The name is interned so that the subscription has a valid id; what it lacks is a method of
    // that name in the lock's class.
    const names::NameId missing = *names::intern("nosuchmethod");
    // Only the first of the three can be heard again. The second names a method that the lock's
    // class lacks, and the third names "unlock" on "heals", whose separate class never received
    // it.
    for (const Subscription& sub : {Subscription{"OnUse", level.lock, unlock}, Subscription{"OnUse", level.lock, missing},
                                    Subscription{"OnHit", level.heals, unlock}})
        ASSERT_TRUE(level.world.runtime.subscriptions.push(level.world.runtime.worldArena(), sub).ok());
    level.world.walk.areaChanges.push_back(AreaWalkChange{"bridge", 1, 0});
    // The numbers differ from each other (5 and 3), so two fields swapped during the capture would
    // show up. The hero gets only an idle and the sword only an animation, which lets the test see
    // that neither text ends up in the other's field.
    level.hero->host->levelPoints = 5;
    level.hero->host->actorState = 3;
    level.hero->host->spareFlag = 1;
    level.hero->host->actor.forcedIdle = "stand";
    level.carried->host->actor.animationName = "glint";
    level.carried->host->actor.animationLooping = 1;
    ASSERT_TRUE(level.hero->host->weaponSkills.push(level.world.runtime.worldArena(), WeaponSkill{201, 2, 7}).ok());

    LevelSnapshot snapshot = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    ASSERT_TRUE(snapshot::captureLevel(snapshot, level.world).ok());
    ASSERT_EQ(snapshot.levels.size(), 1u);
    const LevelRecord& record = snapshot.levels[0];
    EXPECT_EQ(record.name, "A");
    std::vector<std::string> names;
    for (const ObjectRecord& object : record.objects) names.emplace_back(object.name);
    // The list follows the order in which Level makes its objects, with "wind" left out. The lock
    // and "heals" are absent too, because components are recorded inside their owner and not as
    // objects of the level. The indexes used below depend on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Bran", "door", "chest", "sword", "arrows", "coin"}));

    const ObjectRecord& hero = record.objects[0];
    EXPECT_TRUE(hero.heroFlag);
    EXPECT_TRUE(hero.spareFlag);
    EXPECT_EQ(hero.state, 3);
    EXPECT_EQ(hero.levelPoints, 5);
    EXPECT_EQ(hero.idle, "stand");
    EXPECT_TRUE(hero.anim.empty());
    EXPECT_TRUE(hero.components.empty());  // "heals" holds no variables
    ASSERT_EQ(hero.skills.size(), 1u);
    // The skill was pushed as {201, 2, 7}, and its last number is the one expected as practice.
    EXPECT_EQ(hero.skills[0].practice, 7);
    const ObjectRecord& door = record.objects[2];
    EXPECT_EQ(door.className, "door");
    // The size is asserted before the element is read, so a missing component stops the test
    // instead of reading past the end.
    ASSERT_EQ(door.components.size(), 1u);
    EXPECT_EQ(door.components[0].variables[0].name, "code");
    const ObjectRecord& sword = record.objects[4];
    EXPECT_EQ(sword.kind, kRecordKindWeapon);
    EXPECT_EQ(sword.anim, "glint");
    EXPECT_TRUE(sword.animFlag);
    ASSERT_EQ(sword.variables.size(), 2u);
    // Variables keep the order in which the Level constructor set them: "owner" first, then
    // "place".
    EXPECT_EQ(sword.variables[0].name, "owner");

    // A method the subscriber's class chain lacks is not saved.
    ASSERT_EQ(record.subscriptions.size(), 1u);
    // Subscribers are stored without the level, as "door#lock", unlike references inside values,
    // which would read "A::door#lock". The record they belong to already names the level.
    EXPECT_EQ(record.subscriptions[0].subscriber, "door#lock");
    EXPECT_EQ(record.subscriptions[0].event, "OnUse");
    EXPECT_EQ(record.subscriptions[0].method, "Unlock");
    ASSERT_EQ(record.walkOverrides.size(), 1u);
    EXPECT_EQ(record.walkOverrides[0].areaName, "bridge");
}

// Records built by hand for the copies and the carrying rule.
struct Records {
    LevelSnapshot snapshot = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();

    // Copies the bytes into the snapshot's own memory, so the texts live exactly as long as the
    // snapshot. The clone test relies on this when it drops the source.
    std::string_view text(std::string_view bytes) { return *arena::copyText(snapshot.memory(), bytes); }

    // Returns a reference into the snapshot's list. The tests finish filling one level before they
    // add the next, so none of them depends on the reference surviving a later append; keep to
    // that order when adding cases.
    LevelRecord& level(std::string_view name)
    {
        EXPECT_TRUE(snapshot::append(snapshot.memory(), snapshot.levels, LevelRecord{text(name), {}, {}, {}}).ok());
        return snapshot.levels.back();
    }

    ObjectRecord& object(LevelRecord& level, std::string_view name, uint8_t kind, bool hero = false)
    {
        ObjectRecord made;
        made.name = text(name);
        made.className = text(name);
        made.kind = kind;
        made.heroFlag = hero;
        EXPECT_TRUE(snapshot::append(snapshot.memory(), level.objects, made).ok());
        return level.objects.back();
    }

    // The variable names are written "Owner" and "PLACE" on purpose, in other cases than the live
    // objects use, so the carrying tests pass only if both are looked up without regard to case.
    // The place is a Value so that a test can give an int or a float.
    ObjectRecord& item(LevelRecord& level, std::string_view name, std::string_view owner, Value place)
    {
        ObjectRecord& made = object(level, name, kRecordKindItem);
        EXPECT_TRUE(snapshot::append(snapshot.memory(), made.variables,
                                     VarEntry{text("Owner"), Value::ofString(text(owner))}).ok());
        EXPECT_TRUE(snapshot::append(snapshot.memory(), made.variables, VarEntry{text("PLACE"), place}).ok());
        return made;
    }

    // The level must exist, because the result of findLevel is dereferenced directly. Names are
    // copied out, so the list stays valid when the snapshot changes.
    std::vector<std::string> namesOf(std::string_view levelName) const
    {
        std::vector<std::string> names;
        for (const ObjectRecord& object : snapshot.findLevel(levelName)->objects) names.emplace_back(object.name);
        return names;
    }
};

// Only sword, axe and twice pass. "anna" matches the hero Anna, and place 2.7 counts as held while
// 0 and 0.5 do not. "gone" is deleted, the chest is no hero, and the mace has no owner. "TWICE"
// repeats a name already taken, and "HERE" already lies in L02. The deleted record in L03 keeps
// "also deleted" out although L01 holds it, and the sword of L03 does not arrive a second time.
TEST(SnapshotCarry, HeroesItemsComeIntoTheCurrentLevelOnce)
{
    Records r;
    r.snapshot.current = r.text("L02");
    LevelRecord& first = r.level("L01");
    r.item(first, "sword", "anna", Value::ofInt(3));
    r.item(first, "axe", "Anna", Value::ofFloat(2.7f));
    r.item(first, "dropped", "Anna", Value::ofInt(0));
    r.item(first, "gone", "Anna", Value::ofInt(1)).deleted = true;
    r.item(first, "chested", "chest", Value::ofInt(1));
    r.item(first, "twice", "Anna", Value::ofInt(1));
    r.item(first, "shown", "Anna", Value::ofFloat(0.5f));
    r.item(first, "TWICE", "Anna", Value::ofInt(1));
    r.item(first, "here", "Anna", Value::ofInt(1));
    r.item(first, "also deleted", "Anna", Value::ofInt(1));
    r.object(first, "mace", kRecordKindWeapon);  // no owner at all
    LevelRecord& current = r.level("L02");
    r.object(current, "Anna", 5, true);
    r.object(current, "chest", 5);
    r.object(current, "HERE", kRecordKindItem);
    LevelRecord& third = r.level("L03");
    r.item(third, "also deleted", "Anna", Value::ofInt(1)).deleted = true;
    r.item(third, "sword", "Anna", Value::ofInt(1));

    ASSERT_TRUE(snapshot::carryItems(r.snapshot).ok());
    // Carried items are appended behind the level's own objects, in the order in which they were
    // met.
    EXPECT_EQ(r.namesOf("L02"), (std::vector<std::string>{"Anna", "chest", "HERE", "sword", "axe", "twice"}));
    // The levels the items came from keep their records.
    EXPECT_EQ(r.namesOf("L01").size(), 11u);
}

// An item found in several levels must be held in each, judged by the first object of that name
// there. The shield stays out because L03 begins with one at place 0, and the held one after it
// does not help. The helm is held first in both L01 and L03, so it comes over once, and the
// chest's later "Helm" is ignored.
TEST(SnapshotCarry, OnlyEachLevelsFirstObjectOfANameDecides)
{
    Records r;
    r.snapshot.current = r.text("L02");
    LevelRecord& first = r.level("L01");
    r.item(first, "shield", "Anna", Value::ofInt(1));
    r.item(first, "helm", "Anna", Value::ofInt(1));
    LevelRecord& current = r.level("L02");
    r.object(current, "Anna", 5, true);
    LevelRecord& third = r.level("L03");
    r.item(third, "SHIELD", "Anna", Value::ofInt(0));  // the first shield here is not held
    r.item(third, "shield", "Anna", Value::ofInt(1));
    r.item(third, "helm", "anna", Value::ofInt(2));
    r.item(third, "Helm", "chest", Value::ofInt(1));   // a later helm here does not count
    ASSERT_TRUE(snapshot::carryItems(r.snapshot).ok());
    EXPECT_EQ(r.namesOf("L02"), (std::vector<std::string>{"Anna", "helm"}));
}

// The snapshot names L09 as current but has no record of it. Held item and hero are both present,
// so the missing level is the only reason for nothing to be carried, and it counts as success
// rather than an error.
TEST(SnapshotCarry, NoCurrentLevelChangesNothing)
{
    Records r;
    r.snapshot.current = r.text("L09");
    r.item(r.level("L01"), "sword", "Anna", Value::ofInt(3));
    r.object(r.level("L02"), "Anna", 5, true);
    ASSERT_TRUE(snapshot::carryItems(r.snapshot).ok());
    EXPECT_EQ(r.namesOf("L02"), (std::vector<std::string>{"Anna"}));
}

// Every text and value of a snapshot, flattened for comparison.
std::string fingerprint(const LevelSnapshot& snapshot)
{
    std::string out = std::string(snapshot.current) + "|" + std::string(snapshot.hero) + "|" + std::string(snapshot.name);
    for (const uint16_t cell : snapshot.immunity) out += "," + std::to_string(cell);
    // A std::function is used because the lambda calls itself for the items of lists and the keys
    // and values of records.
    std::function<void(const Value&)> value = [&](const Value& v) {
        // The tag goes in front and the value between angle brackets, so equal payload bits of
        // different types, or the same items nested differently, give different texts.
        out += "<" + std::to_string(static_cast<int>(v.tag)) + ":";
        if (v.isString()) out += v.asString();
        if (v.isObject()) out += v.asObject()->name;
        if (v.isInt() || v.isFloat() || v.isBool()) out += std::to_string(v.payload.scalar.low);
        if (v.isList())
            for (const Value& item : v.asList()) value(item);
        if (v.isRecord())
            for (uint64_t i = 0; i < v.asRecord()->keyCount; ++i) {
                value(v.asRecord()->keys[i]);
                value(v.asRecord()->values[i]);
            }
        out += ">";
    };
    for (const LevelRecord& level : snapshot.levels) {
        out += "\nworld " + std::string(level.name);
        for (const ObjectRecord& object : level.objects) {
            out += "\nobj " + std::string(object.name) + " " + std::string(object.className) + " " +
                   std::string(object.idle) + " " + std::string(object.anim) + " " + std::to_string(object.kind) +
                   (object.heroFlag ? "h" : "") + (object.deleted ? "d" : "") + std::to_string(object.levelPoints);
            for (const VarEntry& entry : object.variables) {
                out += " " + std::string(entry.name) + "=";
                value(entry.value);
            }
            for (const ComponentRecord& component : object.components) {
                out += " comp " + std::string(component.name);
                for (const VarEntry& entry : component.variables) value(entry.value);
            }
            for (const SkillEntry& skill : object.skills) out += " skill" + std::to_string(skill.classicId);
        }
        for (const AreaWalkOverride& walk : level.walkOverrides) out += " walk " + std::string(walk.areaName);
        for (const SubscriptionRecord& sub : level.subscriptions)
            out += " sub " + std::string(sub.subscriber) + std::string(sub.event) + std::string(sub.method);
    }
    return out;
}

// The source is filled so that the clone must follow every kind of link: level, object, component,
// variable, list, then a reference cell and a text. The sword is held by Anna and lies outside the
// current level, so cloning must also carry it, with its animation, skill and component, into L02.
TEST(SnapshotClone, OwnsEveryByteCarriesItemsAndFreesAllWhenMemoryRunsOut)
{
    Records r;
    r.snapshot.current = r.text("L02");
    r.snapshot.hero = r.text("Anna");
    r.snapshot.name = r.text("before the gate");
    r.snapshot.immunity[3] = 9;
    LevelRecord& first = r.level("L01");
    ObjectRecord& sword = r.item(first, "sword", "Anna", Value::ofInt(3));
    sword.anim = r.text("glint");
    ASSERT_TRUE(snapshot::append(r.snapshot.memory(), sword.skills, SkillEntry{1, 2, 3}).ok());
    ComponentRecord component{r.text("edge"), {}};
    // The reference is held by name, with the level already in the text and no live object behind
    // it. The cell itself lies in the source's memory, so the clone needs a cell of its own.
    ObjectCell* const cell = *arena::allocateArray<ObjectCell>(r.snapshot.memory(), 1);
    *cell = ObjectCell{r.text("L01::door"), {}, nullptr};
    Value* const items = *arena::allocateArray<Value>(r.snapshot.memory(), 2);
    items[0] = Value::ofObject(cell);
    items[1] = Value::ofString(r.text("sharp"));
    ASSERT_TRUE(snapshot::append(r.snapshot.memory(), component.variables,
                                 VarEntry{r.text("marks"), Value::ofList(items, 2)}).ok());
    ASSERT_TRUE(snapshot::append(r.snapshot.memory(), sword.components, component).ok());
    LevelRecord& current = r.level("L02");
    r.object(current, "Anna", 5, true);
    ASSERT_TRUE(snapshot::append(r.snapshot.memory(), current.walkOverrides, AreaWalkOverride{r.text("gate"), 0, true}).ok());
    ASSERT_TRUE(snapshot::append(r.snapshot.memory(), current.subscriptions,
                                 SubscriptionRecord{r.text("Anna#edge"), r.text("OnHit"), r.text("cut")}).ok());
    const std::string before = fingerprint(r.snapshot);

    fixtures::CountingResource memory;
    Result<LevelSnapshot> copy = snapshot::clone(r.snapshot, memory);
    ASSERT_TRUE(copy.ok());
    // The count is taken as soon as the clone is made and later bounds the loop that refuses one
    // allocation after another.
    const size_t allocations = memory.allocations;
    EXPECT_EQ(fingerprint(r.snapshot), before);  // carrying touched only the copy
    // The snapshot is moved out of the result, so that cloned is the one owner and emptying it
    // below can bring the outstanding count to zero.
    LevelSnapshot cloned = std::move(copy).value();
    EXPECT_EQ(r.namesOf("L02"), (std::vector<std::string>{"Anna"}));
    // Anna and the carried sword; the source's L02 still has Anna alone.
    EXPECT_EQ(cloned.findLevel("L02")->objects.size(), 2u);
    // Dropping the source leaves the clone whole: it borrows nothing.
    const std::string clonedPrint = fingerprint(cloned);
    // Replacing the source gives up its memory. A text or cell that the clone still shared with it
    // would now be gone.
    r.snapshot = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    EXPECT_EQ(fingerprint(cloned), clonedPrint);
    EXPECT_NE(clonedPrint.find("L01::door"), std::string::npos);
    cloned = LevelSnapshot{};
    EXPECT_EQ(memory.outstanding, 0u);

    // Refused at each allocation in turn: nothing is kept.
    Records again;
    again.snapshot.current = again.text("L02");
    again.item(again.level("L01"), "sword", "Anna", Value::ofInt(3));
    again.object(again.level("L02"), "Anna", 5, true);
    const std::string source = fingerprint(again.snapshot);
    // The bound comes from the fuller snapshot above, so it can exceed what this smaller one
    // needs. With such a number no allocation is refused, the clone succeeds, and the round is
    // skipped.
    for (size_t failAt = 1; failAt <= allocations; ++failAt) {
        fixtures::CountingResource refusing;
        refusing.failAt = failAt;
        const Result<LevelSnapshot> failed = snapshot::clone(again.snapshot, refusing);
        if (failed.ok()) continue;
        EXPECT_EQ(failed.error(), Error::OutOfMemory);
        // Checked while the failed result is still alive, so the clone must have given back its
        // partial work before returning the error.
        EXPECT_EQ(refusing.outstanding, 0u) << "refused at " << failAt;
        EXPECT_EQ(fingerprint(again.snapshot), source);
    }
}

} // namespace
} // namespace qm
