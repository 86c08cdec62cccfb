// The field tables of a fighter's side flags, a hero's hidden weapons and
// its idle chatter.
#include "rules/reader/ref_lists.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// No field here has a Need mark, unlike the two hero tables below, where the hero is marked
// Need::Always.
constexpr std::array kCharacterFields = {
    FieldDesc{"fighter", &referenceField<&CharacterRow::fighter>},
    FieldDesc{"fighter_class", &referenceNameField<&CharacterRow::fighter>},
    FieldDesc{"as_hero", &boolField<&CharacterRow::asHero>},
    FieldDesc{"as_enemy", &boolField<&CharacterRow::asEnemy>},
};
constexpr std::array kCharacterKey = {KeyPart{KeyForm::Reference, offsetof(CharacterRow, fighter)}};
constexpr CharacterRow kCharacterDefaults{};

using W = HiddenWeaponsRow;
// "weapons" is given both the id list and the name list, so its items can be numbers or names.
// "weapons_class" writes to the name list alone, which means that both fields can set weaponNames.
constexpr std::array kHiddenFields = {
    FieldDesc{"hero", &referenceField<&W::hero>, Need::Always},
    FieldDesc{"hero_class", &referenceNameField<&W::hero>},
    FieldDesc{"weapons", &refListField<&W::weaponIds, &W::weaponNames>, Need::WithoutBase},
    FieldDesc{"weapons_class", &nameListField<&W::weaponNames>},
};
// The hero is the whole key, so all hidden weapons of one hero go into the list of a single row.
constexpr std::array kHiddenKey = {KeyPart{KeyForm::Reference, offsetof(W, hero)}};
constexpr W kHiddenDefaults{};

// The dialog is marked as needed when there is no base, while the animation can be left out.
constexpr std::array kChatterFields = {
    FieldDesc{"hero", &referenceField<&IdleChatterRow::hero>, Need::Always},
    FieldDesc{"hero_class", &referenceNameField<&IdleChatterRow::hero>},
    FieldDesc{"dialog", &stringField<&IdleChatterRow::dialog>, Need::WithoutBase},
    FieldDesc{"anim", &stringField<&IdleChatterRow::anim>},
};
// Keyed by the hero alone, so two chatter rows for one hero have the same key.
constexpr std::array kChatterKey = {KeyPart{KeyForm::Reference, offsetof(IdleChatterRow, hero)}};
constexpr IdleChatterRow kChatterDefaults{};

} // namespace

const RowShape kCharacterShape = shapeOf<CharacterRow>(kCharacterFields, kCharacterKey, kCharacterDefaults);
const RowShape kHiddenWeaponsShape = shapeOf<HiddenWeaponsRow>(kHiddenFields, kHiddenKey, kHiddenDefaults);
const RowShape kIdleChatterShape = shapeOf<IdleChatterRow>(kChatterFields, kChatterKey, kChatterDefaults);

} // namespace qm::rows
