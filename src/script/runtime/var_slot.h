// One object variable: its value and the declared kind that the world's
// writers keep when they store into it.
#pragma once

#include "script/values/type_kind.h"
#include "script/values/value.h"

namespace qm {

struct VarSlot {
    Value value;
    TypeKind kind = TypeKind::Other;
};

static_assert(std::is_trivially_copyable_v<VarSlot>);

} // namespace qm
