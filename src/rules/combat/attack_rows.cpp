// The field tables of the attack rows: a monster's attack, a hero's weapon
// timing and the heroes that take the extra wait.
#include "rules/combat/attack_rows.h"

#include "rules/reader/enum_words.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {

// readWord gives the word's number as a byte; it is widened here without loss, so callers can
// store it in a 32-bit member.
Result<uint32_t> readDamageKind(const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const uint8_t kind, readWord(value, kWeaponKindWords, context));
    return uint32_t{kind};
}

namespace {

// Puts readDamageKind behind the setter signature of the field tables, so that the "damage_kind"
// field takes the same words and gives the same errors as a direct call.
template <auto Member>
Status damageKindField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readDamageKind(value, context));
    return success();
}

using M = MonsterAttackRow;

// Each reference has two fields, a plain one and one ending in "_class", and both write to the
// same member; a new reference needs both. The delays differ in form: some are sums of terms, some
// plain unsigned numbers, and "flash_delay" is an optional sum, so that leaving it out can be told
// from giving zero.
constexpr std::array kMonsterFields = {
    FieldDesc{"fighter", &referenceField<&M::fighter>, Need::Always},
    FieldDesc{"fighter_class", &referenceNameField<&M::fighter>},
    FieldDesc{"weapon", &referenceField<&M::weapon>},
    FieldDesc{"weapon_class", &referenceNameField<&M::weapon>},
    FieldDesc{"anim", &stringField<&M::anim>, Need::WithoutBase},
    FieldDesc{"hit_delay", &intSumField<&M::hitDelay>, Need::WithoutBase},
    FieldDesc{"after_delay", &intSumField<&M::afterDelay>},
    FieldDesc{"second_delay", &intSumField<&M::secondDelay>},
    FieldDesc{"react_delay", &unsignedField<&M::reactDelay>},
    FieldDesc{"flash_delay", &optionalIntSumField<&M::flashDelay>},
    FieldDesc{"vanish_delay", &unsignedField<&M::vanishDelay>},
    FieldDesc{"lift_delay", &unsignedField<&M::liftDelay>},
    FieldDesc{"drop_delay", &unsignedField<&M::dropDelay>},
    FieldDesc{"strike", &referenceField<&M::strike>},
    FieldDesc{"strike_class", &referenceNameField<&M::strike>},
    FieldDesc{"gas", &boolField<&M::gas>},
    FieldDesc{"linked_anim", &stringField<&M::linkedAnim>},
    FieldDesc{"give", &boolField<&M::give>},
    FieldDesc{"effects_from", &referenceField<&M::effectsFrom>},
    FieldDesc{"effects_from_class", &referenceNameField<&M::effectsFrom>},
    FieldDesc{"flash_from", &referenceField<&M::flashFrom>},
    FieldDesc{"flash_from_class", &referenceNameField<&M::flashFrom>},
    FieldDesc{"launch_from", &referenceField<&M::launchFrom>},
    FieldDesc{"launch_from_class", &referenceNameField<&M::launchFrom>},
    FieldDesc{"hit_from", &referenceField<&M::hitFrom>},
    FieldDesc{"hit_from_class", &referenceNameField<&M::hitFrom>},
    FieldDesc{"sound", &stringField<&M::sound>},
    FieldDesc{"attack_zone", &stringField<&M::attackZone>},
    FieldDesc{"max_damage", &intField<&M::maxDamage>},
    FieldDesc{"damage_kind", &damageKindField<&M::damageKind>},
    FieldDesc{"recharge_turns", &intField<&M::rechargeTurns>},
    FieldDesc{"range", &intField<&M::range>},
};
// Fighter and weapon are the key together, so one fighter can have a row for each of its weapons.
// "weapon" has no Need mark, so a row can leave it out, and its key then holds the default
// reference.
constexpr std::array kMonsterKey = {
    KeyPart{KeyForm::Reference, offsetof(M, fighter)},
    KeyPart{KeyForm::Reference, offsetof(M, weapon)},
};
constexpr M kMonsterDefaults{};

using H = HeroAttackRow;

// The weapon must be given but the hero can be left out, so a timing row can be written for a
// weapon without naming a hero. "pre" is optional in the same way as the monster's "flash_delay".
constexpr std::array kHeroFields = {
    FieldDesc{"weapon", &referenceField<&H::weapon>, Need::Always},
    FieldDesc{"weapon_class", &referenceNameField<&H::weapon>},
    FieldDesc{"hero", &referenceField<&H::hero>},
    FieldDesc{"hero_class", &referenceNameField<&H::hero>},
    FieldDesc{"anim", &stringField<&H::anim>, Need::WithoutBase},
    FieldDesc{"wait", &intSumField<&H::wait>, Need::WithoutBase},
    FieldDesc{"extra", &intSumField<&H::extra>},
    FieldDesc{"until_end", &boolField<&H::untilEnd>},
    FieldDesc{"then", &stringField<&H::then>},
    FieldDesc{"after", &intSumField<&H::after>},
    FieldDesc{"pre", &optionalIntSumField<&H::pre>},
};
// The hero is part of the key, so a row for one hero does not collide with the row that has the
// same weapon and no hero.
constexpr std::array kHeroKey = {
    KeyPart{KeyForm::Reference, offsetof(H, weapon)},
    KeyPart{KeyForm::Reference, offsetof(H, hero)},
};
constexpr H kHeroDefaults{};

// The row holds nothing but the hero, so the fact that it exists is all it says.
constexpr std::array kWdelayFields = {
    FieldDesc{"hero", &referenceField<&WdelayHeroRow::hero>, Need::Always},
    FieldDesc{"hero_class", &referenceNameField<&WdelayHeroRow::hero>},
};
constexpr std::array kWdelayKey = {KeyPart{KeyForm::Reference, offsetof(WdelayHeroRow, hero)}};
constexpr WdelayHeroRow kWdelayDefaults{};

} // namespace

// Each shape joins a field table, a key and a default row of the same row type; the offsets in the
// key are valid for that type alone.
const RowShape kMonsterAttackShape = shapeOf<MonsterAttackRow>(kMonsterFields, kMonsterKey, kMonsterDefaults);
const RowShape kHeroAttackShape = shapeOf<HeroAttackRow>(kHeroFields, kHeroKey, kHeroDefaults);
const RowShape kWdelayHeroShape = shapeOf<WdelayHeroRow>(kWdelayFields, kWdelayKey, kWdelayDefaults);

} // namespace qm::rows
