/*
 * Reads the named fields of a ribbon item into a RibbonPart through two nested field tables. The
 * outer table reads the two placements, the delay and the look; the look is a record with its own
 * table, in which jitter has a reader of its own.
 */
#include "rules/rows/ribbon_part.h"

#include "rules/rows/part_fields.h"

#include <array>
#include <span>

namespace qm::rows {
namespace {

// Three unsigned numbers: ExpectedList, ListLength, an item's code.
Status jitterField(void* row, const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    // The cast trusts the table: this reader fits only a shape whose rows are RibbonLook records.
    std::array<uint32_t, 3>& jitter = static_cast<RibbonLook*>(row)->jitter;
    if (items.size() != jitter.size()) return context.fail(ValueError::ListLength);
    for (size_t i = 0; i < jitter.size(); ++i) {
        // Numbers are stored as they are read, so a bad third item leaves the first two already
        // changed in the row; the error return tells the caller not to use it.
        QM_TRY_ASSIGN(jitter[i], readUnsigned(*items[i], context));
    }
    return success();
}

constexpr std::array kRibbonLookFields = {
    FieldDesc{"effect", &stringField<&RibbonLook::effect>},
    FieldDesc{"material", &stringField<&RibbonLook::material>},
    FieldDesc{"step", &floatField<&RibbonLook::step>},
    FieldDesc{"max_points", &unsignedField<&RibbonLook::maxPoints>},
    FieldDesc{"life", &unsignedField<&RibbonLook::life>},
    FieldDesc{"jitter", &jitterField},
    FieldDesc{"width", &floatField<&RibbonLook::width>},
    FieldDesc{"taper_n", &unsignedField<&RibbonLook::taperN>},
    FieldDesc{"taper", &floatField<&RibbonLook::taper>},
    FieldDesc{"uv_step", &floatField<&RibbonLook::uvStep>},
};
constexpr RibbonLook kRibbonLookDefaults{};
const RowShape kRibbonLookShape = shapeOf<RibbonLook>(kRibbonLookFields, {}, kRibbonLookDefaults);

constexpr std::array kRibbonFields = {
    FieldDesc{"from", placementField<&RibbonPart::from>, Need::Always},
    FieldDesc{"to", placementField<&RibbonPart::to>, Need::Always},
    FieldDesc{"look", &recordField<&RibbonPart::look, kRibbonLookShape>},
    FieldDesc{"delay", &unsignedField<&RibbonPart::delay>},
};
// A default Placement holds the variant's first alternative, so from and to start out as Self with
// default Adjusts. Need::Always on both asks the item to give its own.
const RibbonPart kRibbonDefaults{};
const RowShape kRibbonShape = shapeOf<RibbonPart>(kRibbonFields, {}, kRibbonDefaults, true);

} // namespace

Result<RibbonPart> readRibbonPart(const CallExpr& fields, ReadContext& context)
{
    return readFields<RibbonPart>(fields, kRibbonShape, context);
}

} // namespace qm::rows
