// The field table of the fighter's icon in the battle report.
#include "rules/row_kinds.h"
#include "rules/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

constexpr std::array kFields = {
    FieldDesc{"fighter", &referenceField<&KillIconRow::fighter>, Need::Always},
    FieldDesc{"fighter_class", &referenceNameField<&KillIconRow::fighter>},
    FieldDesc{"icon", &stringField<&KillIconRow::icon>, Need::WithoutBase},
};
constexpr std::array kKey = {KeyPart{KeyForm::Reference, offsetof(KillIconRow, fighter)}};
constexpr KillIconRow kDefaults{};

} // namespace

const RowShape kKillIconShape = shapeOf<KillIconRow>(kFields, kKey, kDefaults);

} // namespace qm::rows
