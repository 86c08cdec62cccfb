/*
 * Turns a list expression into an arena array of EffectPart. readEffectParts builds the array and
 * hands each item to readPart, which finds the kind from the call's name and then reads the
 * payload that belongs to it. Shake, code and the short form of explosion take a bare value; the
 * other kinds go through named fields, using either a reader from another header or the shapes
 * defined here. The kind and the payload's variant index have to agree, so the word table, the
 * enum and the variant share one order.
 */
#include "rules/rows/effect_parts.h"

#include "platform/text.h"
#include "rules/rows/part_fields.h"
#include "script/values/arena.h"

#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace qm::rows {
namespace {


// Every field may be left out: a look that gives only `size` keeps fadeIn at 15 and fadeOut at 30.
constexpr std::array kCloudLookFields = {
    FieldDesc{"effect", &stringField<&CloudLook::effect>},
    FieldDesc{"material", &stringField<&CloudLook::material>},
    FieldDesc{"pos", &vec3Field<&CloudLook::pos>},
    FieldDesc{"size", &floatField<&CloudLook::size>},
    FieldDesc{"fade_in", &unsignedField<&CloudLook::fadeIn>},
    FieldDesc{"fade_out", &unsignedField<&CloudLook::fadeOut>},
    FieldDesc{"ticks", &unsignedField<&CloudLook::ticks>},
    FieldDesc{"fading", &unsignedField<&CloudLook::fading>},
};
constexpr CloudLook kCloudLookDefaults{};
const RowShape kCloudLookShape = shapeOf<CloudLook>(kCloudLookFields, {}, kCloudLookDefaults);

constexpr std::array kCloudFields = {
    FieldDesc{"at", placementField<&CloudPart::at>, Need::Always},
    FieldDesc{"c", &recordField<&CloudPart::c, kCloudLookShape>},
    FieldDesc{"rand_draws", &unsignedField<&CloudPart::randDraws>},
};
const CloudPart kCloudDefaults{};
const RowShape kCloudShape = shapeOf<CloudPart>(kCloudFields, {}, kCloudDefaults);

constexpr std::array kMeshLookFields = {
    FieldDesc{"mesh", &stringField<&MeshLook::mesh>},
    FieldDesc{"material", &stringField<&MeshLook::material>},
    FieldDesc{"pos", &vec3Field<&MeshLook::pos>},
    FieldDesc{"scale", &floatField<&MeshLook::scale>},
    FieldDesc{"spin", channelField<&MeshLook::spin>},
    FieldDesc{"alpha", channelField<&MeshLook::alpha>},
    FieldDesc{"left", &unsignedField<&MeshLook::left>},
    FieldDesc{"delay", &unsignedField<&MeshLook::delay>},
    FieldDesc{"ticks", &unsignedField<&MeshLook::ticks>},
    FieldDesc{"done", &boolField<&MeshLook::done>},
};
const MeshLook kMeshLookDefaults{};
const RowShape kMeshLookShape = shapeOf<MeshLook>(kMeshLookFields, {}, kMeshLookDefaults);

// `s` may be omitted, in which case the part keeps the MeshLook its own defaults contain; `at` has
// no such fallback.
constexpr std::array kMeshFields = {
    FieldDesc{"at", placementField<&MeshPart::at>, Need::Always},
    FieldDesc{"s", &recordField<&MeshPart::s, kMeshLookShape>},
};
const MeshPart kMeshDefaults{};
const RowShape kMeshShape = shapeOf<MeshPart>(kMeshFields, {}, kMeshDefaults);

// Both fields are required, so the zero default of `ticks` shows up in a read part only if the
// rules write it.
constexpr std::array kSoundFields = {
    FieldDesc{"name", &stringField<&SoundPart::name>, Need::Always},
    FieldDesc{"ticks", &unsignedField<&SoundPart::ticks>, Need::Always},
};
constexpr SoundPart kSoundDefaults{};
const RowShape kSoundShape = shapeOf<SoundPart>(kSoundFields, {}, kSoundDefaults, true);

// The position of a word is its EffectPartKind value: "beam" at index 4 becomes
// EffectPartKind::Beam. A new kind needs its word at the matching place, and a word too few would
// leave an empty last entry without a compile error.
constexpr std::array<std::string_view, kEffectPartKindCount> kPartWords = {
    "attach", "bitmap", "explosion", "light", "beam", "sound", "shake", "emitter", "ribbon", "mesh", "cloud", "code",
};

// The payload of a read part, or the read's error.
template <class Payload>
Status keep(EffectPart& part, Result<Payload> read)
{
    if (!read) return read.error();
    part.payload = std::move(read).value();
    return success();
}

Status readPart(EffectPart& part, const Expr& item, ReadContext& context)
{
    if (item.kind != ExprKind::Call) return context.fail(ValueError::ExpectedTagCall);
    const CallExpr& call = item.call;
    // A linear search that ignores case; running off the end of the table is the sign of an
    // unknown name.
    size_t kind = 0;
    while (kind < kPartWords.size() && !text::equalsIgnoreCase(kPartWords[kind], call.name)) ++kind;
    if (kind == kPartWords.size()) return context.fail(ValueError::UnknownKind);
    // From here until the payload is assigned, kind and payload can disagree. A failed read leaves
    // them so, which is why the caller must not hand out the part.
    part.kind = static_cast<EffectPartKind>(kind);

    switch (part.kind) {
    case EffectPartKind::Shake: {
        if (!isSingleValue(call)) return context.fail(ValueError::ExpectedTagValue);
        // Read into a local first, because the payload still holds its initial EffectCode and has
        // no IntSum to fill.
        IntSum sum;
        QM_TRY(readIntSum(sum, *call.args[0], false, context));
        part.payload = sum;
        return success();
    }
    case EffectPartKind::Code: {
        if (!isSingleValue(call)) return context.fail(ValueError::ExpectedTagValue);
        // The word table yields only 0 to 7, each an EffectCode value, so the cast below cannot
        // produce an unnamed code. The word "spin" gives 7, EffectCode::Spin.
        QM_TRY_ASSIGN(const uint8_t code, readWord(*call.args[0], kEffectCodeWords, context));
        part.payload = static_cast<EffectCode>(code);
        return success();
    }
    case EffectPartKind::Explosion: {
        // explosion(120) is shorthand for a constant Adjust of 120. A lone argument that is itself
        // a call skips the shorthand and goes to fieldsCall; any other lone value must read as a
        // float or the item fails.
        if (isSingleValue(call) && call.args[0]->kind != ExprKind::Call) {
            QM_TRY_ASSIGN(const float constant, readFloat(*call.args[0], context));
            part.payload = constantAdjust(constant);
            return success();
        }
        QM_TRY_ASSIGN(const CallExpr* const fields, fieldsCall(call, context));
        QM_TRY_ASSIGN(part.payload, readAdjust(*fields, context));
        return success();
    }
    default: break;
    }

    QM_TRY_ASSIGN(const CallExpr* const fields, fieldsCall(call, context));
    // Without a default label, compilers can warn when a new kind is not handled here. The three
    // kinds at the end have already returned, so they never arrive.
    switch (part.kind) {
    case EffectPartKind::Attach: return keep(part, readAttachPart(*fields, context));
    case EffectPartKind::Bitmap: return keep(part, readBitmapPart(*fields, context));
    case EffectPartKind::Light: return keep(part, readLightPart(*fields, context));
    case EffectPartKind::Beam: return keep(part, readBeamPart(*fields, context));
    case EffectPartKind::Sound: return keep(part, readFields<SoundPart>(*fields, kSoundShape, context));
    case EffectPartKind::Emitter: return keep(part, readEmitterPart(*fields, context));
    case EffectPartKind::Ribbon: return keep(part, readRibbonPart(*fields, context));
    case EffectPartKind::Mesh: return keep(part, readFields<MeshPart>(*fields, kMeshShape, context));
    case EffectPartKind::Cloud: return keep(part, readFields<CloudPart>(*fields, kCloudShape, context));
    case EffectPartKind::Explosion:
    case EffectPartKind::Shake:
    case EffectPartKind::Code: break;  // read above
    }
    return context.fail(ValueError::UnknownKind);
}

} // namespace

Result<EffectParts> readEffectParts(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    // An empty list is valid and returns before the arena is asked for memory.
    if (items.empty()) return EffectParts{};
    QM_TRY_ASSIGN(EffectPart* const parts, arena::allocateArray<EffectPart>(context.arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        // The array is raw storage, so each part is constructed before readPart assigns to its
        // payload. If a later item fails, the earlier parts are simply left in the arena, as they
        // need no destructor.
        EffectPart* const part = new (&parts[i]) EffectPart{};
        QM_TRY(readPart(*part, *items[i], context));
    }
    return EffectParts(parts, items.size());
}

} // namespace qm::rows
