// The engine fields scripts read on a fighter without declaring them (its
// side, tile and battle state), and the action numbers scripts store into an
// int "action" variable as words. The Runtime's field hooks.
#pragma once

#include "rules/lookups/rules_state.h"
#include "script/values/value.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {
struct Object;
struct Runtime;
struct World;
}

namespace qm::natives {

// In a battle, for the object's fighter: "side" ("hero", "enemy", "neutral",
// "civilian"), "alive", "tile" ([x, y]), "asleep", "second_turn" and
// "avenging" (the fighter it is forced on, or nil). None for another name,
// outside a battle, without a fighter, or when the tile cannot be made.
std::optional<Value> fighterField(World& world, Object& object, std::string_view name);

// The engine field reader: `context` is the World.
std::optional<Value> readHostField(void* context, Runtime& runtime, Object& object, std::string_view name);

// "none" 0 and "walk" -1 (exact bytes); else the id of the first Action row
// of the rules in force whose name is the text ignoring ASCII case; none
// without one.
std::optional<int32_t> actionCode(const rules::RulesState& rules, std::string_view text);

// The engine field writer: for a variable "action" or "action" and one digit
// (letters in any case), the text's action code. `context` is the World.
std::optional<int32_t> writeHostField(void* context, std::string_view variable, std::string_view text);

} // namespace qm::natives
