// The field table of the fighter's icon in the battle report.
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

constexpr std::array kKillIconFields = {
    FieldDesc{"fighter", &referenceField<&KillIconRow::fighter>, Need::Always},
    FieldDesc{"fighter_class", &referenceNameField<&KillIconRow::fighter>},
    FieldDesc{"icon", &stringField<&KillIconRow::icon>, Need::WithoutBase},
};
constexpr std::array kKillIconKey = {KeyPart{KeyForm::Reference, offsetof(KillIconRow, fighter)}};
constexpr KillIconRow kKillIconDefaults{};

} // namespace

const RowShape kKillIconShape = shapeOf<KillIconRow>(kKillIconFields, kKillIconKey, kKillIconDefaults);

} // namespace qm::rows
