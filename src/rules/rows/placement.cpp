/*
 * Turns the written forms of placements and Adjust values into typed records. readPlacement
 * chooses a reader by the call's name: kinds with named fields go through fieldsCall and then
 * readRow with that kind's field table, while the others take a single argument directly. The
 * result is a Placement whose variant alternative tells which kind was read. The first failure
 * ends the read with its error code.
 */
#include "rules/rows/placement.h"

#include "platform/text.h"
#include "rules/rows/part_fields.h"

#include <array>
#include <span>

namespace qm::rows {
namespace {

using tunables::Adjust;


constexpr std::array kTowardFields = {
    FieldDesc{"r", adjustField<&TowardSpec::r>, Need::Always},
    FieldDesc{"up", adjustField<&TowardSpec::up>, Need::Always},
};
constexpr TowardSpec kTowardDefaults{};
const RowShape kTowardShape = shapeOf<TowardSpec>(kTowardFields, {}, kTowardDefaults);

constexpr std::array kSkyFields = {
    FieldDesc{"h", adjustField<&SkySpec::h>, Need::Always},
    FieldDesc{"dist", adjustField<&SkySpec::dist>, Need::Always},
};
constexpr SkySpec kSkyDefaults{};
const RowShape kSkyShape = shapeOf<SkySpec>(kSkyFields, {}, kSkyDefaults);

constexpr std::array kPlacementChainFields = {
    FieldDesc{"lift", &floatField<&ChainSpec::lift>},
    FieldDesc{"n", &unsignedField<&ChainSpec::n>},
    FieldDesc{"delay", &unsignedField<&ChainSpec::delay>},
};
constexpr ChainSpec kPlacementChainDefaults{};
const RowShape kPlacementChainShape = shapeOf<ChainSpec>(kPlacementChainFields, {}, kPlacementChainDefaults);

// Record and shape must belong together, because the field readers get the row as an untyped
// pointer and write the members their table names. Record also picks the variant alternative, so a
// SkySpec comes back as PlacementKind::Sky.
template <class Record>
Result<Placement> readPlacementFields(const CallExpr& call, const RowShape& shape, ReadContext& context)
{
    QM_TRY_ASSIGN(const CallExpr* const fields, fieldsCall(call, context));
    Record record;
    QM_TRY(readRow(&record, *fields, nullptr, shape, context));
    return Placement{record};
}

// TargetLift and EachHitLift both hold one float, and the type alone keeps them apart: target(40)
// gives variant index 2 and each_hit(40) index 3, each with lift 40.
template <class Lift>
Result<Placement> readLift(const CallExpr& call, ReadContext& context)
{
    // Has to come before args[0] is touched, since target() has no argument to read.
    if (!isSingleValue(call)) return context.fail(ValueError::ExpectedTagValue);
    QM_TRY_ASSIGN(const float lift, readFloat(*call.args[0], context));
    return Placement{Lift{lift}};
}

} // namespace

bool isSingleValue(const CallExpr& call) { return call.args.size() == 1 && call.named.empty(); }

// Takes off one wrapper at most: toward(T(r = 1, up = 2)) gives the inner call, toward(r = 1, up =
// 2) comes back as it is, and toward(5) fails. The pointer leads into the caller's expression and
// lasts no longer than that does.
Result<const CallExpr*> fieldsCall(const CallExpr& call, ReadContext& context)
{
    if (!isSingleValue(call)) return &call;
    const Expr& inner = *call.args[0];
    if (inner.kind != ExprKind::Call) return context.fail(ValueError::ExpectedRecord);
    return &inner.call;
}

Result<Adjust> readAdjustValue(const Expr& value, ReadContext& context)
{
    if (value.kind == ExprKind::Call) return readAdjust(value.call, context);
    QM_TRY_ASSIGN(const float constant, readFloat(value, context));
    return constantAdjust(constant);
}

Result<AdjustVec3> readAdjustVec3(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.size() != 3) return context.fail(ValueError::ListLength);
    AdjustVec3 vec;
    QM_TRY_ASSIGN(vec.x, readAdjustValue(*items[0], context));
    QM_TRY_ASSIGN(vec.y, readAdjustValue(*items[1], context));
    QM_TRY_ASSIGN(vec.z, readAdjustValue(*items[2], context));
    return vec;
}

Result<Placement> readPlacement(const Expr& value, ReadContext& context)
{
    if (value.kind != ExprKind::Call) return context.fail(ValueError::ExpectedTagCall);
    const CallExpr& call = value.call;
    // chain is matched in its exact spelling; the other words ignore case.
    if (call.name == "chain") return readPlacementFields<ChainSpec>(call, kPlacementChainShape, context);
    if (text::equalsIgnoreCase(call.name, "self")) {
        if (!isSingleValue(call)) return context.fail(ValueError::ExpectedTagValue);
        QM_TRY_ASSIGN(const AdjustVec3 offset, readAdjustVec3(*call.args[0], context));
        return Placement{offset};
    }
    if (text::equalsIgnoreCase(call.name, "toward")) return readPlacementFields<TowardSpec>(call, kTowardShape, context);
    if (text::equalsIgnoreCase(call.name, "target")) return readLift<TargetLift>(call, context);
    if (text::equalsIgnoreCase(call.name, "each_hit")) return readLift<EachHitLift>(call, context);
    if (text::equalsIgnoreCase(call.name, "sky")) return readPlacementFields<SkySpec>(call, kSkyShape, context);
    // Chain or CHAIN ends here too, since the chain test keeps case and no later word matches it.
    return context.fail(ValueError::UnknownKind);
}

} // namespace qm::rows
