// The binary operators of both script languages and value equality.
#include "script/values/value_ops.h"

#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory_resource>
#include <string>

namespace qm {
namespace {

// The ends of the int32_t range, used where a plain C++ int operation would overflow.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Also builds the texts that name a failing row, so it has to cope with operands of any kind used
// in the tables.
std::string opsPrinted(const Value& v)
{
    std::string out;
    StringWriter writer(out);
    EXPECT_TRUE(v.format(writer).ok());
    return out;
}

// Results compared by tag and opsPrinted form, so that 3 (int) and 3 (float) differ.
std::string described(const Value& v)
{
    // Indexed by the tag's numeric value, so the names must stand in the order of the tag enum,
    // with one for each tag.
    static const char* const tags[] = {"int", "float", "string", "nil", "bool", "object", "list", "record"};
    return std::string(tags[static_cast<int>(v.tag)]) + " " + opsPrinted(v);
}

// These operators return a Result, since some operand pairs are faults. The rows here are pairs
// that must succeed, among them cases that are undefined for plain C++ ints.
TEST(ScriptOperators, ScriptBinaryOperatorTable)
{
    std::pmr::monotonic_buffer_resource arena;
    // Int division cuts toward zero, so -7 div 2 is -3, and a remainder takes the sign of the left
    // side: -7 mod 3 is -1. Dividing an int by 0 gives 0. Overflow wraps: 65536 * 65536 is 2 to
    // the 32nd, which leaves 0, and the smallest int divided by -1 stays itself. Once one side is
    // a float, the float rules apply, so 7.0 div 0 is inf and 5.0 mod 0 is nan.
    const struct {
        Value left;
        BinaryOp op;
        Value right;
        const char* expected;
    } cases[] = {
        {Value::ofInt(7), BinaryOp::Div, Value::ofInt(2), "int 3"},
        {Value::ofInt(-7), BinaryOp::Div, Value::ofInt(2), "int -3"},
        {Value::ofInt(7), BinaryOp::Div, Value::ofInt(0), "int 0"},
        {Value::ofInt(kMin), BinaryOp::Div, Value::ofInt(-1), "int -2147483648"},
        {Value::ofInt(5), BinaryOp::Div, Value::ofInt(-1), "int -5"},
        {Value::ofInt(7), BinaryOp::Mod, Value::ofInt(-1), "int 0"},
        {Value::ofInt(kMin), BinaryOp::Mod, Value::ofInt(-1), "int 0"},
        {Value::ofInt(7), BinaryOp::Mod, Value::ofInt(0), "int 0"},
        {Value::ofInt(-7), BinaryOp::Mod, Value::ofInt(3), "int -1"},
        {Value::ofInt(7), BinaryOp::Mod, Value::ofInt(-3), "int 1"},
        {Value::ofFloat(7.0f), BinaryOp::Div, Value::ofInt(0), "float inf"},
        {Value::ofFloat(-7.0f), BinaryOp::Div, Value::ofInt(0), "float -inf"},
        {Value::ofFloat(5.5f), BinaryOp::Mod, Value::ofInt(2), "float 1.5"},
        {Value::ofFloat(-5.5f), BinaryOp::Mod, Value::ofInt(2), "float -1.5"},
        {Value::ofInt(5), BinaryOp::Mod, Value::ofFloat(2.0f), "float 1"},
        {Value::ofFloat(5.0f), BinaryOp::Mod, Value::ofInt(0), "float nan"},
        {Value::ofInt(1), BinaryOp::Add, Value::ofFloat(2.5f), "float 3.5"},
        {Value::ofInt(kMax), BinaryOp::Add, Value::ofInt(1), "int -2147483648"},
        {Value::ofInt(kMin), BinaryOp::Sub, Value::ofInt(1), "int 2147483647"},
        {Value::ofInt(65536), BinaryOp::Mul, Value::ofInt(65536), "int 0"},
        {Value::ofInt(kMin), BinaryOp::Mul, Value::ofInt(-1), "int -2147483648"},
        {Value::ofInt(3), BinaryOp::Sub, Value::ofInt(5), "int -2"},
        {Value::ofInt(1), BinaryOp::Eq, Value::ofFloat(1.0f), "bool true"},
        {Value::ofString("1"), BinaryOp::Eq, Value::ofInt(1), "bool false"},
        {Value::nil(), BinaryOp::Eq, Value::nil(), "bool true"},
        {Value::nil(), BinaryOp::Ne, Value::ofBool(false), "bool true"},
        {Value::ofString("Abc"), BinaryOp::Eq, Value::ofString("abc"), "bool false"},
        {Value::ofFloat(NAN), BinaryOp::Eq, Value::ofFloat(NAN), "bool false"},
        {Value::ofFloat(NAN), BinaryOp::Ne, Value::ofFloat(NAN), "bool true"},
        {Value::ofInt(2), BinaryOp::Lt, Value::ofInt(3), "bool true"},
        {Value::ofInt(3), BinaryOp::Le, Value::ofInt(3), "bool true"},
        {Value::ofInt(4), BinaryOp::Le, Value::ofInt(3), "bool false"},
        {Value::ofFloat(2.5f), BinaryOp::Gt, Value::ofInt(2), "bool true"},
        {Value::ofInt(2), BinaryOp::Ge, Value::ofFloat(2.5f), "bool false"},
        {Value::ofString("ab"), BinaryOp::Add, Value::ofString("cd"), "string \"abcd\""},
        {Value::ofString(""), BinaryOp::Add, Value::ofString(""), "string \"\""},
    };
    for (const auto& c : cases) {
        // The fourth argument picks the form of truth values: with false, comparisons give bools.
        const auto result = applyBinaryOp(c.op, c.left, c.right, false, arena);
        const std::string what = opsPrinted(c.left) + " " + std::string(binaryOpName(c.op)) + " " + opsPrinted(c.right);
        // Stops here on a fault, because the next line reads the value out of the result.
        ASSERT_TRUE(result.ok()) << what;
        EXPECT_EQ(described(*result), c.expected) << what;
    }
}

// The same comparison gives int 1 or 0 when the flag is true and a bool when it is false. The last
// row also shows that nil does not equal 0, whatever form the answer takes.
TEST(ScriptOperators, TruthValuesFollowTheFrame)
{
    std::pmr::monotonic_buffer_resource arena;
    EXPECT_EQ(described(*applyBinaryOp(BinaryOp::Lt, Value::ofInt(2), Value::ofInt(3), true, arena)), "int 1");
    EXPECT_EQ(described(*applyBinaryOp(BinaryOp::Lt, Value::ofInt(2), Value::ofInt(3), false, arena)), "bool true");
    EXPECT_EQ(described(*applyBinaryOp(BinaryOp::Eq, Value::nil(), Value::ofInt(0), true, arena)), "int 0");
}

// The operator reports just ScriptFault; the readable message is built separately from the same
// operator and operands, so a caller needs to keep those at hand until it has made the text.
TEST(ScriptOperators, WrongKindsFaultWithTheirPrintedForms)
{
    std::pmr::monotonic_buffer_resource arena;
    Value items[2] = {Value::ofInt(1), Value::ofString("x")};
    // Nothing is converted to make an operation fit: "a" add 1 is a fault in either order, though
    // two strings can be added. Strings have no order, so gt faults even between two of them. The
    // message names the operator by its word and shows strings in quotes, which tells "1" from 1.
    const struct {
        Value left;
        BinaryOp op;
        Value right;
        const char* message;
    } cases[] = {
        {Value::ofString("abc"), BinaryOp::Sub, Value::ofInt(1), "\"abc\" sub 1"},
        {Value::ofString("a"), BinaryOp::Add, Value::ofInt(1), "\"a\" add 1"},
        {Value::ofInt(1), BinaryOp::Add, Value::ofString("a"), "1 add \"a\""},
        {Value::ofList(items), BinaryOp::Mul, Value::ofInt(2), "[1, \"x\"] mul 2"},
        {Value::nil(), BinaryOp::Lt, Value::ofInt(1), "nil lt 1"},
        {Value::ofBool(true), BinaryOp::Mod, Value::ofInt(2), "true mod 2"},
        {Value::ofString("b"), BinaryOp::Gt, Value::ofString("a"), "\"b\" gt \"a\""},
        {Value::ofFloat(0.5f), BinaryOp::Div, Value::nil(), "0.5 div nil"},
    };
    for (const auto& c : cases) {
        const auto result = applyBinaryOp(c.op, c.left, c.right, false, arena);
        EXPECT_EQ(result.error(), Error::ScriptFault) << c.message;
        const auto message = binaryFaultMessage(arena, c.op, c.left, c.right);
        ASSERT_TRUE(message.ok());
        EXPECT_EQ(*message, c.message);
    }
}

TEST(ScriptOperators, AllocationFailuresAreOutOfMemory)
{
    // Any allocation from this resource throws, so a call that succeeds with it has not allocated
    // from it.
    std::pmr::memory_resource& none = *std::pmr::null_memory_resource();
    EXPECT_EQ(applyBinaryOp(BinaryOp::Add, Value::ofString("a"), Value::ofString("b"), false, none).error(),
              Error::OutOfMemory);
    // Joining two empty strings needs no memory, so it must succeed even here.
    EXPECT_TRUE(applyBinaryOp(BinaryOp::Add, Value::ofString(""), Value::ofString(""), false, none).ok());
    EXPECT_EQ(binaryFaultMessage(none, BinaryOp::Sub, Value::nil(), Value::nil()).error(), Error::OutOfMemory);
}

// This core returns a plain value and not a Result: it has an answer for operands that the
// operators above refuse, and its comparisons give int 1 or 0. The two sets of rules differ on
// purpose-built rows below, so neither can stand in for the other.
TEST(ScriptOperators, ClassicNumericCore)
{
    // A NaN makes the order of comparison visible, because the ordinary C++ comparisons with it
    // would be false.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Among ints true counts as 1 and nil as 0. With a NaN on the left, ge, le and gt give 1 and
    // lt gives 0; with it on the right, gt gives 1 and lt 0. Mod gives 0 even for 7 and 2.
    // Rewriting a comparison as its seeming equivalent, such as gt as a plain >, would change
    // these answers.
    const struct {
        Value left;
        BinaryOp op;
        Value right;
        const char* expected;
    } cases[] = {
        // A string counts as 0 among ints but is parsed once a float is involved.
        {Value::ofString("3"), BinaryOp::Add, Value::ofInt(4), "int 4"},
        {Value::ofString("3"), BinaryOp::Add, Value::ofFloat(4.0f), "float 7"},
        {Value::ofBool(true), BinaryOp::Add, Value::ofInt(1), "int 2"},
        {Value::nil(), BinaryOp::Sub, Value::ofInt(1), "int -1"},
        {Value::ofInt(kMin), BinaryOp::Div, Value::ofInt(-1), "int -2147483648"},
        {Value::ofInt(9), BinaryOp::Div, Value::ofInt(0), "int 0"},
        {Value::ofInt(1), BinaryOp::Div, Value::ofFloat(0.0f), "float inf"},
        {Value::ofFloat(nan), BinaryOp::Ge, Value::ofInt(1), "int 1"},
        {Value::ofFloat(nan), BinaryOp::Le, Value::ofInt(1), "int 1"},
        {Value::ofFloat(nan), BinaryOp::Gt, Value::ofInt(1), "int 1"},
        {Value::ofFloat(nan), BinaryOp::Lt, Value::ofInt(1), "int 0"},
        {Value::ofInt(1), BinaryOp::Lt, Value::ofFloat(nan), "int 0"},
        {Value::ofInt(1), BinaryOp::Gt, Value::ofFloat(nan), "int 1"},
        {Value::ofInt(2), BinaryOp::Lt, Value::ofInt(3), "int 1"},
        {Value::ofInt(3), BinaryOp::Le, Value::ofInt(3), "int 1"},
        {Value::ofInt(3), BinaryOp::Ge, Value::ofInt(4), "int 0"},
        {Value::ofInt(7), BinaryOp::Mod, Value::ofInt(2), "int 0"},
    };
    for (const auto& c : cases) {
        const std::string what = opsPrinted(c.left) + " " + std::string(binaryOpName(c.op)) + " " + opsPrinted(c.right);
        EXPECT_EQ(described(Value::binaryOp(c.op, c.left, c.right)), c.expected) << what;
    }
}

// Lists, records and objects are compared by identity, not by content, so two with equal contents
// built apart are different values.
TEST(ScriptOperators, ListsAndRecordsAreEqualOnlyToThemselves)
{
    ObjectCell a{"a", "", nullptr};
    ObjectCell alsoA{"a", "", nullptr};
    Value first[2] = {Value::ofInt(1), Value::ofInt(2)};
    Value second[2] = {Value::ofInt(1), Value::ofInt(2)};
    // Both bodies point at the same key and value arrays, so that the address of the body is the
    // one thing that tells them apart.
    RecordBody body{first, 2, second, 2};
    RecordBody sameContent{first, 2, second, 2};

    EXPECT_FALSE(Value::ofList(first).equals(Value::ofList(second)));
    EXPECT_TRUE(Value::ofList(first).equals(Value::ofList(first)));
    // The same start address is not enough; the lengths must match too.
    EXPECT_FALSE(Value::ofList(first, 2).equals(Value::ofList(first, 1)));
    EXPECT_TRUE(Value::ofRecord(&body).equals(Value::ofRecord(&body)));
    EXPECT_FALSE(Value::ofRecord(&body).equals(Value::ofRecord(&sameContent)));
    EXPECT_TRUE(Value::ofObject(&a).equals(Value::ofObject(&a)));
    EXPECT_FALSE(Value::ofObject(&a).equals(Value::ofObject(&alsoA)));
    // Bools and ints do not mix, although an int and a float of the same value are equal in the
    // operator table above.
    EXPECT_FALSE(Value::ofBool(true).equals(Value::ofInt(1)));
    EXPECT_TRUE(Value::ofString("").equals(Value::ofString("")));
}

} // namespace
} // namespace qm
