/*
 * Reads an attach item's named fields into an AttachPart, through a table that binds each field
 * name to a member. The `rot` field leaves the table for readAttachRotation, which chooses a
 * vector or matrix reader by the tag's name.
 */
#include "rules/rows/attach_part.h"

#include "platform/text.h"
#include "rules/reader/row_reader.h"

#include <array>
#include <span>

namespace qm::rows {
namespace {

// The length is checked before any number is read, so a list of eight gives ListLength even if one
// entry is also malformed.
Result<RotationMatrix> readMatrix(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    RotationMatrix matrix{};
    if (items.size() != matrix.size()) return context.fail(ValueError::ListLength);
    for (size_t i = 0; i < matrix.size(); ++i) {
        QM_TRY_ASSIGN(matrix[i], readFloat(*items[i], context));
    }
    return matrix;
}

constexpr std::array kAttachFields = {
    FieldDesc{"effect", &stringField<&AttachPart::effect>},
    FieldDesc{"link", &stringField<&AttachPart::link>, Need::Always},
    FieldDesc{"offset", &vec3Field<&AttachPart::offset>},
    FieldDesc{"rot", &optionalField<&AttachPart::rot, &readAttachRotation>},
    FieldDesc{"scale", &floatField<&AttachPart::scale>},
    FieldDesc{"ticks", &intSumField<&AttachPart::ticks>},
};
// Must stay above kAttachShape, which takes it as an argument: objects in one file are initialized
// from top to bottom.
const AttachPart kAttachDefaults{};
const RowShape kAttachShape = shapeOf<AttachPart>(kAttachFields, {}, kAttachDefaults, true);

} // namespace

Result<AttachRotation> readAttachRotation(const Expr& value, ReadContext& context)
{
    if (value.kind != ExprKind::Call) return context.fail(ValueError::ExpectedTagCall);
    const CallExpr& call = value.call;
    const bool zy = text::equalsIgnoreCase(call.name, "zy");
    const bool xyz = text::equalsIgnoreCase(call.name, "xyz");
    // The name is judged before the arguments, so an unknown tag gives UnknownKind whatever it
    // holds, while zy() gives ExpectedTagValue.
    if (!zy && !xyz && !text::equalsIgnoreCase(call.name, "matrix")) return context.fail(ValueError::UnknownKind);
    if (call.args.size() != 1 || !call.named.empty()) return context.fail(ValueError::ExpectedTagValue);
    const Expr& argument = *call.args[0];
    AttachRotation rotation;
    // The assigned type selects the variant's alternative, and kind() is just its index: zy stores
    // a Vec2 at index 2, which is AttachRotationKind::Zy.
    if (zy) {
        QM_TRY_ASSIGN(rotation.value, readVec2(argument, context));
    } else if (xyz) {
        QM_TRY_ASSIGN(rotation.value, readVec3(argument, context));
    } else {
        QM_TRY_ASSIGN(rotation.value, readMatrix(argument, context));
    }
    return rotation;
}

Result<AttachPart> readAttachPart(const CallExpr& fields, ReadContext& context)
{
    return readFields<AttachPart>(fields, kAttachShape, context);
}

} // namespace qm::rows
