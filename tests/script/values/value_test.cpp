// Conversions of script values: truth, numbers, declared kinds and copies.
#include "script/values/value.h"

#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory_resource>
#include <string>

namespace qm {
namespace {

// Prints a value through its own `format`, so that tests can compare nested lists and records as
// one text. Strings come out in quotes, which tells the string "42" from the number 42 in a
// failure message and in the tables below.
std::string valuePrinted(const Value& v)
{
    std::string out;
    StringWriter writer(out);
    EXPECT_TRUE(v.format(writer).ok());
    return out;
}

// Storage that the values under test refer to. `hero`, `body` and `emptyBody` are handed to values
// by address, so a Fixtures object has to live as long as the values made from it; each test
// declares it before its table. `body` pairs `keys` with `values` by position, one entry each.
struct Fixtures {
    std::pmr::monotonic_buffer_resource arena;
    ObjectCell hero{"hero", "", nullptr};
    Value items[2] = {Value::ofInt(1), Value::ofString("two")};
    Value keys[1] = {Value::ofString("k")};
    Value values[1] = {Value::ofInt(9)};
    RecordBody body{keys, 1, values, 1};
    Value emptyList = Value::ofList(nullptr, 0);
    RecordBody emptyBody{};
};

// Numbers are false only at zero, of either sign, so NaN is true. Strings go by length and not by
// content, which makes "0" true. An empty list or record still counts as true, unlike an empty
// string.
TEST(ScriptValue, Truthiness)
{
    Fixtures f;
    const struct {
        const char* what;
        Value value;
        bool truth;
    } cases[] = {
        {"int 0", Value::ofInt(0), false},
        {"int -1", Value::ofInt(-1), true},
        {"float 0", Value::ofFloat(0.0f), false},
        {"float -0", Value::ofFloat(-0.0f), false},
        {"float 0.5", Value::ofFloat(0.5f), true},
        {"float NaN", Value::ofFloat(std::numeric_limits<float>::quiet_NaN()), true},
        {"float -inf", Value::ofFloat(-INFINITY), true},
        {"empty string", Value::ofString(""), false},
        {"string 0", Value::ofString("0"), true},
        {"nil", Value::nil(), false},
        {"false", Value::ofBool(false), false},
        {"true", Value::ofBool(true), true},
        {"object", Value::ofObject(&f.hero), true},
        {"empty list", f.emptyList, true},
        {"empty record", Value::ofRecord(&f.emptyBody), true},
    };
    // `what` names the row in a failure, and EXPECT lets the rows after it run.
    for (const auto& c : cases) EXPECT_EQ(c.value.truthy(), c.truth) << c.what;
}

TEST(ScriptValue, DefaultValueIsNil)
{
    // A zero Int would also be false, so the `truthy` check alone could not show that the default
    // is nil; `isNil` settles it.
    const Value v{};
    EXPECT_TRUE(v.isNil());
    EXPECT_FALSE(v.truthy());
}

// The two conversions part only at strings: `toInt` reads them, `classicInt` gives 0. Floats drop
// their fraction towards zero and then keep the low 32 bits, as if held in 64 bits first: 3e9 -
// 2^32 = -1294967296. From 2^63 upwards, and for infinities and NaN, the result is 0; a plain C++
// cast to a 64-bit integer is undefined there. Strings take outer spaces, a sign and single
// underscores between digits, and a number out of range gives 0 instead of wrapping.
TEST(ScriptValue, IntegerConversions)
{
    Fixtures f;
    const struct {
        const char* what;
        Value value;
        int32_t toInt;
        int32_t classicInt;
    } cases[] = {
        {"int", Value::ofInt(-5), -5, -5},
        {"float 3.9", Value::ofFloat(3.9f), 3, 3},
        {"float -3.9", Value::ofFloat(-3.9f), -3, -3},
        {"float 3e9 keeps the low 32 bits", Value::ofFloat(3e9f), -1294967296, -1294967296},
        {"float -3e9", Value::ofFloat(-3e9f), 1294967296, 1294967296},
        {"float 2^62", Value::ofFloat(0x1p62f), 0, 0},
        {"float just below 2^63", Value::ofFloat(std::nextafter(0x1p63f, 0.0f)), 0, 0},
        {"float 2^63", Value::ofFloat(0x1p63f), 0, 0},
        {"float -2^63", Value::ofFloat(-0x1p63f), 0, 0},
        {"float 1e30", Value::ofFloat(1e30f), 0, 0},
        {"float inf", Value::ofFloat(INFINITY), 0, 0},
        {"float NaN", Value::ofFloat(NAN), 0, 0},
        {"float 2^31 + 256", Value::ofFloat(2147483904.0f), -2147483392, -2147483392},
        {"true", Value::ofBool(true), 1, 1},
        {"false", Value::ofBool(false), 0, 0},
        {"nil", Value::nil(), 0, 0},
        {"object", Value::ofObject(&f.hero), 0, 0},
        {"list", Value::ofList(f.items), 0, 0},
        {"record", Value::ofRecord(&f.body), 0, 0},
        {"string -12 between spaces", Value::ofString("  -12 "), -12, 0},
        {"string 1_000", Value::ofString("1_000"), 1000, 0},
        {"string +7", Value::ofString("+7"), 7, 0},
        {"string 12abc", Value::ofString("12abc"), 0, 0},
        {"string _1", Value::ofString("_1"), 0, 0},
        {"string 1_", Value::ofString("1_"), 0, 0},
        {"string 1__0", Value::ofString("1__0"), 0, 0},
        {"string tab before digits", Value::ofString("\t7"), 0, 0},
        {"string i32 max", Value::ofString("2147483647"), 2147483647, 0},
        {"string past i32 max", Value::ofString("2147483648"), 0, 0},
        {"string i32 min", Value::ofString("-2147483648"), std::numeric_limits<int32_t>::min(), 0},
        {"string 2.5 is no integer", Value::ofString("2.5"), 0, 0},
        {"empty string", Value::ofString(""), 0, 0},
        {"lone sign", Value::ofString("-"), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toInt(), c.toInt) << c.what;
        EXPECT_EQ(c.value.classicInt(), c.classicInt) << c.what;
    }
}

// Text that cannot be read as a whole gives 0, so "2,5" is not cut to 2. Hexadecimal exponents are
// powers of two: 0x1.8p1 is 1.5 * 2 = 3. The finite results in the table are exact in binary,
// which is why plain equality is enough.
TEST(ScriptValue, FloatConversion)
{
    Fixtures f;
    const struct {
        const char* what;
        Value value;
        float expected;
    } cases[] = {
        {"int", Value::ofInt(-7), -7.0f},
        {"float", Value::ofFloat(0.25f), 0.25f},
        {"string 2.5 between spaces", Value::ofString(" 2.5  "), 2.5f},
        {"string 2,5", Value::ofString("2,5"), 0.0f},
        {"string 1_000.5", Value::ofString("1_000.5"), 1000.5f},
        {"string exponent", Value::ofString("-1.5e3"), -1500.0f},
        {"string hexadecimal", Value::ofString("0x10"), 16.0f},
        {"string hexadecimal with exponent", Value::ofString("0x1.8p1"), 3.0f},
        {"string Infinity", Value::ofString("Infinity"), INFINITY},
        {"string -inf", Value::ofString("-INF"), -INFINITY},
        {"string .5", Value::ofString(".5"), 0.5f},
        {"empty string", Value::ofString(""), 0.0f},
        {"true", Value::ofBool(true), 1.0f},
        {"nil", Value::nil(), 0.0f},
        {"list", Value::ofList(f.items), 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.toFloat(), c.expected) << c.what;
    // NaN is unequal even to itself, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(Value::ofString(" nan ").toFloat()));
}

// Coercion to Int follows `classicInt` for strings: "5" becomes 0, though `toInt` would read it.
// Float does parse strings. An Int coerced to the Object kind comes back as its text, while Other
// leaves the value in its own form. The quotes in `expected` show where a string must result.
TEST(ScriptValue, CoerceToDeclaredKinds)
{
    Fixtures f;
    const struct {
        const char* what;
        Value value;
        TypeKind kind;
        std::string expected; // valuePrinted form of the result
    } cases[] = {
        {"float to int truncates", Value::ofFloat(-3.9f), TypeKind::Int, "-3"},
        {"huge float to int", Value::ofFloat(1e19f), TypeKind::Int, "0"},
        {"bool to int", Value::ofBool(true), TypeKind::Int, "1"},
        {"string to int is 0", Value::ofString("5"), TypeKind::Int, "0"},
        {"list to int", Value::ofList(f.items), TypeKind::Int, "0"},
        {"int to float", Value::ofInt(3), TypeKind::Float, "3"},
        {"string to float", Value::ofString(" 2.5 "), TypeKind::Float, "2.5"},
        {"bad string to float", Value::ofString("x"), TypeKind::Float, "0"},
        {"bool to float", Value::ofBool(true), TypeKind::Float, "1"},
        {"nil to float", Value::nil(), TypeKind::Float, "0"},
        {"int to string", Value::ofInt(42), TypeKind::String, "\"42\""},
        {"float to string", Value::ofFloat(3.0f), TypeKind::String, "\"3\""},
        {"bool to string", Value::ofBool(false), TypeKind::String, "\"false\""},
        {"string to string", Value::ofString("abc"), TypeKind::String, "\"abc\""},
        {"nil to string", Value::nil(), TypeKind::String, "\"nil\""},
        {"object to string", Value::ofObject(&f.hero), TypeKind::String, "\"hero\""},
        {"list to string", Value::ofList(f.items), TypeKind::String, "\"[1, \"two\"]\""},
        {"int to object kind", Value::ofInt(7), TypeKind::Object, "\"7\""},
        {"int 0 to bool", Value::ofInt(0), TypeKind::Bool, "false"},
        {"NaN to bool", Value::ofFloat(NAN), TypeKind::Bool, "true"},
        {"empty string to bool", Value::ofString(""), TypeKind::Bool, "false"},
        {"string to bool", Value::ofString("0"), TypeKind::Bool, "true"},
        {"nil to bool", Value::nil(), TypeKind::Bool, "false"},
        {"empty list to bool", f.emptyList, TypeKind::Bool, "true"},
        {"record to other", Value::ofRecord(&f.body), TypeKind::Other, "{\"k\": 9}"},
        {"float to other", Value::ofFloat(1.5f), TypeKind::Other, "1.5"},
    };
    for (const auto& c : cases) {
        // All rows share one arena. A monotonic buffer gives nothing back before it is released or
        // destroyed, so each result is still readable when it is printed.
        const auto result = c.value.coerce(c.kind, f.arena);
        // ASSERT and not EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(result.ok()) << c.what;
        EXPECT_EQ(valuePrinted(*result), c.expected) << c.what;
    }
}

// A string that already has the wanted kind is still copied, so the result does not depend on how
// long the source's characters live. Different addresses show the copy, and equal text shows that
// nothing was lost.
TEST(ScriptValue, CoerceToStringCopiesIntoTheArena)
{
    Fixtures f;
    const std::string source = "abc";
    const auto result = Value::ofString(source).coerce(TypeKind::String, f.arena);
    ASSERT_TRUE(result.ok());
    EXPECT_NE(result->asString().data(), source.data());
    EXPECT_EQ(result->asString(), "abc");
}

TEST(ScriptValue, AllocationFailureIsOutOfMemory)
{
    Fixtures f;
    // This resource throws std::bad_alloc at every request. An operation that needs storage must
    // therefore report OutOfMemory as a result, and one that succeeds has shown that it asked for
    // none.
    std::pmr::memory_resource& none = *std::pmr::null_memory_resource();
    EXPECT_EQ(Value::ofInt(5).coerce(TypeKind::String, none).error(), Error::OutOfMemory);
    EXPECT_EQ(Value::ofString("x").clone(none).error(), Error::OutOfMemory);
    EXPECT_EQ(Value::ofList(f.items).clone(none).error(), Error::OutOfMemory);
    EXPECT_EQ(Value::ofRecord(&f.body).toText(none).error(), Error::OutOfMemory);
    // Empty texts and lists need no storage, and numbers none at all.
    EXPECT_TRUE(Value::ofString("").coerce(TypeKind::String, none).ok());
    EXPECT_TRUE(f.emptyList.clone(none).ok());
    EXPECT_TRUE(Value::ofFloat(2.5f).coerce(TypeKind::Int, none).ok());
}

// A copy has to be deep: the record, its key, the nested list and the characters all start in
// `source` and must be readable from `destination` alone.
TEST(ScriptValue, CloneOutlivesTheSourceArena)
{
    // Lives outside the inner block, since the copy keeps this address and prints the name after
    // `source` is gone.
    ObjectCell hero{"hero", "", nullptr};
    std::pmr::monotonic_buffer_resource destination;
    Value copy;
    {
        std::pmr::monotonic_buffer_resource source;
        std::pmr::polymorphic_allocator<Value> alloc(&source);
        // A short text would fit inside the string object itself and never reach the arena, and
        // then releasing the arena would prove nothing about the characters.
        std::pmr::string text("a text long enough to need its own storage", &source);
        Value* inner = alloc.allocate(2);
        inner[0] = Value::ofString(text);
        inner[1] = Value::ofObject(&hero);
        Value* keys = alloc.allocate(1);
        keys[0] = Value::ofString(text);
        Value* values = alloc.allocate(1);
        values[0] = Value::ofList(inner, 2);
        auto* body = static_cast<RecordBody*>(source.allocate(sizeof(RecordBody), alignof(RecordBody)));
        *body = RecordBody{keys, 1, values, 1};
        const auto cloned = Value::ofRecord(body).copyInto(destination);
        ASSERT_TRUE(cloned.ok());
        // Copies the handle only; what it refers to lies in `destination`, which was declared
        // before `copy` and so outlasts it.
        copy = *cloned;
        // Compared before the release, while `body` and `inner` still point at live storage.
        EXPECT_NE(copy.asRecord(), body);
        EXPECT_NE(copy.asRecord()->values[0].asList().data(), inner);
        // Frees the source's memory ahead of the printing below, which would read freed storage if
        // the copy still shared any part of it. Destroying `text` afterwards is harmless, as
        // deallocation does nothing in a monotonic buffer.
        source.release();
    }
    // Inside a container an object prints as @hero, while coercing it to a string gives the bare
    // name.
    EXPECT_EQ(valuePrinted(copy), "{\"a text long enough to need its own storage\": "
                             "[\"a text long enough to need its own storage\", @hero]}");
    // An object stays a reference to the same object.
    EXPECT_EQ(copy.asRecord()->values[0].asList()[1].asObject(), &hero);
}

TEST(ScriptValue, CopyKeepsScalarsAsTheyAre)
{
    // With no memory to be had, success shows that scalars are copied without storage.
    std::pmr::memory_resource& none = *std::pmr::null_memory_resource();
    for (const Value v : {Value::ofInt(-1), Value::ofFloat(0.5f), Value::nil(), Value::ofBool(true)}) {
        const auto copy = v.clone(none);
        ASSERT_TRUE(copy.ok());
        EXPECT_TRUE(copy->equals(v));
        // The kind is checked by itself, so the test does not rest on how `equals` treats values
        // of different kinds.
        EXPECT_EQ(copy->tag, v.tag);
    }
}

} // namespace
} // namespace qm
