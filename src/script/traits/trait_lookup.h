// Indexes over the traits table by interned name id, built once per process,
// for the look-ups the interpreter makes on every call: which component
// methods calls by name may not reach, and which native method a name calls.
#pragma once

#include "script/values/names.h"

#include <string_view>

namespace qm {

struct Trait;
struct TraitMethod;

namespace traits {

struct NativeMethodRef {
    const Trait* trait = nullptr;
    const TraitMethod* method = nullptr;
};

// The first native method, over the table's traits and each trait's methods in
// order, whose name is byte-equal to `name`; `id` is the name's interned id.
NativeMethodRef findNativeMethod(names::NameId id, std::string_view name);

// True when calls by name may not reach a component method of this name: a
// live method of Game in any ASCII case, or of Fighter byte for byte.
bool hiddenFromComponents(names::NameId id, std::string_view name);

} // namespace traits

} // namespace qm
