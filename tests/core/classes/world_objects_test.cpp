// Objects of a level: made from a class and a host template or from a
// classic class file, found by name, given their class's variables and the
// host trait of their kind.
#include "core/world_harness.h"

#include "core/objects/object_vars.h"
#include "platform/log.h"
#include "script/traits/traits.h"

#include "fixtures/refusing_resource.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <new>
#include <string>

namespace qm {
namespace {

using testing::Declared;
using testing::WorldHarness;

// Creates objects from a class and a ClassRecord, or from a class file path, and checks what the
// world then holds. The harness supplies a world, declared classes and a table of class files, so
// the tests need no files on disk. They follow an object from its copied host and its registration
// in the runtime, through name lookup and initial variables, to the trait chosen for its host.
// Failures are covered as well: running out of memory comes back as an error, while a class file
// that does not parse gives a warning and no object.
TEST(WorldObjects, CreateObjectCopiesTheTemplateAndRegisters)
{
    WorldHarness harness;
    ClassRecord record;
    record.initForExtension(".itm");
    record.heroFlags = 7;
    Class* cls = harness.makeClass("coin", {{"count", TypeKind::Int}});
    Object* coin = *world::createObject(harness.world, "Coin", cls, record);
    ASSERT_NE(coin->host, nullptr);
    EXPECT_EQ(coin->host->kind, HostKind::Item);
    EXPECT_EQ(coin->host->heroFlags, 7);
    // The host must be a copy, because the record is a local of the caller and may be reused or go
    // away. The casts to void pointers allow two different types to be compared by address.
    EXPECT_NE(static_cast<const void*>(coin->host), static_cast<const void*>(&record));
    EXPECT_EQ(coin->name, "Coin");
    EXPECT_EQ(coin->cls, cls);
    EXPECT_EQ(coin->enabled, 1);
    EXPECT_EQ(coin->roleBits, 0);
    EXPECT_EQ(coin->hostTrait, traits::findTrait("Item"));
    EXPECT_NE(coin->varById(*names::intern("count")), nullptr);
    ASSERT_EQ(harness.world.runtime.objects.size(), 1u);
    EXPECT_EQ(harness.world.runtime.objects[0], coin);
}

TEST(WorldObjects, OutOfMemoryLeavesNoObjectBehind)
{
    // Declared before the world, which takes its memory from this resource and so must be
    // destroyed first. It serves as both of the world's memory arguments, so one flag makes both
    // refuse.
    fixtures::RefusingResource memory;
    rules::RulesState rules;
    World world(rules, memory, memory);
    ClassRecord record;
    record.initForExtension(".act");
    Class* cls = *world.runtime.makeClass("walker", nullptr);
    // This first object is made while memory is still granted, so the pool already owns a block
    // when refusal begins.
    ASSERT_TRUE(world::createObject(world, "first", cls, record));
    memory.refuse = true;
    // The host comes from the pool's first block; the long name needs new arena memory.
    const std::string longName(1 << 20, 'w');
    const Result<Object*> made = world::createObject(world, longName, cls, record);
    // Memory is granted again before the checks, as the object made further down needs it.
    memory.refuse = false;
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), Error::OutOfMemory);
    // The failed object must not stay registered: the count is still the one object from before,
    // and its name finds nothing.
    EXPECT_EQ(world.runtime.objects.size(), 1u);
    EXPECT_EQ(world.runtime.findObject(longName), nullptr);
    // The pool took its host back: the next object gets it.
    Object* next = *world::createObject(world, "next", cls, record);
    EXPECT_EQ(world.runtime.objects.size(), 2u);
    EXPECT_EQ(next->host->kind, HostKind::Actor);
}

TEST(WorldObjects, OutOfMemoryWhileBuildingAClassPassesUp)
{
    WorldHarness harness;
    // A null class stands for a build that runs out of memory, as the expected error shows. A file
    // that fails to parse is handled differently, with a warning and a successful null result.
    harness.classFiles["data/huge.ftr"] = nullptr;
    log::Capture capture;
    const Result<Object*> made = world::createObjectFromFile(harness.world, "data/huge.ftr");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), Error::OutOfMemory);
    // Nothing is logged, since the error itself reaches the caller.
    EXPECT_EQ(capture.text(), "");
}

