// Objects and classes of the runtime: variables in insertion order with their
// first declaration kept, lookups by name, and method lookup up the class chain.
#include "script/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Checks the variable map of objects, the runtime's lookup of objects by name and the method
// tables of classes. Every test builds its own Runtime and takes its objects from that runtime's
// world arena. Variables and methods are keyed by name ids: a name must have been interned,
// directly or by putVar, before the result of names::find can be dereferenced. The map tests check
// size, value, kind and position together, since a wrong order would not show in lookups by id.
TEST(ObjectVariables, KeepInsertionOrderAndTheFirstDeclaration)
{
    Runtime runtime;
    Object* object = *Object::make(runtime.worldArena(), "Box", nullptr);
    EXPECT_EQ(object->reference.object, object);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(object->putVar(runtime.worldArena(), "v" + std::to_string(i), VarSlot{Value::ofInt(i), TypeKind::Int}));
    // Declaring v7 again succeeds but changes nothing: it stays Int 7 and the count stays 100.
    // Success therefore means the variable exists, not that this value was stored.
    ASSERT_TRUE(object->putVar(runtime.worldArena(), "v7", VarSlot{Value::ofFloat(1.0f), TypeKind::Float}));
    ASSERT_EQ(object->variables.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        const VarSlot* slot = object->varById(*names::find("v" + std::to_string(i)));
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->value.asInt(), i);
        EXPECT_EQ(slot->kind, TypeKind::Int);
        EXPECT_EQ(object->variables.entries()[static_cast<uint32_t>(i)].id, *names::find("v" + std::to_string(i)));
    }
    // Interned rather than looked up, so that an id exists and the miss comes from the object's
    // own map.
    EXPECT_EQ(object->varById(*names::intern("absent")), nullptr);
}

// A prepared list copied in at once gives what one putVar per entry gives:
// into an empty map, or one that already holds some of the names (their
// values stay); below and past the size where lookups go through an index.
TEST(ObjectVariables, APreparedListActsAsOnePutPerEntry)
{
    struct Case {
        int listed;
        int presentBefore;
    };
    // With {3, 2} the object already holds p0 and p2, so the list adds only p1. A new case must
    // keep 2 * (presentBefore - 1) below listed, or the earlier names fall outside the list and
    // the expected size is wrong.
    for (const Case& c : {Case{5, 0}, Case{40, 0}, Case{40, 3}, Case{3, 2}}) {
        Runtime runtime;
        std::vector<VarMap::Entry> list;
        for (int i = 0; i < c.listed; ++i)
            list.push_back({*names::intern("p" + std::to_string(i)), VarSlot{Value::ofInt(i), TypeKind::Int}});
        Object* object = *Object::make(runtime.worldArena(), "Box", nullptr);
        // The earlier names are the even ones, stored as Float, so that a kept entry can be told
        // from the list's Int by its kind alone.
        for (int i = 0; i < c.presentBefore; ++i)
            ASSERT_TRUE(object->putVar(runtime.worldArena(), "p" + std::to_string(i * 2),
                                       VarSlot{Value::ofFloat(0.5f), TypeKind::Float}));
        ASSERT_TRUE(object->variables.insertAll(runtime.worldArena(), list));
        // One more put after the bulk copy shows that the map still grows and appends at the end.
        ASSERT_TRUE(object->putVar(runtime.worldArena(), "after", VarSlot{Value::ofInt(-1), TypeKind::Int}));

        // The earlier entries hold positions 0 to presentBefore - 1, so the first new name lands
        // at presentBefore.
        const auto listedFirst = static_cast<uint32_t>(c.presentBefore);
        // Names already present add nothing, so {40, 3} ends at 41 entries just as {40, 0} does.
        ASSERT_EQ(object->variables.size(), static_cast<uint32_t>(c.listed) + 1u) << c.listed << " " << c.presentBefore;
        uint32_t position = listedFirst;
        for (int i = 0; i < c.listed; ++i) {
            const std::string name = "p" + std::to_string(i);
            // For {40, 3}, i = 4 gives 2 < 3 and was there before; i = 6 gives 3 < 3 and is new.
            const bool earlier = i % 2 == 0 && i / 2 < c.presentBefore;
            const VarSlot* slot = object->varById(*names::find(name));
            ASSERT_NE(slot, nullptr) << name;
            EXPECT_EQ(slot->kind, earlier ? TypeKind::Float : TypeKind::Int) << name;
            if (!earlier) {
                // The position advances for new names only: with {40, 3}, p1, p3, p5 and p6 sit at
                // 3, 4, 5 and 6.
                EXPECT_EQ(object->variables.entries()[position++].id, *names::find(name));
            }
        }
        EXPECT_EQ(object->varById(*names::find("after"))->value.asInt(), -1);
        // By now the position is one past the last listed name: 3 + 37 = 40, the last of 41
        // entries.
        EXPECT_EQ(object->variables.entries()[position].id, *names::find("after"));
    }
}

