// The engine's own answers for the classic marks: what each mark answers
// when an event reaches its component, and what it does to the battle. The
// Runtime's native component caller.
#pragma once

#include "script/runtime/hooks.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::natives {

// The answer of the mark of kind `markKind` (a ClassicMark) on `component`
// to the event `method` with the event's arguments. The World is the one the
// Runtime's field hooks were installed with; without it nothing answers.
// Never fails: a missing battle, fighter, level, variable or divisor is no
// answer.
CallResult callClassicMark(Runtime& runtime, Object& component, uint8_t markKind, std::string_view method,
                           std::span<const Value> args);

} // namespace qm::natives