TEST(WorldObjects, TheFirstOfEqualNamesKeepsTheName)
{
    WorldHarness harness;
    Object* first = harness.make("Guard", HostKind::Actor);
    Object* second = harness.make("GUARD", HostKind::Actor);
    // Names of 300 characters check that lookup ignores case over the whole length and not just
    // for short names.
    const std::string longName(300, 'n');
    std::string longUpper(300, 'N');
    Object* longFirst = harness.make(longName, HostKind::Item);
    Object* longSecond = harness.make(longUpper, HostKind::Item);
    struct Row {
        std::string_view name;
        Object* expected;
    };
    // A name must match in full: guards is one letter too long, and the long name without its
    // first letter is one too short. The empty name finds nothing.
    const Row rows[] = {
        {"Guard", first}, {"GUARD", first}, {"guard", first}, {"gUaRd", first}, {"guards", nullptr}, {"", nullptr},
        {longName, longFirst}, {longUpper, longFirst}, {std::string_view(longName).substr(1), nullptr},
    };
    for (const Row& row : rows) EXPECT_EQ(harness.world.runtime.findObject(row.name), row.expected) << row.name;
    EXPECT_NE(second, first);
    EXPECT_NE(longSecond, longFirst);
    // Objects with a name already taken are still registered, so there are four, although lookup
    // reaches only two of them.
    EXPECT_EQ(harness.world.runtime.objects.size(), 4u);
}

TEST(WorldObjects, InitialValuesFollowTheDeclaredKind)
{
    WorldHarness harness;
    Class* cls = harness.makeClass("all", {{"I", TypeKind::Int},
                                           {"f", TypeKind::Float},
                                           {"s", TypeKind::String},
                                           {"o", TypeKind::Object},
                                           {"b", TypeKind::Bool},
                                           {"a", TypeKind::Other}});
    Object* object = harness.make("all1", HostKind::Other, cls);
    struct Row {
        std::string_view name;
        ValueTag tag;
        TypeKind kind;
    };
    constexpr Row rows[] = {
        {"i", ValueTag::Int, TypeKind::Int},       {"f", ValueTag::Float, TypeKind::Float},
        {"s", ValueTag::String, TypeKind::String}, {"o", ValueTag::String, TypeKind::Object},
        {"b", ValueTag::Bool, TypeKind::Bool},     {"a", ValueTag::Nil, TypeKind::Other},
    };
    for (const Row& row : rows) {
        const VarSlot* slot = object->varById(*names::intern(row.name));
        ASSERT_NE(slot, nullptr) << row.name;
        EXPECT_EQ(slot->value.tag, row.tag) << row.name;
        EXPECT_EQ(slot->kind, row.kind) << row.name;
        // Each of these starting values reads as 0 when taken as an integer, including the empty
        // string and nil.
        EXPECT_EQ(slot->value.toInt(), 0) << row.name;
        if (slot->value.isString()) {
            EXPECT_TRUE(slot->value.asString().empty()) << row.name;
        }
    }
    // Insertion order is declaration order.
    const auto entries = object->variables.entries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].id, *names::intern("i"));
    EXPECT_EQ(entries[5].id, *names::intern("a"));
}

TEST(WorldObjects, TheFirstDeclarationOfANameWins)
{
    WorldHarness harness;
    // The table is static and therefore shared by every harness. It is filled before the class is
    // made and cleared once the object exists, so that later tests do not see the mapping.
    WorldHarness::engineNames = {{"nameID", "classic_id"}};
    // "hp" twice, and a classic name that stands for an engine name declared before.
    Class* cls = harness.makeClass("twice", {{"hp", TypeKind::Int},
                                             {"HP", TypeKind::String},
                                             {"classic_id", TypeKind::Float},
                                             {"nameID", TypeKind::Int},
                                             {"x", TypeKind::Float}});
    Object* object = harness.make("twice1", HostKind::Other, cls);
    WorldHarness::engineNames.clear();
    // Five declarations leave three variables. HP falls together with hp, and nameID, mapped to
    // classic_id, falls together with the float declared before it.
    EXPECT_EQ(object->variables.entries().size(), 3u);
    EXPECT_EQ(objectVars::hp(*object)->kind, TypeKind::Int);
    EXPECT_EQ(objectVars::classicId(*object)->kind, TypeKind::Float);
    EXPECT_EQ(object->varById(*names::intern("nameid")), nullptr);
    // A later putVar changes neither value nor kind.
    ASSERT_TRUE(object->putVar(harness.world.runtime.worldArena(), "hp",
                               VarSlot{Value::ofString("9"), TypeKind::String}));
    // putVar reports success even though the variable exists and is left as it was, so its result
    // does not tell whether the value was stored.
    EXPECT_EQ(objectVars::hp(*object)->kind, TypeKind::Int);
    EXPECT_TRUE(objectVars::hp(*object)->value.isInt());
}

TEST(WorldObjects, ALongDeclaredNameIsLowerCasedWhole)
{
    WorldHarness harness;
    // The x after 200 capitals sits at the very end, so a name cut short on the way would not be
    // found.
    const std::string name = std::string(200, 'V') + "x";
    Class* cls = harness.makeClass("wide", {{name, TypeKind::Int}});
    Object* object = harness.make("wide1", HostKind::Other, cls);
    EXPECT_NE(object->varById(*names::intern(std::string(200, 'v') + "x")), nullptr);
}

