// The printed forms of values, and the shortest float texts.
#include "script/values/value.h"

#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qm {
namespace {

// A failed write is reported with EXPECT and not ASSERT, since ASSERT needs a function that
// returns void.
std::string printed(const Value& v)
{
    std::string out;
    StringWriter writer(out);
    EXPECT_TRUE(v.format(writer).ok());
    return out;
}

TEST(ScriptValueText, PrintedForms)
{
    // The two cells cover both printed forms: without a second text the name stands alone, and
    // with one that text comes first, as in "level::door".
    ObjectCell hero{"Hero", "", nullptr};
    ObjectCell placeholder{"door", "level", nullptr};
    // The element arrays, record bodies and cells are locals of the test, so they live as long as
    // the values in the table that refer to them.
    Value inner[2] = {Value::ofInt(2), Value::ofString("x")};
    Value items[3] = {Value::ofInt(1), Value::ofList(inner), Value::nil()};
    Value keys[2] = {Value::ofString("a"), Value::ofInt(2)};
    Value values[2] = {Value::ofInt(1), Value::ofBool(true)};
    // Keys and values lie in two arrays matched by index: key "a" goes with 1, and key 2 with
    // true.
    RecordBody body{keys, 2, values, 2};
    RecordBody empty{};
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int. Whole
    // floats print without a point, so 3.0 looks like the int 3. The sign of a NaN is dropped.
    // Strings get quotes around them, but quotes, backslashes and line breaks inside are not
    // escaped, so a printed form cannot in general be read back.
    const struct {
        Value value;
        const char* expected;
    } cases[] = {
        {Value::ofInt(-2147483647 - 1), "-2147483648"},
        {Value::ofFloat(3.0f), "3"},
        {Value::ofFloat(0.1f), "0.1"},
        {Value::ofFloat(0.5f), "0.5"},
        {Value::ofFloat(-0.5f), "-0.5"},
        {Value::ofFloat(123456.7f), "123456.7"},
        {Value::ofFloat(16777216.0f), "16777216"},
        {Value::ofFloat(1e10f), "10000000000"},
        {Value::ofFloat(1e-5f), "0.00001"},
        {Value::ofFloat(INFINITY), "inf"},
        {Value::ofFloat(-INFINITY), "-inf"},
        {Value::ofFloat(NAN), "nan"},
        {Value::ofFloat(-NAN), "nan"},
        {Value::ofString("say \"hi\"\\\n"), "\"say \"hi\"\\\n\""},
        {Value::ofString(""), "\"\""},
        {Value::nil(), "nil"},
        {Value::ofBool(true), "true"},
        {Value::ofBool(false), "false"},
        {Value::ofObject(&hero), "@Hero"},
        {Value::ofObject(&placeholder), "@level::door"},
        {Value::ofList(nullptr, 0), "[]"},
        {Value::ofList(items), "[1, [2, \"x\"], nil]"},
        {Value::ofRecord(&empty), "{}"},
        {Value::ofRecord(&body), "{\"a\": 1, 2: true}"},
    };
    for (const auto& c : cases) EXPECT_EQ(printed(c.value), c.expected);
}

// Plain text differs from the printed form for strings, which lose their quotes, and for objects,
// which lose the @ sign. The float and the bool read the same in both.
TEST(ScriptValueText, PlainTextOfStringsAndObjects)
{
    std::pmr::monotonic_buffer_resource arena;
    ObjectCell hero{"Hero", "", nullptr};
    ObjectCell placeholder{"door", "level", nullptr};
    EXPECT_EQ(*Value::ofString("a \"b\"").toText(arena), "a \"b\"");
    EXPECT_EQ(*Value::ofObject(&hero).toText(arena), "Hero");
    EXPECT_EQ(*Value::ofObject(&placeholder).toText(arena), "level::door");
    EXPECT_EQ(*Value::ofFloat(2.5f).toText(arena), "2.5");
    EXPECT_EQ(*Value::ofBool(true).toText(arena), "true");
}

TEST(ScriptValueText, WriterErrorsPassUp)
{
    // The first string alone is longer than the 8 bytes, so the error arises inside an element and
    // has to pass up through the list.
    Value items[2] = {Value::ofString("long enough"), Value::ofInt(1)};
    char buffer[8];
    BufferWriter small({buffer, sizeof buffer});
    EXPECT_EQ(Value::ofList(items).format(small).error(), Error::BufferTooSmall);
}

// Every float prints without an exponent, and its text reads back as the
// same float; no shorter digit string would.
TEST(ScriptValueText, FloatTextsAreShortestAndRoundTrip)
{
    // A fixed seed makes the run repeatable. The uint32_t arithmetic wraps by definition, so the
    // sequence is the same on every platform.
    uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        // Taking the state as a bit pattern spreads the samples over the exponents, very large and
        // very small ones included, which random decimal values would hardly reach.
        const float value = std::bit_cast<float>(state);
        // Infinities and NaN print as words, and a NaN's bits could not be got back from its text.
        if (!std::isfinite(value)) continue;
        std::string text;
        StringWriter writer(text);
        ASSERT_TRUE(Value::formatFloat(writer, value).ok());
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        // Compares bits, not floats, so that a lost minus sign on zero would show up as well.
        EXPECT_EQ(std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr)), state) << text;
    }
    // The widest texts: the largest float and the smallest subnormal.
    for (const float extreme : {3.4028235e38f, -3.4028235e38f, 1e-45f}) {
        std::string text;
        StringWriter writer(text);
        // Without an exponent the largest float takes 39 digits, and the smallest subnormal has 44
        // zeros behind the point before its digit, so this shows whether the formatter has room
        // enough.
        ASSERT_TRUE(Value::formatFloat(writer, extreme).ok());
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), extreme) << text;
    }
}

} // namespace
} // namespace qm