// Objects made from one prepared map share nothing they can see: a value
// written or a variable added in one shows neither in the other nor in the
// prepared map, below and past the size where lookups go through an index.
TEST(ObjectVariables, ObjectsFromOnePreparedMapStayApart)
{
    struct Case {
        int prepared;
        int added;
    };
    // In {5, 40} the first object grows from 5 to 45 variables while the second ends at 6, so one
    // map may need an index when the other does not.
    for (const Case& c : {Case{5, 40}, Case{40, 1}, Case{40, 200}, Case{33, 3}}) {
        Runtime runtime;
        std::pmr::memory_resource& arena = runtime.worldArena();
        VarMap prepared;
        for (int i = 0; i < c.prepared; ++i)
            ASSERT_TRUE(prepared.insert(arena, *names::intern("p" + std::to_string(i)), VarSlot{Value::ofInt(i), TypeKind::Int}));
        Object* first = *Object::make(arena, "First", nullptr);
        Object* second = *Object::make(arena, "Second", nullptr);
        // Both copies are made before anything is written, so storage still shared between them
        // would show in the checks below.
        ASSERT_TRUE(first->variables.copyPrepared(arena, prepared));
        ASSERT_TRUE(second->variables.copyPrepared(arena, prepared));

        // Writes straight through the slot pointer, without putVar, so separation must hold for
        // this path too.
        first->varById(*names::find("p0"))->value = Value::ofInt(-7);
        for (int i = 0; i < c.added; ++i)
            ASSERT_TRUE(first->putVar(arena, "q" + std::to_string(i), VarSlot{Value::ofInt(i), TypeKind::Int}));
        // The same new name goes into both objects with different values, 0 and 99, and at the
        // same position after the prepared entries.
        ASSERT_TRUE(second->putVar(arena, "q0", VarSlot{Value::ofInt(99), TypeKind::Int}));

        SCOPED_TRACE(c.prepared);
        EXPECT_EQ(first->variables.size(), static_cast<uint32_t>(c.prepared + c.added));
        EXPECT_EQ(second->variables.size(), static_cast<uint32_t>(c.prepared + 1));
        EXPECT_EQ(prepared.size(), static_cast<uint32_t>(c.prepared));
        EXPECT_EQ(first->varById(*names::find("p0"))->value.asInt(), -7);
        EXPECT_EQ(second->varById(*names::find("p0"))->value.asInt(), 0);
        EXPECT_EQ(prepared.find(*names::find("p0"))->value.asInt(), 0);
        EXPECT_EQ(first->varById(*names::find("q0"))->value.asInt(), 0);
        EXPECT_EQ(second->varById(*names::find("q0"))->value.asInt(), 99);
        EXPECT_EQ(prepared.find(*names::find("q0")), nullptr);
        // Starts at 1 because q0 was put into the second object as well. The first object's puts
        // already made the other names known, so names::find can be dereferenced.
        for (int i = 1; i < c.added; ++i)
            EXPECT_EQ(second->varById(*names::find("q" + std::to_string(i))), nullptr) << i;
        for (int i = 0; i < c.prepared; ++i) {
            const names::NameId id = *names::find("p" + std::to_string(i));
            ASSERT_NE(first->varById(id), nullptr) << i;
            ASSERT_NE(second->varById(id), nullptr) << i;
            // The copy keeps the prepared order, and additions to either object must not move
            // these entries.
            EXPECT_EQ(second->variables.positionOf(id), i);
        }
    }
}

TEST(ObjectNames, LookupIgnoresCaseAndTheFirstObjectWins)
{
    Runtime runtime;
    Object* first = *Object::make(runtime.worldArena(), "Guard", nullptr);
    Object* second = *Object::make(runtime.worldArena(), "GUARD", nullptr);
    ASSERT_TRUE(runtime.registerObject(*first));
    // Registering a name that is already taken, apart from case, succeeds; the newcomer is merely
    // not the one found by name.
    ASSERT_TRUE(runtime.registerObject(*second));
    EXPECT_EQ(runtime.findObject("guard"), first);
    EXPECT_EQ(runtime.findObject("GuArD"), first);
    EXPECT_EQ(runtime.findObject("nobody"), nullptr);

    // The same rule at 300 characters, which would catch a lookup that folds case in a short
    // buffer or compares only a part of the name.
    const std::string longName(300, 'x');
    Object* longOne = *Object::make(runtime.worldArena(), longName, nullptr);
    Object* longTwo = *Object::make(runtime.worldArena(), std::string(300, 'X'), nullptr);
    ASSERT_TRUE(runtime.registerObject(*longOne));
    ASSERT_TRUE(runtime.registerObject(*longTwo));
    EXPECT_EQ(runtime.findObject(std::string(300, 'X')), longOne);
    // All four objects are held, including the two that a lookup by name does not reach.
    EXPECT_EQ(runtime.objects.size(), 4u);
}

TEST(ClassMethods, FindMethodWalksTheChain)
{
    Runtime runtime;
    Class* base = *runtime.makeClass("base", nullptr);
    Class* child = *runtime.makeClass("child", base);
    Class* empty = *runtime.makeClass("empty", child);
    // The three methods stay empty, as the test tells them apart by address alone.
    ClassMethod baseInit;
    ClassMethod childInit;
    ClassMethod baseOnly;
    const names::NameId init = *names::intern("init");
    const names::NameId only = *names::intern("only");
    const names::NameId hidden = *names::intern("hidden");
    ASSERT_TRUE(base->methods.insert(runtime.worldArena(), init, &baseInit));
    ASSERT_TRUE(base->methods.insert(runtime.worldArena(), only, &baseOnly));
    ASSERT_TRUE(base->methods.insert(runtime.worldArena(), hidden, &baseOnly));
    ASSERT_TRUE(child->methods.insert(runtime.worldArena(), init, &childInit));
    ASSERT_TRUE(child->methods.insert(runtime.worldArena(), hidden, nullptr));  // present but none

    EXPECT_EQ(child->findMethod(init), &childInit);
    EXPECT_EQ(child->findMethod(only), &baseOnly);
    // A null entry does not end the search: the walk goes on from child to base, so null cannot be
    // used to hide an inherited method.
    EXPECT_EQ(child->findMethod(hidden), &baseOnly);
    // The nearest class wins: empty has no methods, so child's init answers before base's.
    EXPECT_EQ(empty->findMethod(init), &childInit);
    EXPECT_EQ(empty->findMethod(*names::intern("nowhere")), nullptr);
}

} // namespace
} // namespace qm
