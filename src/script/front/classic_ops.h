// The classic bridge's name tables: the operator names that classic:: calls and
// the classic compiler map to ClassicOp codes, and the error names that
// classic::fail accepts.
#pragma once

#include "platform/error.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

enum class ClassicOp : uint8_t {
    Add = 0,
    Sub = 1,
    Mul = 2,
    Div = 3,
    Eq = 4,
    Ne = 5,
    Lt = 6,
    Le = 7,
    Gt = 8,
    Ge = 9,
    And = 10,
    Or = 11,
    Neg = 12,
    Not = 13,
    Truthy = 14,
};

namespace classic {

// The operator of an exactly written name ("add", "truthy", ...), or none.
std::optional<ClassicOp> opCodeOf(std::string_view name);

// The name that opCodeOf maps to the code.
std::string_view opName(ClassicOp op);

// How many operands the operator takes: 1 for neg, not and truthy, else 2.
int operandCount(ClassicOp op);

// The front end's error of an exactly written error name ("ParseError", ...):
// OutOfMemory, UnexpectedChar, UnterminatedString, UnterminatedComment,
// ParseError, ScriptNotFound, IncludeCycle, UnknownDirective; none otherwise.
std::optional<Error> errorFromName(std::string_view name);

} // namespace classic

} // namespace qm
