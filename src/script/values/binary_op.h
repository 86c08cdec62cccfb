// The operator code of a binary operator node, shared by the parse tree and
// the values' arithmetic, with the name that script error texts use.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// The classic operators add, sub, mul, div, lt, le, gt and ge carry the same
// numbers, so the classic evaluator hands its codes to Value::binaryOp as is.
enum class BinaryOp : uint8_t {
    Add = 0, // +
    Sub = 1, // -
    Mul = 2, // *
    Div = 3, // /
    Eq = 4,  // ==
    Ne = 5,  // !=
    Lt = 6,  // <
    Le = 7,  // <=
    Gt = 8,  // >
    Ge = 9,  // >=
    Mod = 10, // %
};

// "add", "sub", ... "mod"; "?" for a byte that is no operator.
constexpr std::string_view binaryOpName(BinaryOp op)
{
    constexpr std::string_view kNames[] = {"add", "sub", "mul", "div", "eq", "ne", "lt", "le", "gt", "ge", "mod"};
    const auto index = static_cast<uint8_t>(op);
    return index < 11 ? kNames[index] : std::string_view("?");
}

} // namespace qm
