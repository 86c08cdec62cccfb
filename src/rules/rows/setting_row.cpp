// The field table of the Setting row, which carries one tunable.
#include "rules/rows/setting_row.h"

#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {

// The checks run from the outside in and the first failure ends the read: [1, 2] gives ListLength,
// [255, 256, 0] gives OutOfRange at its second item, and [255, 128, 0] gives that colour.
Result<tunables::Rgb> readRgb(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.size() != 3) return context.fail(ValueError::ListLength);
    uint8_t channels[3];
    for (size_t i = 0; i < 3; ++i) {
        QM_TRY_ASSIGN(const int32_t channel, readInt(*items[i], context));
        // Tested before the cast, which would turn 256 into 0 and -1 into 255.
        if (channel < 0 || channel > 255) return context.fail(ValueError::OutOfRange);
        channels[i] = static_cast<uint8_t>(channel);
    }
    return tunables::Rgb{channels[0], channels[1], channels[2]};
}

namespace {

// `weapon` and `weapon_class` both write into the one RefKey. The three values are optionals, so a
// given 0 stays distinct from a value left out.
constexpr std::array kSettingFields = {
    FieldDesc{"name", &stringField<&SettingRow::name>, Need::Always},
    FieldDesc{"weapon", &referenceField<&SettingRow::weapon>},
    FieldDesc{"weapon_class", &referenceNameField<&SettingRow::weapon>},
    FieldDesc{"int", &optionalField<&SettingRow::intValue, &readInt>},
    FieldDesc{"float", &optionalField<&SettingRow::floatValue, &readFloat>},
    FieldDesc{"rgba", &optionalField<&SettingRow::rgba, &readRgb>},
};
// The weapon is part of the key, so one setting can have a row for each weapon.
constexpr std::array kSettingKey = {
    KeyPart{KeyForm::Exact, offsetof(SettingRow, name)},
    KeyPart{KeyForm::Reference, offsetof(SettingRow, weapon)},
};
constexpr SettingRow kSettingDefaults{};

} // namespace

const RowShape kSettingShape = shapeOf<SettingRow>(kSettingFields, kSettingKey, kSettingDefaults);

} // namespace qm::rows
