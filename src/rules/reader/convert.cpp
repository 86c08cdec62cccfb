/*
 * Turns parsed value expressions into field values by looking only at node kinds and literal tags.
 * A refusal records its reason through context.fail and returns BadRow. The scalar readers are the
 * base: readUnsigned and readBool go through readInt, and the vector and list readers run a scalar
 * reader on each item. readInt and readFloat first peel minus signs with stripMinus. Strings come
 * back as views, so their text must outlive the row, while int lists are stored in the context's
 * arena.
 */
#include "rules/reader/convert.h"

#include "platform/checked.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <bit>
#include <limits>
#include <vector>

namespace qm::rows {
namespace {

bool isLiteralOf(const Expr& value, ValueTag tag)
{
    return value.kind == ExprKind::Literal && value.literal.value.tag == tag;
}

// Parses one token of an int list string: sign, digits, "_" between digits.
bool parseListToken(std::string_view token, int32_t& out)
{
    size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) negative = token[at++] == '-';
    // A sign with nothing after it is not a number.
    if (at == token.size()) return false;
    int64_t magnitude = 0;
    bool lastWasDigit = false;
    for (; at < token.size(); ++at) {
        const char c = token[at];
        if (c == '_') {
            // An underscore needs a digit before it and something after it: "1_000" gives 1000,
            // while "_1", "1_" and "1__0" are refused.
            if (!lastWasDigit || at + 1 == token.size()) return false;
            lastWasDigit = false;
            continue;
        }
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // The bound is 2147483648, one past the largest int32_t, so that "-2147483648" can pass.
        // Testing after each digit also keeps a very long token from overflowing the int64_t.
        if (magnitude > int64_t{1} << 31) return false;
        lastWasDigit = true;
    }
    if (!lastWasDigit) return false;
    const int64_t signedValue = negative ? -magnitude : magnitude;
    // Without a minus sign, a magnitude of 2147483648 gets this far and is refused here.
    if (signedValue > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(signedValue);
    return true;
}

// A number under any count of unary minus signs: the chain is walked in a
// loop, and only its length is bounded.
struct Negated {
    const Expr* operand = nullptr;
    bool negative = false;
};

// Gives the innermost operand and whether an odd number of minus signs stood before it: two signs
// before 5 give 5 and false. The operand's own kind is left for the caller to check.
Result<Negated> stripMinus(const Expr& value, ReadContext& context)
{
    Negated out{&value, false};
    for (uint32_t depth = 0; out.operand->kind == ExprKind::Unary; ++depth) {
        if (out.operand->unary.op != UnaryOp::Minus) return context.fail(ValueError::ExpectedNumber);
        // depth counts the signs already peeled, so 256 of them pass and one more is refused.
        if (depth >= kMaxValueDepth) return context.fail(ValueError::NotAValue);
        out.negative = !out.negative;
        out.operand = out.operand->unary.operand;
    }
    return out;
}

// Walks the tree once, adding literals to sum.constant and adjust calls to sum.terms, with the
// sign handed down instead of applied to a result. For 5 minus the difference adjust("a", 3) - 2,
// the constant becomes 5 + 2 = 7 and the term is stored as negated. The value is added to what the
// sum already holds, and a failure leaves the parts read so far in it.
Status readIntSumAt(IntSum& sum, const Expr& value, bool negative, ReadContext& context, uint32_t depth)
{
    if (depth > kMaxValueDepth) return context.fail(ValueError::NotAValue);
    switch (value.kind) {
    case ExprKind::Literal:
        // A break from any of these cases ends in the shared ExpectedNumberOrAdjust refusal below
        // the switch.
        if (value.literal.value.tag != ValueTag::Int) break;
        {
            // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined:
            // 2147483647 plus 1 becomes -2147483648.
            const uint32_t item = static_cast<uint32_t>(value.literal.value.asInt());
            const uint32_t total = negative ? static_cast<uint32_t>(sum.constant) - item
                                            : static_cast<uint32_t>(sum.constant) + item;
            sum.constant = static_cast<int32_t>(total);
        }
        return success();
    case ExprKind::Unary:
        if (value.unary.op != UnaryOp::Minus) break;
        return readIntSumAt(sum, *value.unary.operand, !negative, context, depth + 1);
    case ExprKind::Binary:
        if (value.binary.op != BinaryOp::Add && value.binary.op != BinaryOp::Sub) break;
        QM_TRY(readIntSumAt(sum, *value.binary.left, negative, context, depth + 1));
        // Only the right side of a subtraction flips the inherited sign, so a - b under a minus
        // adds -a and +b.
        return readIntSumAt(sum, *value.binary.right, value.binary.op == BinaryOp::Sub ? !negative : negative,
                            context, depth + 1);
    case ExprKind::Call: {
        const CallExpr& call = value.call;
        if (!text::equalsIgnoreCase(call.name, "adjust") || call.args.size() != 2 || !call.named.empty())
            return context.fail(ValueError::ExpectedAdjust);
        QM_TRY_ASSIGN(const std::string_view name, readString(*call.args[0], context));
        QM_TRY_ASSIGN(const int32_t fallback, readInt(*call.args[1], context));
        // The term goes into the first free slot. Slots filled by an earlier readIntSum call on
        // the same sum count too, so a third adjust is refused however the calls are split.
        for (IntSumTerm& term : sum.terms) {
            if (term.present) continue;
            term = {name, fallback, negative, true};
            return success();
        }
        return context.fail(ValueError::TooManyAdjust);
    }
    default: break;
    }
    return context.fail(ValueError::ExpectedNumberOrAdjust);
}

} // namespace

Result<std::string_view> readString(const Expr& value, ReadContext& context)
{
    if (!isLiteralOf(value, ValueTag::String)) return context.fail(ValueError::ExpectedString);
    return value.literal.value.asString();
}

Result<std::string_view> readWordText(const Expr& value, ReadContext& context)
{
    if (value.kind == ExprKind::Path) return value.path.text;
    if (value.kind == ExprKind::ClassicVar) return value.classicVar.text;
    if (isLiteralOf(value, ValueTag::String)) return value.literal.value.asString();
    return context.fail(ValueError::ExpectedString);
}

Result<uint8_t> readWord(const Expr& value, std::span<const Word> words, ReadContext& context)
{
    QM_TRY_ASSIGN(const std::string_view word, readWordText(value, context));
    for (const Word& listed : words)
        if (listed.text == word) return listed.value;
    return context.fail(ValueError::UnknownName);
}

Result<int32_t> readInt(const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const Negated negated, stripMinus(value, context));
    const Expr* const at = negated.operand;
    const bool negative = negated.negative;
    if (!isLiteralOf(*at, ValueTag::Int)) return context.fail(ValueError::ExpectedNumber);
    // Negating the unsigned bits keeps the smallest int defined: the negative of -2147483648 wraps
    // back to itself.
    const uint32_t bits = static_cast<uint32_t>(at->literal.value.asInt());
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

Result<uint32_t> readUnsigned(const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const int32_t number, readInt(value, context));
    if (number < 0) return context.fail(ValueError::OutOfRange);
    return static_cast<uint32_t>(number);
}

