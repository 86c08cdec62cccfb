// The value converters every row reader shares: each takes one value
// expression of a row block and gives the field's value, or BadRow with the
// reason in the read context. None evaluates anything; an expression of an
// unexpected kind is refused with the form's code.
#pragma once

#include "platform/result.h"
#include "rules/reader/value_error.h"
#include "script/front/ast_expr.h"

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>

namespace qm::rows {

// Walks over a value stop at the parser's nesting depth: a made row never
// passed the parser, so its depth is not bounded otherwise.
inline constexpr uint32_t kMaxValueDepth = 256;

// What one read carries: the reason of the last refusal (preset to "not a
// value" by the caller) and the rules arena that list fields allocate from.
struct ReadContext {
    std::pmr::memory_resource& arena;
    ValueError code = ValueError::NotAValue;

    Error fail(ValueError why)
    {
        code = why;
        return Error::BadRow;
    }
};

struct Vec2 {
    float x = 0;
    float y = 0;
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// One tunable term of an integer sum.
struct IntSumTerm {
    std::string_view name;
    int32_t fallback = 0;
    bool negated = false;
    bool present = false;
};

// A constant and up to two tunable terms, evaluated when used.
struct IntSum {
    IntSumTerm terms[2];
    int32_t constant = 0;
};

// A tunable name (empty for a plain number) and its default.
struct TunedInt {
    std::string_view name;
    int32_t d = 0;
};

// One listed word of a word field and the number the row stores for it.
struct Word {
    std::string_view text;
    uint8_t value = 0;
};

// The string rule: a string literal's bytes (not copied). Else ExpectedString.
Result<std::string_view> readString(const Expr& value, ReadContext& context);
// The text of a word: a bare name, the name of classic::name, or a string
// literal's bytes. Other forms: ExpectedString.
Result<std::string_view> readWordText(const Expr& value, ReadContext& context);
// The word rule: a bare name, classic::name("word") or a string literal,
// compared byte for byte with the list. Other forms: ExpectedString; an
// unlisted word: UnknownName.
Result<uint8_t> readWord(const Expr& value, std::span<const Word> words, ReadContext& context);

// An int literal or unary minus of one (wrapping). Else ExpectedNumber.
Result<int32_t> readInt(const Expr& value, ReadContext& context);
// readInt, then a negative value is OutOfRange.
Result<uint32_t> readUnsigned(const Expr& value, ReadContext& context);
// An int or float literal, or unary minus of one (flipping the sign bit).
Result<float> readFloat(const Expr& value, ReadContext& context);
// true or false, else readInt and non-zero.
Result<bool> readBool(const Expr& value, ReadContext& context);
// A list of exactly two (three) numbers: ExpectedList, ListLength, or the item's code.
Result<Vec2> readVec2(const Expr& value, ReadContext& context);
Result<Vec3> readVec3(const Expr& value, ReadContext& context);
// A list of ints, or a string of decimal ints separated by commas and blanks.
// Allocated from the context's arena (OutOfMemory); empty needs no storage.
Result<std::span<const int32_t>> readIntList(const Expr& value, ReadContext& context);
// Adds the value into the sum with the sign (negative when set): ints,
// unary minus, + and -, and adjust("name", default) terms.
Status readIntSum(IntSum& sum, const Expr& value, bool negative, ReadContext& context);
// An int literal, or T(name = "...", d = int).
Result<TunedInt> readTunedInt(const Expr& value, ReadContext& context);
// list(a, b) (any case, no named arguments) or [a, b]: the items; empty otherwise.
std::span<Expr* const> listItems(const Expr& value);
// Whether listItems takes the value as a list (an empty one included).
bool isListForm(const Expr& value);

} // namespace qm::rows
