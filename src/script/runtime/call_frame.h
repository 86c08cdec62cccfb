// The state of one running function: its self object, local slots, return
// value, the function itself and the line being run, which errors report.
#pragma once

#include "script/front/ast_decl.h"
#include "script/values/type_kind.h"
#include "script/values/value.h"

#include <cstdint>
#include <string_view>

namespace qm {

struct Object;

struct LocalSlot {
    Value value;
    TypeKind kind = TypeKind::Other;
    bool assigned = false;
};

struct CallFrame {
    CallFrame() = default;
    // Every member from its argument; the return value is copied from one in
    // memory, so no member is first filled with zeros.
    CallFrame(Object* self, LocalSlot* locals, const CallFrame& blank)
        : self(self), locals(locals), localCount(blank.localCount), returnValue(blank.returnValue),
          function(blank.function), line(0)
    {
    }

    Object* self = nullptr;
    LocalSlot* locals = nullptr;
    uint64_t localCount = 0;
    Value returnValue;                // nil for a script function, the int 0 for a classic one
    const FnDecl* function = nullptr;
    uint32_t line = 0;

    // A compiled classic function: truth results are the ints 0 and 1. A
    // frame without a function counts as a script frame.
    bool classic() const { return function && !function->isScript; }
    std::string_view file() const { return function ? function->sourceName : std::string_view(); }
};

} // namespace qm