Result<float> readFloat(const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const Negated negated, stripMinus(value, context));
    const Expr* const at = negated.operand;
    const bool negative = negated.negative;
    float number = 0;
    // An int literal becomes a float before the sign is applied, so a minus before 0 gives
    // negative zero, and magnitudes above 16777216 may be rounded.
    if (isLiteralOf(*at, ValueTag::Int)) number = static_cast<float>(at->literal.value.asInt());
    else if (isLiteralOf(*at, ValueTag::Float)) number = at->literal.value.asFloat();
    else return context.fail(ValueError::ExpectedNumber);
    if (negative) number = std::bit_cast<float>(std::bit_cast<uint32_t>(number) ^ 0x8000'0000u);
    return number;
}

Result<bool> readBool(const Expr& value, ReadContext& context)
{
    if (isLiteralOf(value, ValueTag::Bool)) return value.literal.value.asBool();
    // Anything but a bool literal is judged as an int, so a string here is refused with
    // ExpectedNumber.
    QM_TRY_ASSIGN(const int32_t number, readInt(value, context));
    return number != 0;
}

// An empty span can mean an empty list or no list at all, so callers that must tell them apart ask
// isListForm first.
std::span<Expr* const> listItems(const Expr& value)
{
    if (value.kind == ExprKind::List) return value.list.items.span();
    if (isListForm(value)) return value.call.args.span();
    return {};
}