TEST(WorldObjects, TheHostKindPicksTheHostTrait)
{
    struct Row {
        std::string_view className;
        HostKind kind;
        uint8_t obstacle;
        bool walkRange;
        std::string_view word;
    };
    // A level is a battle by its class name. For actors the obstacle value comes first: 1 and 3
    // give an obstacle, even with walk_range declared, while 2 does not. Without an obstacle,
    // walk_range makes the actor a fighter. Ambient and Other share the word object.
    constexpr Row rows[] = {
        {"lev", HostKind::Level, 0, false, "level"},
        {"data/combatlevel.lev", HostKind::Level, 0, false, "battle"},
        {"anim", HostKind::Anim, 0, false, "anim"},
        {"aanim", HostKind::ActiveAnim, 0, false, "active_anim"},
        {"area", HostKind::Area, 0, false, "area"},
        {"item", HostKind::Item, 0, false, "item"},
        {"actor", HostKind::Actor, 0, false, "actor"},
        {"fighter", HostKind::Actor, 0, true, "fighter"},
        {"rock", HostKind::Actor, 1, true, "obstacle"},
        {"rock2", HostKind::Actor, 3, false, "obstacle"},
        {"notrock", HostKind::Actor, 2, false, "actor"},
        {"sword", HostKind::Weapon, 0, false, "weapon"},
        {"wind", HostKind::Ambient, 0, false, "object"},
        {"thing", HostKind::Other, 0, false, "object"},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        Class* cls = row.walkRange ? harness.makeClass(row.className, {{"walk_range", TypeKind::Int}})
                                   : harness.makeClass(row.className);
        // The callback edits the record before the object is made from it, so the obstacle value
        // arrives with the copied host.
        Object* object = harness.make("o", row.kind, cls, [&](ClassRecord& record) { record.obstacle = row.obstacle; });
        EXPECT_EQ(world::hostKindName(*object), row.word) << row.className;
        EXPECT_EQ(object->hostTrait, traits::findHostKind(row.word)) << row.className;
    }
}

TEST(WorldObjects, ObjectsFromClassFiles)
{
    struct Row {
        std::string_view path;
        bool buildable;
        std::string_view name;  // empty: no object
        HostKind kind;
        std::string_view warning;
        bool level;
    };
    // The name is the path without its extension, keeping the folders and a leading slash but
    // dropping a trailing one. The extension is matched without regard to case, and a dot in a
    // folder name does not count as one. An unknown or missing extension gives no object and no
    // warning.
    const Row rows[] = {
        {"data/heroes/bob.hro", true, "data/heroes/bob", HostKind::Actor, "", false},
        {"/maps/town.LEV/", true, "/maps/town", HostKind::Level, "", true},
        {"chest.itm", true, "chest", HostKind::Item, "", false},
        {"notes.txt", true, "", HostKind::Other, "", false},
        {"folder.ftr/noext", true, "", HostKind::Other, "", false},
        {"", true, "", HostKind::Other, "", false},
        {"data/cw_broken.ftr", false, "", HostKind::Other,
         "warning: data/cw_broken.ftr: cw_broken.ftr:3: unexpected token (ParseError)", false},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        Class* cls = harness.makeClass("classic");
        // A path left out of the table makes the harness report a parse error, which produces the
        // warning in the last row.
        if (row.buildable) harness.classFiles[std::string(row.path)] = cls;
        log::Capture capture;
        const Result<Object*> made = world::createObjectFromFile(harness.world, row.path);
        // The call succeeds even when no object is made; the null pointer inside the result tells
        // the cases apart.
        ASSERT_TRUE(made) << row.path;
        if (row.name.empty()) {
            EXPECT_EQ(*made, nullptr) << row.path;
            EXPECT_EQ(capture.text(), row.warning.empty() ? "" : std::string(row.warning) + "\n") << row.path;
            EXPECT_TRUE(harness.world.runtime.objects.empty()) << row.path;
            continue;
        }
        ASSERT_NE(*made, nullptr) << row.path;
        Object& object = **made;
        EXPECT_EQ(object.name, row.name) << row.path;
        EXPECT_EQ(object.cls, cls) << row.path;
        EXPECT_EQ(object.host->kind, row.kind) << row.path;
        EXPECT_EQ(object.host->fromClassFile, 1) << row.path;
        EXPECT_EQ(object.host->drawn, 1) << row.path;
        // Only the level file sets the current level; for the other rows the object must not be
        // it.
        EXPECT_EQ(harness.world.currentLevel == &object, row.level) << row.path;
        EXPECT_EQ(capture.text(), "") << row.path;
    }
}

} // namespace
} // namespace qm
