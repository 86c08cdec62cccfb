// The object a native's first argument names, the "this" rule, the count of
// names no object has, and the integer reading of argument texts.
#include "core/natives/native_args.h"

#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <new>

namespace qm {
namespace {

class ObjectArgument : public ::testing::Test {
protected:
    void SetUp() override
    {
        door = harness.addObject("Door");
        // The name ends in a blank, so a lookup that trimmed its text would give the caller
        // instead of this object.
        spaced = harness.addObject("this ");
    }

    Result<Object*> named(std::initializer_list<Value> args, Object* caller = nullptr)
    {
        return natives::objectOrThis(harness.runtime, missing, caller, std::span<const Value>(args.begin(), args.size()));
    }

    testing::ScriptHarness harness;
    std::pmr::monotonic_buffer_resource storage;
    // Takes its memory from storage, so it must be declared after it and be destroyed before it.
    Runtime::NameCounts missing{&storage};
    Object* door = nullptr;
    Object* spaced = nullptr;
};

TEST_F(ObjectArgument, NamesCallersAndMissingNames)
{
    Object* caller = harness.addObject("caller");
    struct Row {
        Value first;
        Object* expected;
        std::string_view countedAs;  // the missing name it adds, when none is found
    };
    // Names match in any case, but blanks count. A number or nil carries no name and is counted
    // under the empty one.
    const Row rows[] = {
        {Value::ofString("door"), door, ""},
        {Value::ofString("DOOR"), door, ""},
        {Value::ofString("this"), caller, ""},
        {Value::ofString("THIS"), caller, ""},
        {Value::ofString("tHiS"), caller, ""},
        {Value::ofString("this "), spaced, ""},
        {Value::ofString("gate"), nullptr, "gate"},
        {Value::ofInt(42), nullptr, ""},
        {Value::nil(), nullptr, ""},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that the single entry checked below belongs to this row.
        missing.clear();
        const Result<Object*> found = named({row.first}, caller);
        // Finding no object is not an error: the result is ok and holds null.
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(*found, row.expected) << testing::ScriptHarness::printed(row.first);
        if (row.expected) {
            EXPECT_TRUE(missing.empty());
        } else {
            ASSERT_EQ(missing.size(), 1u);
            EXPECT_EQ(missing.begin()->first, row.countedAs);
        }
    }
}

TEST_F(ObjectArgument, MissingNamesAreCountedAndNoArgumentIsTheEmptyName)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(natives::objectArg(harness.runtime, missing, {}).ok());
    const Value gate[] = {Value::ofString("gate")};
    ASSERT_TRUE(natives::objectArg(harness.runtime, missing, gate).ok());
    EXPECT_EQ(missing.at(""), 3u);
    EXPECT_EQ(missing.at("gate"), 1u);
    // "this" is only the caller's word where a native takes it.
    const Value self[] = {Value::ofString("this")};
    // The fixture has an object "this " with a blank but none called "this", and objectArg takes
    // no caller, so the word is looked up like any other name and gives null.
    EXPECT_EQ(*natives::objectArg(harness.runtime, missing, self), nullptr);
}

// A resource that refuses every allocation: counting a new name runs out of memory.
class Refusing : public std::pmr::memory_resource {
    void* do_allocate(size_t, size_t) override { throw std::bad_alloc(); }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return &other == this; }
};

TEST_F(ObjectArgument, OutOfMemoryWhileCountingIsPassedUp)
{
    Refusing refusing;
    Runtime::NameCounts full(&refusing);
    const Value gate[] = {Value::ofString("gate")};
    // The name is not found, so it has to be added to the map, whose allocation throws bad_alloc.
    // The caller must get an error value and not the exception.
    const Result<Object*> found = natives::objectArg(harness.runtime, full, gate);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), Error::OutOfMemory);
    const Value name[] = {Value::ofString("DOOR")};
    EXPECT_EQ(*natives::objectArg(harness.runtime, full, name), door);  // a found object counts nothing
}

TEST(NativeVariableWrites, KeepTheDeclaredKind)
{
    testing::ScriptHarness harness;
    Object* crate = harness.addObject("crate");
    harness.setVar(*crate, "x", Value::ofFloat(1.0f), TypeKind::Float);
    harness.setVar(*crate, "hp", Value::ofInt(1), TypeKind::Int);
    harness.setVar(*crate, "label", Value::ofString("box"), TypeKind::String);
    struct Row {
        std::string_view variable;
        Value written;
        bool wrote;
        std::string_view after;
    };
    // The rows work on one object in order, x going from 1 to 3 to 2.5. For an int variable -7.9
    // is cut to -7, and 3e19, too large for an int, is stored as 0 and still counts as written. A
    // string variable refuses a number, and an undeclared variable is not created.
    const Row rows[] = {
        {"x", Value::ofInt(3), true, "3"},
        {"x", Value::ofString(" 2.5 "), true, "2.5"},
        {"hp", Value::ofFloat(-7.9f), true, "-7"},
        {"hp", Value::ofFloat(3e19f), true, "0"},
        {"hp", Value::ofString(" 42 "), true, "42"},
        {"label", Value::ofInt(5), false, "\"box\""},
        {"missing", Value::ofInt(5), false, ""},
    };
    for (const Row& row : rows) {
        // Interned and not just looked up, because no object declares "missing" and its name may
        // not be known yet.
        const names::NameId id = *names::intern(row.variable);
        EXPECT_EQ(natives::storeKeepingKind(*crate, id, row.written), row.wrote) << row.variable;
        const VarSlot* slot = crate->varById(id);
        if (row.after.empty()) {
            EXPECT_EQ(slot, nullptr);
        } else {
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(testing::ScriptHarness::printed(slot->value), row.after) << row.variable;
        }
    }
}

TEST(NativeArgumentNumbers, TextsAreTrimmedOfSpacesAndParsedWhole)
{
    struct Row {
        std::string_view text;
        int32_t value;
    };
    // Only spaces at the ends are dropped, not the tab. What remains must be an integer to its
    // last character, so "4.2" gives 0 and not 4, while an underscore between digits is accepted.
    constexpr Row rows[] = {{" 42 ", 42}, {"4 2", 0}, {"4.2", 0}, {"", 0}, {"-7", -7}, {"1_000", 1000}, {"\t5", 0}};
    for (const Row& row : rows) EXPECT_EQ(Value::ofString(row.text).toInt(), row.value) << row.text;
    // A float is cut toward zero, unlike a text with a fraction, and one beyond the int range
    // gives 0.
    EXPECT_EQ(Value::ofFloat(-3.9f).toInt(), -3);
    EXPECT_EQ(Value::ofFloat(1e30f).toInt(), 0);
    EXPECT_EQ(Value::ofBool(true).toInt(), 1);
}

} // namespace
} // namespace qm
