// The call nodes of the evaluator (calls by name and method calls), shared by
// eval.cpp and eval_call.cpp only.
#pragma once

#include "script/runtime.h"

namespace qm::evaluation {

Error callByName(Runtime& runtime, CallFrame& frame, const CallExpr& call, Value& out);
Error methodCall(Runtime& runtime, CallFrame& frame, const MethodCall& call, const Expr& objectExpr, Value& out);

} // namespace qm::evaluation
