// The attach part of effect lists: an effect fastened to a link of the
// object's model, with an offset, a rotation and a scale, for some ticks.
#pragma once

#include "rules/reader/convert.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

namespace qm::rows {

enum class AttachRotationKind : uint8_t { Matrix = 0, Xyz = 1, Zy = 2 };

// The nine numbers of a 3x3 matrix in written order.
using RotationMatrix = std::array<float, 9>;
inline constexpr RotationMatrix kIdentityRotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The alternatives in tag order: a matrix, three angles or two (radians).
struct AttachRotation {
    std::variant<RotationMatrix, Vec3, Vec2> value{kIdentityRotation};

    AttachRotationKind kind() const { return static_cast<AttachRotationKind>(value.index()); }
};

struct AttachPart {
    std::string_view effect;
    std::string_view link;
    Vec3 offset;
    AttachRotation rot;
    float scale = 0.5f;
    IntSum ticks{{}, 5};
};

// zy(vec2), xyz(vec3) or matrix([nine numbers]), the name in any case.
// Errors: ExpectedTagCall, UnknownKind, ExpectedTagValue, the list's codes.
Result<AttachRotation> readAttachRotation(const Expr& value, ReadContext& context);
// The named fields of an attach item. Errors: BadRow with its code.
Result<AttachPart> readAttachPart(const CallExpr& fields, ReadContext& context);

} // namespace qm::rows
