/*
 * Reads an emitter item and its optional sprite look, each through its own table and shape. The
 * two tables meet at the `look` field, which calls readEmitterLook to read a nested record on its
 * own.
 */
#include "rules/rows/emitter_part.h"

#include "rules/rows/part_fields.h"

#include <array>

namespace qm::rows {
namespace {


// optionalField also serves plain members: `rgb` is an array of three channels, not a
// std::optional, and readChannels3 supplies all three at once.
constexpr std::array kEmitterLookFields = {
    FieldDesc{"sprite", &stringField<&EmitterLook::sprite>},
    FieldDesc{"frames", &unsignedField<&EmitterLook::frames>},
    FieldDesc{"size", channelField<&EmitterLook::size>},
    FieldDesc{"alpha", channelField<&EmitterLook::alpha>},
    FieldDesc{"add", &boolField<&EmitterLook::add>},
    FieldDesc{"rgb", &optionalField<&EmitterLook::rgb, &readChannels3>},
};
const EmitterLook kEmitterLookDefaults{};
const RowShape kEmitterLookShape = shapeOf<EmitterLook>(kEmitterLookFields, {}, kEmitterLookDefaults);

// Only `at` is required; an omitted `aim` keeps the default TargetLift of 130. Leaving out `look`
// differs from giving an empty record: the first leaves the optional empty, the second stores a
// look made of defaults.
constexpr std::array kEmitterFields = {
    FieldDesc{"at", placementField<&EmitterPart::at>, Need::Always},
    FieldDesc{"aim", placementField<&EmitterPart::aim>},
    FieldDesc{"ahead", adjustField<&EmitterPart::ahead>},
    FieldDesc{"speed", adjustField<&EmitterPart::speed>},
    FieldDesc{"timer", adjustField<&EmitterPart::timer>},
    FieldDesc{"max", adjustField<&EmitterPart::max>},
    FieldDesc{"life", adjustField<&EmitterPart::life>},
    FieldDesc{"link", &stringField<&EmitterPart::link>},
    FieldDesc{"link2", &stringField<&EmitterPart::link2>},
    FieldDesc{"rot", &floatField<&EmitterPart::rot>},
    FieldDesc{"holds_attack", &boolField<&EmitterPart::holdsAttack>},
    FieldDesc{"delay", &unsignedField<&EmitterPart::delay>},
    FieldDesc{"spread", &floatField<&EmitterPart::spread>},
    FieldDesc{"gravity", &floatField<&EmitterPart::gravity>},
    FieldDesc{"drag", &floatField<&EmitterPart::drag>},
    FieldDesc{"look", &optionalField<&EmitterPart::look, &readEmitterLook>},
    FieldDesc{"material", &stringField<&EmitterPart::material>},
};
const EmitterPart kEmitterDefaults{};
const RowShape kEmitterShape = shapeOf<EmitterPart>(kEmitterFields, {}, kEmitterDefaults, true);

} // namespace

Result<EmitterLook> readEmitterLook(const Expr& value, ReadContext& context)
{
    // The look starts from its member defaults and is returned only after the whole record has
    // been read, so a failure never yields a half-filled look.
    EmitterLook look;
    QM_TRY(readRecord(&look, value, kEmitterLookShape, context));
    return look;
}

Result<EmitterPart> readEmitterPart(const CallExpr& fields, ReadContext& context)
{
    return readFields<EmitterPart>(fields, kEmitterShape, context);
}

} // namespace qm::rows
