// The combat effect rows: the effects of one fighter (optionally for one
// weapon) and of one weapon (optionally for one attacker). Lists not given
// keep the base row's; the keys never do.
#include "rules/rows/effect_parts.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

template <auto Member>
Status partsField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readEffectParts(value, context));
    return success();
}

Status launchField(void* row, const Expr& value, ReadContext& context)
{
    auto& weaponFx = *static_cast<WeaponFxRow*>(row);
    QM_TRY_ASSIGN(weaponFx.launch, readFlight(value, context));
    weaponFx.hasFlight = true;
    return success();
}

constexpr std::array kFighterFxFields = {
    FieldDesc{"fighter", &referenceField<&FighterFxRow::fighter>, Need::Always},
    FieldDesc{"fighter_class", &referenceNameField<&FighterFxRow::fighter>},
    FieldDesc{"weapon", &referenceField<&FighterFxRow::weapon>},
    FieldDesc{"weapon_class", &referenceNameField<&FighterFxRow::weapon>},
    FieldDesc{"pre", &partsField<&FighterFxRow::pre>},
    FieldDesc{"hit", &partsField<&FighterFxRow::hit>},
    FieldDesc{"second", &partsField<&FighterFxRow::second>},
};
constexpr std::array kFighterFxKey = {KeyPart{KeyForm::Reference, offsetof(FighterFxRow, fighter)},
                                      KeyPart{KeyForm::Reference, offsetof(FighterFxRow, weapon)}};
constexpr FighterFxRow kFighterFxDefaults{};

const std::array kWeaponFxFields = {
    FieldDesc{"id", &referenceField<&WeaponFxRow::id>, Need::Always},
    FieldDesc{"id_class", &referenceNameField<&WeaponFxRow::id>},
    FieldDesc{"who", &referenceField<&WeaponFxRow::who>},
    FieldDesc{"who_class", &referenceNameField<&WeaponFxRow::who>},
    FieldDesc{"pre", &partsField<&WeaponFxRow::pre>},
    FieldDesc{"shot", &partsField<&WeaponFxRow::shot>},
    FieldDesc{"flash", &partsField<&WeaponFxRow::flash>},
    FieldDesc{"hit", &partsField<&WeaponFxRow::hit>},
    FieldDesc{"launch", &launchField},
};
constexpr std::array kWeaponFxKey = {KeyPart{KeyForm::Reference, offsetof(WeaponFxRow, id)},
                                     KeyPart{KeyForm::Reference, offsetof(WeaponFxRow, who)}};
const WeaponFxRow kWeaponFxDefaults{};

} // namespace

// A block with no named arguments is refused even over a stored row.
const RowShape kFighterFxShape = shapeOf<FighterFxRow>(kFighterFxFields, kFighterFxKey, kFighterFxDefaults, true);
const RowShape kWeaponFxShape = shapeOf<WeaponFxRow>(kWeaponFxFields, kWeaponFxKey, kWeaponFxDefaults, true);

} // namespace qm::rows
