// The engine's readers and writers of object variables by name: a position
// of three floats, the mesh name, the explodable flag, the key under which
// rule rows match an object, and the two class names rule rows and the
// host trait look at. The per-name accessors (getVar, varInt, setVarInt)
// are the script runtime's; this file names the instances the world uses.
#pragma once

#include "rules/lookups/row_key.h"
#include "script/runtime/hook_families.h"

#include <optional>
#include <string_view>

namespace qm::rules {
class RulesState;
}

namespace qm {
struct Class;
struct Object;
struct Runtime;
}

namespace qm::objectVars {

// The engine-known variables the world model reads and writes.
inline VarSlot* angle(const Object& object) { return getVar<"angle">(object); }
inline VarSlot* place(const Object& object) { return getVar<"place">(object); }
inline VarSlot* hp(const Object& object) { return getVar<"hp">(object); }
inline VarSlot* maxHp(const Object& object) { return getVar<"max_hp">(object); }
inline VarSlot* explodableVar(const Object& object) { return getVar<"explodable">(object); }
inline VarSlot* x(const Object& object) { return getVar<"x">(object); }
inline VarSlot* y(const Object& object) { return getVar<"y">(object); }
inline VarSlot* z(const Object& object) { return getVar<"z">(object); }
inline VarSlot* owner(const Object& object) { return getVar<"owner">(object); }
inline VarSlot* framesPerSecond(const Object& object) { return getVar<"frames_per_second">(object); }
inline VarSlot* classicId(const Object& object) { return getVar<"classic_id">(object); }
inline VarSlot* walkRange(const Object& object) { return getVar<"walk_range">(object); }
inline VarSlot* mesh(const Object& object) { return getVar<"mesh">(object); }

inline int32_t placeInt(const Object& object) { return varInt<"place">(object); }
inline int32_t hpInt(const Object& object) { return varInt<"hp">(object); }
inline int32_t maxHpInt(const Object& object) { return varInt<"max_hp">(object); }
inline int32_t gender(const Object& object) { return varInt<"gender">(object); }
inline int32_t explosive(const Object& object) { return varInt<"explosive">(object); }
inline int32_t outsideParty(const Object& object) { return varInt<"outside_party">(object); }
inline int32_t framesPerSecondInt(const Object& object) { return varInt<"frames_per_second">(object); }
inline int32_t classicIdInt(const Object& object) { return varInt<"classic_id">(object); }

inline VarSlot* setHp(Object& object, int32_t value) { return setVarInt<"hp">(object, value); }
inline VarSlot* setCount(Object& object, int32_t value) { return setVarInt<"count">(object, value); }
inline VarSlot* setPlace(Object& object, int32_t value) { return setVarInt<"place">(object, value); }

struct Position {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The variable as a float (a text trimmed and parsed, 0 when it does not
// parse); 0 for none.
float asFloat(const VarSlot* slot);
// The object's "speed_scale" as a float when it is above 0, else 1.0 (also
// without the variable, or for a value that is not a number).
float speedScale(const Object& object);
// Writes a number keeping the declared kind: an int-declared variable takes
// it truncated toward zero (0 from 2^63 on and for NaN), any other the float.
// Nothing for none.
void storeCoordinate(VarSlot* slot, float value);

// "x", "y" and "z" as floats; a missing one is 0.
Position position(const Object& object);
// Writes each of "x", "y", "z" the object has: an int-declared one takes the
// number truncated toward zero (0 from 2^63 on and for NaN), any other the
// float. Missing ones are skipped.
void setPosition(Object& object, float x, float y, float z);
// The "mesh" text when it holds a string, else empty.
std::string_view meshName(const Object& object);
// The "areaname" text when it holds a string, else empty (also without it).
std::string_view areaName(const Object& object);
// A variable named at run time: none when the object lacks it, and also when
// no script ever interned the name (nothing is interned by asking).
VarSlot* varByName(const Object& object, std::string_view name);
// That variable as an int (Value::toInt); 0 without it.
int32_t intVarByName(const Object& object, std::string_view name);
// Absent while the engine's own rules are off or without the variable;
// otherwise whether it converts to a non-zero integer.
std::optional<bool> explodable(const Object& object, bool engineRules);
// The key rule rows match the object under: its "classic_id", and while the
// engine's own rules are on its class's base name and its own name.
rules::RowKey ruleKey(Runtime& runtime, Object& object, rules::RulesState& rules);

} // namespace qm::objectVars

namespace qm::classNames {

// The name rule rows know the class by, computed once and kept in
// `cls.ruleName`: the first classic-looking file name among the string
// literals of the chain's "init" (cw_, ca_, ci_, ft_ or wp_ and more than two
// characters before its extension), else the class's own last path
// component without its extension. Computing it counts one classic fall-back.
// The text lives in the runtime's classArena; a failing literal listing falls
// back to the class's own name.
std::string_view baseName(Runtime& runtime, Class& cls, rules::RulesState& rules);
// True when the class or a parent is named "combatlevel" (exact case) in its
// last '/' component, less its last extension.
bool isCombatLevel(const Class& cls);

} // namespace qm::classNames
