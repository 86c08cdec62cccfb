/*
 * Linear searches over two constant tables turn operator names into codes and error names into
 * errors; an operator's code is its position in the name table, which serves both directions.
 */
#include "script/front/classic_ops.h"

#include <array>

namespace qm::classic {

namespace {

// The order must follow ClassicOp: "add" at 0 is Add, "truthy" at 14 is Truthy.
constexpr std::array<std::string_view, 15> kOpNames = {
    "add", "sub", "mul", "div", "eq", "ne", "lt", "le", "gt", "ge", "and", "or", "neg", "not", "truthy",
};

constexpr Error kFrontEndErrors[] = {
    Error::OutOfMemory,   Error::UnexpectedChar,  Error::UnterminatedString, Error::UnterminatedComment,
    Error::ParseError,    Error::ScriptNotFound,  Error::IncludeCycle,       Error::UnknownDirective,
};

} // namespace

std::optional<ClassicOp> opCodeOf(std::string_view name)
{
    // The bounds are the shortest and longest table names, "eq" and "truthy"; a longer name needs
    // a higher bound.
    if (name.size() < 2 || name.size() > 6) return std::nullopt;
    for (size_t i = 0; i < kOpNames.size(); ++i)
        if (kOpNames[i] == name) return static_cast<ClassicOp>(i);
    return std::nullopt;
}

std::string_view opName(ClassicOp op)
{
    const auto index = static_cast<size_t>(op);
    return index < kOpNames.size() ? kOpNames[index] : std::string_view("?");
}

int operandCount(ClassicOp op)
{
    return (op == ClassicOp::Neg || op == ClassicOp::Not || op == ClassicOp::Truthy) ? 1 : 2;
}

std::optional<Error> errorFromName(std::string_view name)
{
    for (Error error : kFrontEndErrors)
        if (errorName(error) == name) return error;
    return std::nullopt;
}

} // namespace qm::classic
