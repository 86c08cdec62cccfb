// Saved variables laid back onto objects, and saved references made objects
// again: local objects by name, components after '#', and the one far
// placeholder of each reference into another level.
#include "core/world_harness.h"

#include "core/objects/saved_values.h"
#include "script/values/arena.h"
#include "script/values/text_writer.h"

#include "fixtures/refusing_resource.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::WorldHarness;

// A level "hall" with a door and a hero carrying the component Heals.
class SavedLevelRig {
public:
    // Only door and hero are made through the harness and so are objects of the level. Heals is
    // made directly in the arena and attached to the hero, so it can be reached only through its
    // owner.
    SavedLevelRig()
    {
        door = harness.make("door", HostKind::Anim);
        hero = harness.make("hero", HostKind::Actor,
                            harness.makeClass("hero", {{"hp", TypeKind::Int},
                                                       {"speed", TypeKind::Float},
                                                       {"label", TypeKind::String},
                                                       {"friend", TypeKind::Other},
                                                       {"stash", TypeKind::Other}}));
        heals = *Object::make(arena(), "Heals", harness.makeClass("heals"));
        (void)hero->attach(arena(), *heals);
    }

    std::pmr::memory_resource& arena() { return harness.world.runtime.worldArena(); }
    Runtime& runtime() { return harness.world.runtime; }

    // Gives a reference that still has to be resolved: it carries the saved text but no object
    // yet.
    Value reference(std::string_view text) { return *world::savedReference(arena(), text); }

    // A failure is reported here and turned into nil so that the test goes on. Since nil is also
    // the proper result for an unknown name, tests that expect an error call the world function
    // themselves.
    Value resolve(const Value& value, std::string_view level = "hall")
    {
        const Result<Value> resolved = world::resolveSavedValue(runtime(), arena(), value, level);
        EXPECT_TRUE(resolved.ok()) << errorName(resolved.error());
        return resolved.valueOr(Value::nil());
    }

    static std::string printed(const Value& value)
    {
        std::string out;
        StringWriter writer(out);
        (void)value.format(writer);
        return out;
    }

    WorldHarness harness;
    // These three point into the world held by the harness and are valid only as long as the rig.
    Object* door = nullptr;
    Object* hero = nullptr;
    Object* heals = nullptr;
};

// A reference that finds nothing is not an error: it resolves to nil, and the loading goes on.
TEST(SavedValues, ReferencesFindLocalObjectsAndComponents)
{
    SavedLevelRig level;
    struct Case {
        std::string_view text;
        std::string_view level;
        // A pointer to a member, so that the table can name an object of the rig without holding
        // its address.
        Object* SavedLevelRig::*expected;  // none: nil
    };
    // The level before the double colon decides first whether the search is local. The rest is an
    // object name in any case, or an owner and a component parted by '#'. An empty component name,
    // as in hero#, finds nothing.
    const Case cases[] = {
        {"hall::door", "hall", &SavedLevelRig::door},
        {"hall::door", "HALL", &SavedLevelRig::door},  // the level compared ignoring case
        {"door", "cellar", &SavedLevelRig::door},      // no "::": always local
        {"DOOR", "hall", &SavedLevelRig::door},
        {"hero#Heals", "hall", &SavedLevelRig::heals},
        {"HERO#Heals", "hall", &SavedLevelRig::heals},  // the owner by name, ignoring case
        {"hero#heals", "hall", nullptr},             // the component's name exactly
        {"hall::hero#Heals", "hall", &SavedLevelRig::heals},
        {"nobody", "hall", nullptr},
        {"nobody#Heals", "hall", nullptr},
        {"hero#", "hall", nullptr},
        {"", "hall", nullptr},
    };
    for (const Case& c : cases) {
        const Value resolved = level.resolve(level.reference(c.text), c.level);
        const Object* expected = c.expected ? level.*(c.expected) : nullptr;
        // The nil cases end here, because the checks below read the object behind the value.
        if (!expected) {
            EXPECT_TRUE(resolved.isNil()) << c.text << " gave " << SavedLevelRig::printed(resolved);
            continue;
        }
        ASSERT_TRUE(resolved.isObject()) << c.text;
        EXPECT_EQ(Object::fromValue(resolved), expected) << c.text;
        // The value carries the object's own spelling, so a reference to DOOR comes back as door.
        EXPECT_EQ(resolved.asObject()->name, expected->name) << c.text;
    }
}

