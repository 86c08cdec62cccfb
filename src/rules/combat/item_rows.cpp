// The field tables of the classic actions and the medicines (the healer's
// bonus numbers have their own file).
#include "rules/reader/enum_words.h"
#include "rules/reader/ref_lists.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {


// A row is identified by "name", which is why it is marked Need::Always. "classic_id" is an
// ordinary field outside the key, so two rows with the same number still count as different
// actions.
constexpr std::array kActionFields = {
    FieldDesc{"name", &stringField<&ActionRow::name>, Need::Always},
    FieldDesc{"classic_id", &intField<&ActionRow::classicId>},
    FieldDesc{"text", &intField<&ActionRow::text>},
    FieldDesc{"label", &stringField<&ActionRow::label>},
    FieldDesc{"kind", &wordField<&ActionRow::kind, kActionKindWords>},
    FieldDesc{"auto_open", &boolField<&ActionRow::autoOpen>},
    FieldDesc{"on_exit", &boolField<&ActionRow::onExit>},
    FieldDesc{"walk_click", &boolField<&ActionRow::walkClick>},
};
constexpr std::array kActionKey = {KeyPart{KeyForm::Exact, offsetof(ActionRow, name)}};
constexpr ActionRow kActionDefaults{};

// "random" can fill both the id list and the name list, while "random_class" fills the names
// alone, so the two fields share randomNames.
constexpr std::array kMedicineFields = {
    FieldDesc{"item", &referenceField<&MedicineRow::item>, Need::Always},
    FieldDesc{"item_class", &referenceNameField<&MedicineRow::item>},
    FieldDesc{"kind", &wordField<&MedicineRow::kind, kMedicineKindWords>},
    FieldDesc{"random", &refListField<&MedicineRow::randomIds, &MedicineRow::randomNames>},
    FieldDesc{"random_class", &nameListField<&MedicineRow::randomNames>},
};
// The key is the item itself and leaves out the kind, so one item cannot have separate rows for
// two kinds.
constexpr std::array kMedicineKey = {KeyPart{KeyForm::Reference, offsetof(MedicineRow, item)}};
constexpr MedicineRow kMedicineDefaults{};

} // namespace

const RowShape kActionShape = shapeOf<ActionRow>(kActionFields, kActionKey, kActionDefaults);
const RowShape kMedicineShape = shapeOf<MedicineRow>(kMedicineFields, kMedicineKey, kMedicineDefaults);

} // namespace qm::rows