bool isListForm(const Expr& value)
{
    return value.kind == ExprKind::List ||
           (value.kind == ExprKind::Call && text::equalsIgnoreCase(value.call.name, "list") &&
            value.call.named.empty());
}

namespace {

// The size of `out` sets the length the list must have. A bad item leaves the earlier elements
// written, which does no harm as readVec2 and readVec3 pass a local array and drop it on failure.
Status readFloats(const Expr& value, std::span<float> out, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.size() != out.size()) return context.fail(ValueError::ListLength);
    for (size_t i = 0; i < out.size(); ++i) {
        QM_TRY_ASSIGN(out[i], readFloat(*items[i], context));
    }
    return success();
}

} // namespace

Result<Vec2> readVec2(const Expr& value, ReadContext& context)
{
    float numbers[2];
    QM_TRY(readFloats(value, numbers, context));
    return Vec2{numbers[0], numbers[1]};
}

Result<Vec3> readVec3(const Expr& value, ReadContext& context)
{
    float numbers[3];
    QM_TRY(readFloats(value, numbers, context));
    return Vec3{numbers[0], numbers[1], numbers[2]};
}

Result<std::span<const int32_t>> readIntList(const Expr& value, ReadContext& context)
{
    if (isListForm(value)) {
        const std::span<Expr* const> items = listItems(value);
        // An empty list returns before the arena is asked for storage.
        if (items.empty()) return std::span<const int32_t>{};
        QM_TRY_ASSIGN(int32_t* const numbers, arena::allocateArray<int32_t>(context.arena, items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            QM_TRY_ASSIGN(numbers[i], readInt(*items[i], context));
        }
        return std::span<const int32_t>(numbers, items.size());
    }
    if (!isLiteralOf(value, ValueTag::String)) return context.fail(ValueError::ExpectedString);
    const std::string_view text = value.literal.value.asString();
    // The count is unknown until the text has been scanned, so the numbers gather here and are
    // copied to the arena once. The returned span must not view this vector, which is gone on
    // return.
    std::vector<int32_t> numbers;
    size_t at = 0;
    while (at < text.size()) {
        // Separators are skipped one by one and never make an empty item: "1,, 2," gives 1 and 2.
        if (text[at] == ',' || text[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && text[end] != ',' && text[end] != ' ') ++end;
        int32_t number = 0;
        if (!parseListToken(text.substr(at, end - at), number)) return context.fail(ValueError::BadListNumber);
        numbers.push_back(number);
        at = end;
    }
    if (numbers.empty()) return std::span<const int32_t>{};
    QM_TRY_ASSIGN(int32_t* const stored, arena::allocateArray<int32_t>(context.arena, numbers.size()));
    std::copy(numbers.begin(), numbers.end(), stored);
    return std::span<const int32_t>(stored, numbers.size());
}

Status readIntSum(IntSum& sum, const Expr& value, bool negative, ReadContext& context)
{
    return readIntSumAt(sum, value, negative, context, 0);
}

Result<TunedInt> readTunedInt(const Expr& value, ReadContext& context)
{
    // Only a bare int literal takes this path. A minus sign makes the value a Unary node, refused
    // below as ExpectedRecord, while d = -5 is accepted because it goes through readInt.
    if (isLiteralOf(value, ValueTag::Int)) return TunedInt{{}, value.literal.value.asInt()};
    if (value.kind != ExprKind::Call) return context.fail(ValueError::ExpectedRecord);
    const CallExpr& call = value.call;
    if (!call.args.empty()) return context.fail(ValueError::Positional);
    TunedInt out;
    // A flag is needed because d = 0 is a valid value and equals the default, so out.d cannot show
    // whether d was given.
    bool dGiven = false;
    for (const NamedArg& argument : call.named) {
        if (text::equalsIgnoreCase(argument.name, "name")) {
            QM_TRY_ASSIGN(out.name, readString(*argument.value, context));
        } else if (text::equalsIgnoreCase(argument.name, "d")) {
            QM_TRY_ASSIGN(out.d, readInt(*argument.value, context));
            dGiven = true;
        } else {
            return context.fail(ValueError::UnknownField);
        }
    }
    if (!dGiven) return context.fail(ValueError::MissingField);
    return out;
}

} // namespace qm::rows