// The rig has a door of its own, but the level passed in is cellar, so hall::door is a reference
// into another level and must not find it.
TEST(SavedValues, ReferencesIntoAnotherLevelShareOnePlaceholder)
{
    SavedLevelRig level;
    const Value first = level.resolve(level.reference("hall::door"), "cellar");
    const Value again = level.resolve(level.reference("Hall::DOOR"), "cellar");
    const Value other = level.resolve(level.reference("hall::gate"), "cellar");
    // A reference can also come with its level and name already apart and no object. It has to
    // lead to the same placeholder as the text hall::door.
    ObjectCell qualified{"door", "hall", nullptr};
    const Value byQualifier = level.resolve(Value::ofObject(&qualified), "cellar");

    const Object* placeholder = Object::fromValue(first);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_NE(placeholder, level.door);
    EXPECT_EQ(Object::fromValue(again), placeholder);
    EXPECT_EQ(Object::fromValue(byQualifier), placeholder);
    EXPECT_NE(Object::fromValue(other), placeholder);
    // Printed with its level in front, unlike a local object, so the printed form still tells
    // which level it belongs to.
    EXPECT_EQ(SavedLevelRig::printed(first), "@hall::door");

    EXPECT_EQ(placeholder->name, "door");
    EXPECT_EQ(placeholder->reference.qualifier, "hall");
    ASSERT_NE(placeholder->cls, nullptr);
    EXPECT_EQ(placeholder->cls->name, "far");
    // All placeholders share one class, here far, instead of each getting its own.
    EXPECT_EQ(Object::fromValue(other)->cls, placeholder->cls);
    // With no host and enabled at 0, code that walks from a reference to its host must expect null
    // for an object of another level.
    EXPECT_EQ(placeholder->host, nullptr);
    EXPECT_EQ(placeholder->enabled, 0);
    // Placeholders are no objects of this level.
    EXPECT_EQ(level.runtime().findObject("door"), level.door);
    // Door and hero only. The four references above made two placeholders, one for hall::door and
    // one for hall::gate, and these are kept in a list of their own.
    EXPECT_EQ(level.runtime().objects.size(), 2u);
    EXPECT_EQ(level.runtime().farPlaceholders.size(), 2u);
}

TEST(SavedValues, ListsAndRecordsResolveEveryElement)
{
    SavedLevelRig level;
    std::pmr::memory_resource& arena = level.arena();
    // These arrays live on the stack and the list values only point to them, so the resolved copy
    // must not refer to them after the test.
    Value inner[] = {level.reference("hero#Heals"), Value::ofFloat(2.5f)};
    Value items[] = {level.reference("door"), Value::ofString("rope"), Value::ofList(inner, 2),
                     level.reference("cellar::rat")};
    Value keys[] = {Value::ofString("who")};
    Value values[] = {level.reference("hero")};
    RecordBody body{keys, 1, values, 1};
    // Mixes a list, a record, nil and a bool, so that both containers and plain values pass
    // through one call.
    Value outer[] = {Value::ofList(items, 4), Value::ofRecord(&body), Value::nil(), Value::ofBool(true)};

    const Value resolved = level.resolve(Value::ofList(outer, 4));
    // Every reference has become an object, at each depth. The component prints as @Heals without
    // its owner, and cellar::rat, being in another level, prints with its qualifier.
    EXPECT_EQ(SavedLevelRig::printed(resolved),
              "[[@door, \"rope\", [@Heals, 2.5], @cellar::rat], {\"who\": @hero}, nil, true]");
    // A new list, with its texts copied.
    ASSERT_TRUE(resolved.isList());
    // Equal printing would not show a copy, so the addresses of the list, the text and the record
    // are compared with the saved ones.
    EXPECT_NE(resolved.asList().data(), outer);
    const Value copiedRope = resolved.asList()[0].asList()[1];
    EXPECT_NE(copiedRope.asString().data(), items[1].asString().data());
    EXPECT_NE(resolved.asList()[1].asRecord(), &body);
    // The saved values are left as they were.
    EXPECT_EQ(Object::fromValue(items[0]), nullptr);
    (void)arena;
}

// A list `depth` lists deep around an int, each level its own element.
Value nested(std::vector<Value>& storage, uint32_t depth)
{
    // The storage gets its full size before any address is taken, because growing it later would
    // move the elements and break the links. Element 0 is the int, and each later element is a
    // list of the one before: depth 2 gives [[7]]. The returned value still points into the
    // storage, which must outlive it.
    storage.assign(depth + 1, Value::ofInt(7));
    for (uint32_t i = 1; i <= depth; ++i) storage[i] = Value::ofList(&storage[i - 1], 1);
    return storage[depth];
}

