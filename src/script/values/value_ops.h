// The binary operators of the script language on values: the checks and
// results behind a binary operator node, and the text of a type fault.
#pragma once

#include "platform/result.h"
#include "script/values/binary_op.h"
#include "script/values/value.h"

#include <memory_resource>
#include <string_view>

namespace qm {

// eq and ne on any values; arithmetic, ordering and mod on two numbers (mod of
// ints by 0 or -1 gives 0; with a float, the truncated remainder as floats);
// add of two strings concatenated into `strings`. Comparisons give
// Value::ofTruth(..., classicFrame). Operands of other kinds are ScriptFault
// with nothing written: the caller reports binaryFaultMessage(). Concatenation
// may fail with OutOfMemory.
Result<Value> applyBinaryOp(BinaryOp op, const Value& left, const Value& right, bool classicFrame,
                            std::pmr::memory_resource& strings);

// The message of a ScriptFault from applyBinaryOp: left's printed form, " ",
// the operator's name, " ", right's printed form (`"abc" sub 1`).
Result<std::string_view> binaryFaultMessage(std::pmr::memory_resource& arena, BinaryOp op, const Value& left,
                                            const Value& right);

} // namespace qm
