// The shared reader contract and its converters, each refusal with its code.
#include "rules/rules_harness.h"

#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"
#include "rules/reader/value_error.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace qm {
namespace {

using rows::ValueError;
using testing::RowCalls;

TEST(RowReader, CanvasCasesFollowTheContract)
{
    // Width and height are compared only when the read succeeds, and the code only when it fails,
    // so the unused columns hold fillers.
    struct Case {
        std::string_view source;
        Error error;
        ValueError code;
        int32_t width;
        int32_t height;
    };
    // Field names ignore case, a repeated field keeps its last value, and an omitted field takes
    // the classic 640 or 480. A chain of minus signs folds, so --7 reads as 7, but no other
    // operator is evaluated: 1 + 2 is refused although both sides are numbers.
    const Case cases[] = {
        {"Canvas(WIDTH = -5)", Error::None, {}, -5, 480},
        {"Canvas(width = 5.0)", Error::BadRow, ValueError::ExpectedNumber, 0, 0},
        {"Canvas(640, 480)", Error::BadRow, ValueError::Positional, 0, 0},
        {"Canvas(width = 1, width = 2)", Error::None, {}, 2, 480},
        {"Canvas(depth = 1)", Error::BadRow, ValueError::UnknownField, 0, 0},
        {"Canvas()", Error::None, {}, 640, 480},
        {"Canvas(height = --7)", Error::None, {}, 640, 7},
        {"Canvas(height = !1)", Error::BadRow, ValueError::ExpectedNumber, 0, 0},
        {"Canvas(height = 1 + 2)", Error::BadRow, ValueError::ExpectedNumber, 0, 0},
    };
    for (const Case& c : cases) {
        RowCalls calls(std::string(c.source) + ";");
        rows::ReadContext context{calls.arena};
        rows::CanvasRow row;
        // The null argument means there is no base row to inherit from, so omitted fields come
        // from the defaults.
        const Status status = rows::readRow(&row, calls[0], nullptr, rows::kCanvasShape, context);
        EXPECT_EQ(status.ok() ? Error::None : status.error(), c.error) << c.source;
        if (!status.ok()) {
            EXPECT_EQ(context.code, c.code) << c.source;
            // A failed read promises nothing about the row's contents, so the field checks are
            // skipped.
            continue;
        }
        EXPECT_EQ(row.width, c.width) << c.source;
        EXPECT_EQ(row.height, c.height) << c.source;
    }
}

TEST(RowReader, ValueErrorTextsAreExact)
{
    // The texts are compared whole, so any rewording, even of the quotes inside them, has to be
    // made here too.
    EXPECT_EQ(rules::valueErrorText(ValueError::Positional), "arguments are name = value");
    EXPECT_EQ(rules::valueErrorText(ValueError::ExpectedAdjust), "expected adjust(\"name\", default)");
    EXPECT_EQ(rules::valueErrorText(ValueError::ExpectedNumberOrAdjust),
              "expected a number or adjust(\"name\", default)");
    EXPECT_EQ(rules::valueErrorText(ValueError::ExpectedRecord), "expected Type(field = value, ...)");
    EXPECT_EQ(rules::valueErrorText(ValueError::UnknownTable), "unknown table");
    // The cast feeds in a bare number instead of a named code; the function must still return a
    // text for it.
    EXPECT_EQ(rules::valueErrorText(static_cast<ValueError>(31)), "not a value");
}

// Each case reads the value of "Probe(v = ...)" with one converter.
enum class Converter { Int, Unsigned, Float, Bool, Vec2, Vec3, IntList, IntSum, TunedInt, String, Word };

struct ConverterCase {
    Converter converter;
    std::string_view value;
    Error error;
    ValueError code;
    std::string_view expected;  // the read value in a short text form
};

// std::to_string prints six decimals, so [1, 2] becomes "1.000000 2.000000". Expected texts in the
// table must be written that way.
std::string numbersText(std::span<const float> numbers)
{
    std::string out;
    for (const float n : numbers) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

// The numbers have gaps and are out of order, so a reader that returned a word's position would
// fail: "sleep" is at index 2 but has the value 6.
constexpr std::array kWords = {rows::Word{"gas", 3}, rows::Word{"burn", 1}, rows::Word{"sleep", 6}};

// Turns every converter's result into text so that one table can test them all. A refusal leaves
// through the QM_TRY macros as the returned error, while the detailed code stays in the context
// for the caller to check.
Result<std::string> readAs(Converter converter, const Expr& value, rows::ReadContext& context)
{
    switch (converter) {
    case Converter::Int: {
        QM_TRY_ASSIGN(const int32_t n, rows::readInt(value, context));
        return std::to_string(n);
    }
    case Converter::Unsigned: {
        QM_TRY_ASSIGN(const uint32_t n, rows::readUnsigned(value, context));
        return std::to_string(n);
    }
    case Converter::Float: {
        QM_TRY_ASSIGN(const float n, rows::readFloat(value, context));
        // The sign comes from the sign bit because -0 compares equal to 0. "-0" gives "-0.000000"
        // and "2" gives "+2.000000", so a reader that lost the sign of zero would be caught.
        return std::string(std::signbit(n) ? "-" : "+") + std::to_string(std::fabs(n));
    }
    case Converter::Bool: {
        QM_TRY_ASSIGN(const bool b, rows::readBool(value, context));
        return std::string(b ? "true" : "false");
    }
    case Converter::Vec2: {
        QM_TRY_ASSIGN(const rows::Vec2 v, rows::readVec2(value, context));
        const float numbers[] = {v.x, v.y};
        return numbersText(numbers);
    }
    case Converter::Vec3: {
        QM_TRY_ASSIGN(const rows::Vec3 v, rows::readVec3(value, context));
        const float numbers[] = {v.x, v.y, v.z};
        return numbersText(numbers);
    }
    case Converter::IntList: {
        QM_TRY_ASSIGN(const std::span<const int32_t> list, rows::readIntList(value, context));
        std::string out = "[";
        // The opening bracket already counts as one character, so a comma is added only from the
        // second number on.
        for (const int32_t n : list) out += (out.size() > 1 ? "," : "") + std::to_string(n);
        return out + "]";
    }
    case Converter::IntSum: {
        rows::IntSum sum;
        QM_TRY(rows::readIntSum(sum, value, false, context));
        std::string out = std::to_string(sum.constant);
        // Term slots that are not present are skipped. The operator is kept apart from the
        // fallback, so subtracting a term with fallback 2 prints " -a:2", while adding one with
        // fallback -1 prints " +b:-1".
        for (const rows::IntSumTerm& term : sum.terms)
            if (term.present)
                out += std::string(term.negated ? " -" : " +") + std::string(term.name) + ":" +
                       std::to_string(term.fallback);
        return out;
    }
    case Converter::TunedInt: {
        QM_TRY_ASSIGN(const rows::TunedInt tuned, rows::readTunedInt(value, context));
        // A plain number has no name, so 7 prints as ":7", while a record named "gap" with d = 2
        // prints as "gap:2".
        return std::string(tuned.name) + ":" + std::to_string(tuned.d);
    }
    case Converter::String: {
        QM_TRY_ASSIGN(const std::string_view text, rows::readString(value, context));
        return std::string(text);
    }
    case Converter::Word: {
        QM_TRY_ASSIGN(const uint8_t word, rows::readWord(value, kWords, context));
        // The uint8_t is promoted to int here, so the result is the digit "6" and not a character
        // with that code.
        return std::to_string(word);
    }
    }
    return std::string();
}

TEST(RowReader, ConvertersAcceptTheirFormsAndRefuseTheRestWithTheirCodes)
{
    using C = Converter;
    const Error ok = Error::None;
    const Error bad = Error::BadRow;
    // In a quoted int list, spaces and commas separate and empty pieces are skipped, so "1, 2,,3 "
    // gives three numbers, while tabs and semicolons are refused. An underscore is allowed between
    // digits only, and 2147483648 is refused as one past the largest int. Sums behave differently:
    // 2147483647 + 1 wraps to the smallest int. A sum holds two adjust terms at most, and a third
    // is refused. Words must match in case, although adjust, list and field names need not.
    const ConverterCase cases[] = {
        {C::Int, "5", ok, {}, "5"},
        {C::Int, "--5", ok, {}, "5"},
        {C::Int, "-5", ok, {}, "-5"},
        {C::Int, "5.0", bad, ValueError::ExpectedNumber, ""},
        {C::Int, "\"5\"", bad, ValueError::ExpectedNumber, ""},
        {C::Int, "true", bad, ValueError::ExpectedNumber, ""},
        {C::Int, "nil", bad, ValueError::ExpectedNumber, ""},
        {C::Int, "!1", bad, ValueError::ExpectedNumber, ""},
        {C::Int, "five", bad, ValueError::ExpectedNumber, ""},
        {C::Int, "[1]", bad, ValueError::ExpectedNumber, ""},
        {C::Int, "1 + 1", bad, ValueError::ExpectedNumber, ""},
        {C::Unsigned, "7", ok, {}, "7"},
        {C::Unsigned, "-7", bad, ValueError::OutOfRange, ""},
        {C::Float, "2", ok, {}, "+2.000000"},
        {C::Float, "-0", ok, {}, "-0.000000"},
        {C::Float, "-2.5", ok, {}, "-2.500000"},
        {C::Float, "\"2\"", bad, ValueError::ExpectedNumber, ""},
        {C::Bool, "true", ok, {}, "true"},
        {C::Bool, "false", ok, {}, "false"},
        {C::Bool, "-1", ok, {}, "true"},
        {C::Bool, "0", ok, {}, "false"},
        {C::Bool, "nil", bad, ValueError::ExpectedNumber, ""},
        {C::Vec2, "[1, 2]", ok, {}, "1.000000 2.000000"},
        {C::Vec2, "[1]", bad, ValueError::ListLength, ""},
        {C::Vec3, "[1, 2]", bad, ValueError::ListLength, ""},
        {C::Vec3, "5", bad, ValueError::ExpectedList, ""},
        {C::Vec3, "LIST(1, 2, 3)", ok, {}, "1.000000 2.000000 3.000000"},
        {C::Vec3, "list(x = 1)", bad, ValueError::ExpectedList, ""},
        {C::Vec3, "[1, \"a\", 3]", bad, ValueError::ExpectedNumber, ""},
        {C::IntList, "\"1, 2,,3 \"", ok, {}, "[1,2,3]"},
        {C::IntList, "\"1;2\"", bad, ValueError::BadListNumber, ""},
        {C::IntList, "\"1,\t2\"", bad, ValueError::BadListNumber, ""},
        {C::IntList, "\"\"", ok, {}, "[]"},
        {C::IntList, "\" , ,\"", ok, {}, "[]"},
        {C::IntList, "\"-1_000 +2\"", ok, {}, "[-1000,2]"},
        {C::IntList, "\"_1\"", bad, ValueError::BadListNumber, ""},
        {C::IntList, "\"1_\"", bad, ValueError::BadListNumber, ""},
        {C::IntList, "\"2147483648\"", bad, ValueError::BadListNumber, ""},
        {C::IntList, "\"-2147483648\"", ok, {}, "[-2147483648]"},
        {C::IntList, "[]", ok, {}, "[]"},
        {C::IntList, "list(4, -5)", ok, {}, "[4,-5]"},
        {C::IntList, "[4, x]", bad, ValueError::ExpectedNumber, ""},
        {C::IntList, "4", bad, ValueError::ExpectedString, ""},
        {C::IntSum, "10 - adjust(\"a\", 2) + adjust(\"b\", -1)", ok, {}, "10 -a:2 +b:-1"},
        {C::IntSum, "adjust(\"a\", 1) + adjust(\"b\", 1) + adjust(\"c\", 1)", bad, ValueError::TooManyAdjust, ""},
        {C::IntSum, "2 * 3", bad, ValueError::ExpectedNumberOrAdjust, ""},
        {C::IntSum, "-(1 - 3)", ok, {}, "2"},
        {C::IntSum, "2147483647 + 1", ok, {}, "-2147483648"},
        {C::IntSum, "ADJUST(\"a\", 1)", ok, {}, "0 +a:1"},
        {C::IntSum, "tune(\"a\", 1)", bad, ValueError::ExpectedAdjust, ""},
        {C::IntSum, "adjust(\"a\")", bad, ValueError::ExpectedAdjust, ""},
        {C::IntSum, "adjust(a, 1)", bad, ValueError::ExpectedString, ""},
        {C::IntSum, "1.5", bad, ValueError::ExpectedNumberOrAdjust, ""},
        {C::TunedInt, "7", ok, {}, ":7"},
        {C::TunedInt, "-7", bad, ValueError::ExpectedRecord, ""},
        {C::TunedInt, "T(d = -7)", ok, {}, ":-7"},
        {C::TunedInt, "T(name = \"gap\")", bad, ValueError::MissingField, ""},
        {C::TunedInt, "T(NAME = \"gap\", d = 2)", ok, {}, "gap:2"},
        {C::TunedInt, "T(2)", bad, ValueError::Positional, ""},
        {C::TunedInt, "T(e = 2)", bad, ValueError::UnknownField, ""},
        {C::TunedInt, "7.0", bad, ValueError::ExpectedRecord, ""},
        {C::String, "\"a b\"", ok, {}, "a b"},
        {C::String, "ab", bad, ValueError::ExpectedString, ""},
        {C::String, "3", bad, ValueError::ExpectedString, ""},
        {C::String, "nil", bad, ValueError::ExpectedString, ""},
        {C::String, "[\"a\"]", bad, ValueError::ExpectedString, ""},
        {C::Word, "sleep", ok, {}, "6"},
        {C::Word, "\"sleep\"", ok, {}, "6"},
        {C::Word, "classic::name(\"gas\")", ok, {}, "3"},
        {C::Word, "Gas", bad, ValueError::UnknownName, ""},
        {C::Word, "sleepy", bad, ValueError::UnknownName, ""},
        {C::Word, "\"\"", bad, ValueError::UnknownName, ""},
        {C::Word, "3", bad, ValueError::ExpectedString, ""},
    };
    for (const ConverterCase& c : cases) {
        const std::string source = "Probe(v = " + std::string(c.value) + ");";
        RowCalls calls(source);
        // The next lines take the first argument of the first call, so a source that did not parse
        // into exactly one call must stop the test here.
        ASSERT_EQ(calls.calls.size(), 1u) << source;
        rows::ReadContext context{calls.arena};
        const Result<std::string> read = readAs(c.converter, calls.value(0), context);
        if (c.error == Error::None) {
            // Asserted, since the result is dereferenced next; the message carries the context's
            // code to show why a read was refused.
            ASSERT_TRUE(read.ok()) << source << " code " << static_cast<int>(context.code);
            EXPECT_EQ(*read, c.expected) << source;
        } else {
            ASSERT_FALSE(read.ok()) << source;
            EXPECT_EQ(read.error(), c.error) << source;
            EXPECT_EQ(context.code, c.code) << source;
        }
    }
}

// Made rows never pass the parser: hand-built chains deeper than its limit.
TEST(RowReader, WalksStopAtTheParsersDepth)
{
    std::pmr::monotonic_buffer_resource arena;
    // 100,000 minus signs above one literal. The nodes point at each other inside the vector, so
    // it must not be resized once they are linked.
    std::vector<Expr> nodes(100'001);
    nodes.back().literal.value = Value::ofInt(5);
    // Stops one short of the end, so the last node stays the literal 5 that closes the chain.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        nodes[i].kind = ExprKind::Unary;
        nodes[i].unary = {&nodes[i + 1], UnaryOp::Minus};
    }
    rows::ReadContext context{arena};
    // An even number of minus signs would give 5 if the walk went all the way, so a refusal shows
    // that the depth limit stopped it.
    const Result<int32_t> deep = rows::readInt(nodes[0], context);
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(context.code, ValueError::NotAValue);
    // Overwrites the code left by the previous read. Otherwise the next check would pass even if
    // readFloat set no code of its own.
    context.code = ValueError::Positional;
    EXPECT_FALSE(rows::readFloat(nodes[0], context).ok());
    EXPECT_EQ(context.code, ValueError::NotAValue);
    rows::IntSum sum;
    context.code = ValueError::Positional;
    EXPECT_FALSE(rows::readIntSum(sum, nodes[0], false, context).ok());
    EXPECT_EQ(context.code, ValueError::NotAValue);
    // Starts 200 minus signs above the literal, which is within the limit. The count is even, so
    // the signs cancel and the result is 5.
    const Result<int32_t> shallow = rows::readInt(nodes[nodes.size() - 201], context);
    ASSERT_TRUE(shallow.ok());
    EXPECT_EQ(*shallow, 5);
}

TEST(RowReader, NegationWrapsAtTheSmallestInt)
{
    std::pmr::monotonic_buffer_resource arena;
    Expr literal;
    // The smallest int has no positive counterpart, and negating it directly would be undefined
    // signed overflow. The reader must wrap, which gives the same number back.
    literal.literal.value = Value::ofInt(std::numeric_limits<int32_t>::min());
    Expr minus;
    minus.kind = ExprKind::Unary;
    minus.unary = {&literal, UnaryOp::Minus};
    rows::ReadContext context{arena};
    // A refusal would show up as 0, which differs from the expected value, so this one line checks
    // both success and result.
    EXPECT_EQ(rows::readInt(minus, context).valueOr(0), std::numeric_limits<int32_t>::min());
    rows::IntSum sum;
    // The sum reader negates constants on its own path, so the wrap is checked there as well.
    ASSERT_TRUE(rows::readIntSum(sum, minus, false, context).ok());
    EXPECT_EQ(sum.constant, std::numeric_limits<int32_t>::min());
}

TEST(RowReader, ReferenceKeysAndRequiredFields)
{
    struct Case {
        std::string_view source;
        bool withBase;
        ValueError code;  // NotAValue: read succeeds
        std::string_view name;
        uint32_t id;
    };
    // Writing fighter replaces the whole key, while fighter_class sets only its name. So 7
    // followed by "c" gives both, but "c" followed by 7 loses the name. The key has to be written
    // even when there is a base, which is why KillIcon() fails with one; the icon may be
    // inherited.
    const Case cases[] = {
        {"KillIcon(fighter = \"f\")", false, ValueError::MissingField, "", 0},
        {"KillIcon(fighter = \"f\")", true, ValueError::NotAValue, "f", 0},
        {"KillIcon(fighter_class = \"c\", icon = \"i\")", false, ValueError::MissingField, "", 0},
        {"KillIcon(fighter = 7, fighter_class = \"c\", icon = \"i\")", false, ValueError::NotAValue, "c", 7},
        {"KillIcon(fighter_class = \"c\", fighter = 7, icon = \"i\")", false, ValueError::NotAValue, "", 7},
        {"KillIcon(fighter = \"x\", icon = 3)", false, ValueError::ExpectedString, "", 0},
        {"KillIcon(fighter = 1.5, icon = \"i\")", false, ValueError::ExpectedNumber, "", 0},
        {"KillIcon()", true, ValueError::MissingField, "", 0},
    };
    for (const Case& c : cases) {
        RowCalls calls(std::string(c.source) + ";");
        rows::ReadContext context{calls.arena};
        // The base key has id 4, yet fighter = "f" expects id 0: a key is not merged with the
        // base's, unlike the icon and the note, which are taken over when omitted.
        const rows::KillIconRow base{{"base", 4}, "old", "a note"};
        rows::KillIconRow row;
        const Status status = rows::readRow(&row, calls[0], c.withBase ? &base : nullptr, rows::kKillIconShape,
                                            context);
        // NotAValue marks the cases that should succeed, so it cannot also be expected as a
        // refusal in this table.
        if (c.code != ValueError::NotAValue) {
            ASSERT_FALSE(status.ok()) << c.source;
            EXPECT_EQ(context.code, c.code) << c.source;
            continue;
        }
        ASSERT_TRUE(status.ok()) << c.source << " code " << static_cast<int>(context.code);
        EXPECT_EQ(row.fighter.name, c.name) << c.source;
        EXPECT_EQ(row.fighter.id, c.id) << c.source;
        // The note is not written in any of the sources, so it can come only from the base row or
        // stay empty.
        EXPECT_EQ(row.note, c.withBase ? "a note" : "") << c.source;
    }
}

} // namespace
} // namespace qm