TEST(SavedValues, NestingStopsAtTheSaveFormatsDepth)
{
    SavedLevelRig level;
    struct Case {
        uint32_t depth;
        bool record;  // the innermost list inside a record
        Error expected;
    };
    // A depth of 64 is accepted and 65 is not. A record counts as one level like a list, so 63
    // lists inside a record make 64 and pass, and 64 inside a record make 65 and fail.
    const Case cases[] = {
        {64, false, Error::None},
        {65, false, Error::BadSave},
        {63, true, Error::None},
        {64, true, Error::BadSave},
        {1000, false, Error::BadSave},
    };
    // A record that holds itself ends too.
    RecordBody loop{nullptr, 0, nullptr, 0};
    // The value is made from the address of the record first, and the record is then pointed back
    // at the value. Following it would never end, so only the depth limit stops it.
    Value self = Value::ofRecord(&loop);
    loop.values = &self;
    loop.valueCount = 1;
    EXPECT_EQ(world::resolveSavedValue(level.runtime(), level.arena(), self, "hall").error(), Error::BadSave);
    for (const Case& c : cases) {
        // Declared inside the loop, next to the value that points into it, so both last until the
        // check is done.
        std::vector<Value> storage;
        Value inner = nested(storage, c.depth);
        // The nested value serves as key and as value of the same record.
        RecordBody body{&inner, 1, &inner, 1};
        const Value value = c.record ? Value::ofRecord(&body) : inner;
        const Result<Value> resolved = world::resolveSavedValue(level.runtime(), level.arena(), value, "hall");
        EXPECT_EQ(resolved.error(), c.expected) << c.depth << (c.record ? " in a record" : "");
    }
}

// Restoring replaces the value in a slot and keeps its declared kind, without converting the value
// to that kind. This differs from the engine's own writers, which convert an int or leave the slot
// alone.
TEST(SavedValues, RestoreVarsKeepsDeclaredKindsAndSavedTags)
{
    SavedLevelRig level;
    // Without this the name would be unknown altogether, and the row would not test the case of a
    // known name for which the hero has no slot.
    names::intern("mana").value();  // known, but not the hero's
    // An unknown, undeclared or overlong name is passed over without an error, and the entries
    // after it are still restored: stash comes last and must arrive. References among the values
    // are resolved against the level hall.
    const std::vector<SavedVariable> saved = {
        {"hp", Value::ofFloat(2.5f)},         // a float into an int-declared variable stays a float
        {"SPEED", Value::ofInt(3)},           // names ignore case; the int stays an int
        {"label", Value::ofString("brave")},
        {"friend", level.reference("hall::door")},
        {"mana", Value::ofInt(9)},            // not declared: ignored
        {"never_interned_saved_name", Value::ofInt(1)},
        {std::string(200, 'x'), Value::ofInt(1)},
        {"stash", level.reference("cellar::key")},
    };
    ASSERT_EQ(world::restoreVars(level.runtime(), "hall", *level.hero, saved).error(), Error::None);
    struct Expected {
        std::string_view name;
        TypeKind kind;
        std::string_view printed;
    };
    const Expected expected[] = {
        {"hp", TypeKind::Int, "2.5"},
        {"speed", TypeKind::Float, "3"},
        {"label", TypeKind::String, "\"brave\""},
        {"friend", TypeKind::Other, "@door"},
        {"stash", TypeKind::Other, "@cellar::key"},
    };
    for (const Expected& e : expected) {
        // The lookup is dereferenced without a check, which holds because every name in this table
        // was interned when the hero's class declared it.
        const VarSlot* slot = level.hero->varById(*names::find(e.name));
        ASSERT_NE(slot, nullptr) << e.name;
        EXPECT_EQ(slot->kind, e.kind) << e.name;
        EXPECT_EQ(SavedLevelRig::printed(slot->value), e.printed) << e.name;
    }
    // The kind of the slot is still Int, so code that reads hp must go by the tag of the value,
    // not by the declared kind.
    EXPECT_TRUE(level.hero->varById(*names::find("hp"))->value.isFloat());
    EXPECT_EQ(level.hero->varById(*names::find("mana")), nullptr);
    // The five declared variables and no more, so none of the ignored names was added.
    EXPECT_EQ(level.hero->variables.size(), 5u);
    // The saved text was copied into the World.
    const VarSlot* label = level.hero->varById(*names::find("label"));
    EXPECT_NE(label->value.asString().data(), saved[2].value.asString().data());
}

// Text and list each need memory for their copy, so each meets the refusal by itself, and the
// error must reach the caller unchanged.
TEST(SavedValues, OutOfMemoryPassesUp)
{
    SavedLevelRig level;
    // Passed in place of the world's arena, so building the rig is not affected and only the
    // copying fails.
    fixtures::RefusingResource memory;
    memory.refuse = true;
    Value items[] = {Value::ofInt(1)};
    const Value cases[] = {Value::ofString("text"), Value::ofList(items, 1)};
    for (const Value& value : cases) {
        const Result<Value> resolved = world::resolveSavedValue(level.runtime(), memory, value, "hall");
        EXPECT_EQ(resolved.error(), Error::OutOfMemory) << SavedLevelRig::printed(value);
    }
}

} // namespace
} // namespace qm
