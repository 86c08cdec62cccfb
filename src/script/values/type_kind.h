// The declared type of a field, parameter, local or object variable, as one
// byte. Its numbers are not those of ValueTag.
#pragma once

#include <cstdint>

namespace qm {

enum class TypeKind : uint8_t {
    Int = 0,
    Float = 1,
    String = 2,
    Object = 3,
    Bool = 4,
    Other = 5, // any other declared type, or none
};

} // namespace qm
