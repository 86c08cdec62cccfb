// The field table of the healer's bonus numbers.
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// "pct" is the one number with a Need mark; "hit", "damage" and "walk" can be left out and then
// keep the values of the default row.
constexpr std::array kHealBonusFields = {
    FieldDesc{"healer", &referenceField<&HealBonusRow::healer>, Need::Always},
    FieldDesc{"healer_class", &referenceNameField<&HealBonusRow::healer>},
    FieldDesc{"pct", &intField<&HealBonusRow::pct>, Need::WithoutBase},
    FieldDesc{"hit", &intField<&HealBonusRow::hit>},
    FieldDesc{"damage", &intField<&HealBonusRow::damage>},
    FieldDesc{"walk", &intField<&HealBonusRow::walk>},
};
// Just the healer is in the key, so all four numbers for one healer go in one row.
constexpr std::array kHealBonusKey = {KeyPart{KeyForm::Reference, offsetof(HealBonusRow, healer)}};
constexpr HealBonusRow kHealBonusDefaults{};

} // namespace

const RowShape kHealBonusShape = shapeOf<HealBonusRow>(kHealBonusFields, kHealBonusKey, kHealBonusDefaults);

} // namespace qm::rows
