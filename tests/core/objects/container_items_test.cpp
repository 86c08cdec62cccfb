// A container's relation variables: comma-separated names, trimmed, empty
// items skipped, missing objects left out; one row per relation with objects.
#include "core/world_harness.h"

#include "core/objects/container_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Copies the names in order, so a mismatch prints readable text instead of pointers. No entry may
// be null.
std::vector<std::string> namesOf(std::span<Object* const> objects)
{
    std::vector<std::string> out;
    for (const Object* object : objects) out.emplace_back(object->name);
    return out;
}

TEST(ContainerItems, RelationNamesBecomeTheObjectsThatExist)
{
    struct RelationCase {
        std::string_view what;
        Value value;
        size_t capacity;
        std::vector<std::string> found;
    };
    // The first text splits into " a ", "\tb", "", " c " and " zz". Trimming leaves a, b, c and
    // zz, the empty piece is skipped, and zz is dropped because no such object exists.
    const std::vector<RelationCase> cases = {
        {"blanks around names and one empty item", Value::ofString(" a ,\tb,, c , zz"), 13, {"a", "b", "c"}},
        {"case of the names ignored", Value::ofString("A,C"), 13, {"a", "c"}},
        {"at most the capacity", Value::ofString("a,b,c"), 2, {"a", "b"}},
        {"a trailing comma", Value::ofString("b,"), 13, {"b"}},
        {"only blanks", Value::ofString("  "), 13, {}},
        {"not a text", Value::ofInt(4), 13, {}},
    };
    for (const RelationCase& c : cases) {
        // A new World for each case, since each makes objects of the same names.
        testing::WorldHarness harness;
        harness.make("a", HostKind::Item);
        harness.make("b", HostKind::Item);
        harness.make("c", HostKind::Weapon);
        Class* cls = harness.makeClass("chest", {{"itm_2", TypeKind::Other}});
        Object* chest = harness.make("chest", HostKind::Anim, cls);
        chest->varById(*names::intern("itm_2"))->value = c.value;
        // The size of the span is the capacity: with 2, the third name of "a,b,c" is left out.
        std::vector<Object*> out(c.capacity);
        const uint32_t count = inventory::relationItems(harness.world.runtime, *chest, 2, out);
        // Only the first count entries are looked at, as those behind them may still be null.
        EXPECT_EQ(namesOf(std::span(out.data(), count)), c.found) << c.what;
        // The chest has no variable itm_3, and a relation without its variable yields nothing.
        EXPECT_EQ(inventory::relationItems(harness.world.runtime, *chest, 3, out), 0u) << c.what;
    }
}

TEST(ContainerItems, OneRowPerRelationWithTheSummedAmount)
{
    testing::WorldHarness harness;
    Class* stack = harness.makeClass("clip", {{"kind", TypeKind::Int}, {"count", TypeKind::Int}});
    Object* clip = harness.make("clip", HostKind::Item, stack);
    (void)setVarInt<"kind">(*clip, 10);
    (void)setVarInt<"count">(*clip, 12);
    harness.make("knife", HostKind::Weapon);
    harness.make("key", HostKind::Item);
    Class* cls = harness.makeClass("chest", {{"itm_1", TypeKind::Other}, {"itm_4", TypeKind::Other},
                                             {"itm_9", TypeKind::Other}, {"itm_13", TypeKind::Other}});
    Object* chest = harness.make("chest", HostKind::Anim, cls);
    chest->varById(*names::intern("itm_1"))->value = Value::ofString("clip, knife");
    // No object has this name, so the relation gets no row and four variables give three rows.
    chest->varById(*names::intern("itm_4"))->value = Value::ofString("nothing");
    chest->varById(*names::intern("itm_9"))->value = Value::ofString("key");
    // Knife and key are each named in a second relation too, and count in both.
    chest->varById(*names::intern("itm_13"))->value = Value::ofString("knife,key");
    inventory::ContainerRows rows;
    ASSERT_EQ(inventory::containerItems(harness.world.runtime, *chest, rows), 3u);
    EXPECT_EQ(namesOf(std::span(rows[0].objects.data(), rows[0].count)), (std::vector<std::string>{"clip", "knife"}));
    // The clip adds its count of 12 and the knife, which was given no count, adds 1.
    EXPECT_EQ(rows[0].amount, 13);
    EXPECT_EQ(namesOf(std::span(rows[1].objects.data(), rows[1].count)), std::vector<std::string>{"key"});
    EXPECT_EQ(rows[1].amount, 1);
    // Relation 13 holds knife and key at 1 each. Rows follow one another without gaps, so it is
    // found at index 2.
    EXPECT_EQ(rows[2].amount, 2);
}

} // namespace
} // namespace qm
