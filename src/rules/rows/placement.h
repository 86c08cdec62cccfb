// Where an effect part is shown (`Placement`) and the Adjust values effect
// parts are written with: a number (a constant) or a call read as a float
// Adjust. Shared by every effect part and by projectile flights.
#pragma once

#include "rules/rows/adjust.h"
#include "rules/reader/convert.h"

#include <cstdint>
#include <variant>

namespace qm::rows {

struct AdjustVec3 {
    tunables::Adjust x;
    tunables::Adjust y;
    tunables::Adjust z;
};

struct TowardSpec {
    tunables::Adjust r;
    tunables::Adjust up;
};

struct SkySpec {
    tunables::Adjust h;
    tunables::Adjust dist;
};

struct ChainSpec {
    float lift = 0;
    uint32_t n = 0;  // stored as read; the effect code caps it where used
    uint32_t delay = 0;
};

// A raise above the target point, or above each fighter of the attack's zone.
struct TargetLift {
    float lift = 0;
};
struct EachHitLift {
    float lift = 0;
};

enum class PlacementKind : uint8_t { Self = 0, Toward = 1, Target = 2, EachHit = 3, Sky = 4, Chain = 5 };

// The alternatives in tag order: the index is the `PlacementKind`.
struct Placement {
    std::variant<AdjustVec3, TowardSpec, TargetLift, EachHitLift, SkySpec, ChainSpec> value;

    PlacementKind kind() const { return static_cast<PlacementKind>(value.index()); }
};

// A number written where an Adjust goes: no setting, the number as default.
constexpr tunables::Adjust constantAdjust(float value)
{
    tunables::Adjust constant;
    constant.fallback = value;
    return constant;
}

// A number (a constant) or a call read as a float Adjust. Else ExpectedNumber.
Result<tunables::Adjust> readAdjustValue(const Expr& value, ReadContext& context);
// list(...) or [...] of exactly three Adjust values: ExpectedList, ListLength.
Result<AdjustVec3> readAdjustVec3(const Expr& value, ReadContext& context);
// A placement call: ExpectedTagCall, UnknownKind, ExpectedTagValue, and the
// codes of its fields.
Result<Placement> readPlacement(const Expr& value, ReadContext& context);

// Whether a call is written with one positional argument and nothing else.
bool isSingleValue(const CallExpr& call);
// The two spellings of a call with named fields: kind(field = ...) or
// kind(Type(field = ...)), whose inner name is not checked; a single
// argument that is not a call is ExpectedRecord.
Result<const CallExpr*> fieldsCall(const CallExpr& call, ReadContext& context);

} // namespace qm::rows
