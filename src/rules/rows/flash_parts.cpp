/*
 * Reads the two flash items, light and bitmap, from their named fields. A light is flat, with one
 * table for all its members, while a bitmap nests a BitmapLook record under `b` and keeps
 * item-level values beside it.
 */
#include "rules/rows/flash_parts.h"

#include "rules/rows/part_fields.h"

#include <array>

namespace qm::rows {
namespace {

// The name optionalField says nothing about need: `at` uses it and is still required, as
// Need::Always decides that. `rgb` and `color` fill separate members, so giving one leaves the
// other at its default.
constexpr std::array kLightFields = {
    FieldDesc{"at", &optionalField<&LightPart::at, &readAdjustVec3>, Need::Always},
    FieldDesc{"rgb", &optionalField<&LightPart::rgb, &readColorAdjust>},
    FieldDesc{"color", &optionalField<&LightPart::color, &readVec3>},
    FieldDesc{"toward", placementField<&LightPart::toward>},
    FieldDesc{"ahead", &floatField<&LightPart::ahead>},
    FieldDesc{"range", &floatField<&LightPart::range>, Need::Always},
    FieldDesc{"range_as", &boolField<&LightPart::rangeAs>},
    FieldDesc{"ticks", &unsignedField<&LightPart::ticks>, Need::Always},
};
const LightPart kLightDefaults{};
const RowShape kLightShape = shapeOf<LightPart>(kLightFields, {}, kLightDefaults, true);

// `effect`, `pos`, `size` and `step` must be written whenever `b` is, so their empty or zero
// defaults never stand in for a forgotten value.
constexpr std::array kBitmapLookFields = {
    FieldDesc{"effect", &stringField<&BitmapLook::effect>, Need::Always},
    FieldDesc{"material", &stringField<&BitmapLook::material>},
    FieldDesc{"pos", &vec3Field<&BitmapLook::pos>, Need::Always},
    FieldDesc{"size", &floatField<&BitmapLook::size>, Need::Always},
    FieldDesc{"step", &floatField<&BitmapLook::step>, Need::Always},
    FieldDesc{"acc", &floatField<&BitmapLook::acc>},
    FieldDesc{"alpha", &floatField<&BitmapLook::alpha>},
    FieldDesc{"rgb", &vec3Field<&BitmapLook::rgb>},
    FieldDesc{"delay", &unsignedField<&BitmapLook::delay>},
    FieldDesc{"flash_rate", &floatField<&BitmapLook::flashRate>},
    FieldDesc{"frames", &unsignedField<&BitmapLook::frames>},
    FieldDesc{"flash_down", &boolField<&BitmapLook::flashDown>},
};
constexpr BitmapLook kBitmapLookDefaults{};
const RowShape kBitmapLookShape = shapeOf<BitmapLook>(kBitmapLookFields, {}, kBitmapLookDefaults, true);

// `size` and `rgb` exist at both levels and do not replace each other here: a `size` on the item
// is an Adjust and does not satisfy the plain float that `b` requires. The word "target" gives 1,
// BitmapAnchor::Target, which is also the default.
constexpr std::array kBitmapFields = {
    FieldDesc{"b", &recordField<&BitmapPart::b, kBitmapLookShape>, Need::Always},
    FieldDesc{"lift", &floatField<&BitmapPart::lift>},
    FieldDesc{"size", adjustField<&BitmapPart::size>},
    FieldDesc{"rgb", &optionalField<&BitmapPart::rgb, &readColorAdjust>},
    FieldDesc{"at", &wordField<&BitmapPart::at, kBitmapAnchorWords>},
};
const BitmapPart kBitmapDefaults{};
const RowShape kBitmapShape = shapeOf<BitmapPart>(kBitmapFields, {}, kBitmapDefaults, true);

} // namespace

Result<LightPart> readLightPart(const CallExpr& fields, ReadContext& context)
{
    return readFields<LightPart>(fields, kLightShape, context);
}

Result<BitmapPart> readBitmapPart(const CallExpr& fields, ReadContext& context)
{
    return readFields<BitmapPart>(fields, kBitmapShape, context);
}

} // namespace qm::rows
