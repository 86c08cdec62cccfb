// The field tables of the weapon rows: class rules, attack zones, flags,
// sound, skill icon and the borrowed effect id.
#include "rules/reader/enum_words.h"
#include "rules/combat/row_grammars.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"
#include "script/values/arena.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// The cast relies on this reader being listed only in kClassFields, whose shape is built for
// WeaponClassRow.
Status effectField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(static_cast<WeaponClassRow*>(row)->effect, readWord(value, kEffectWords, context));
    return success();
}

// Reads a list of effect words into one arena array. A bare word is refused, even though `effect`
// takes one; an empty list is valid and sets an empty span without allocating.
Status effectsField(void* row, const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    std::span<const uint8_t>& effects = static_cast<WeaponClassRow*>(row)->effects;
    if (items.empty()) {
        effects = {};
        return success();
    }
    QM_TRY_ASSIGN(uint8_t* const stored, arena::allocateArray<uint8_t>(context.arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        QM_TRY_ASSIGN(stored[i], readWord(*items[i], kEffectWords, context));
    }
    // Set only after every word has been read, so the row does not point at a half-filled array
    // when one word is unknown.
    effects = {stored, items.size()};
    return success();
}

// Two stages: the expression must first be a string, then readPatternRays parses its text. The
// steps live in the context's arena, and the row keeps only a span of them.
Status raysField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const std::string_view text, readString(value, context));
    QM_TRY_ASSIGN(static_cast<PatternRow*>(row)->rays, readPatternRays(text, context));
    return success();
}

// Fills PatternRow::effects, which holds one span of offsets per zone. Despite the shared field
// name, it has nothing to do with the effect words that effectsField reads for a weapon class.
Status zonesField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const std::string_view text, readString(value, context));
    return readPatternZones(text, static_cast<PatternRow*>(row)->effects, context);
}

// `effect` and `effects` have separate readers and fill separate members; neither reader touches
// the other's. Only the name, which is also the key, is marked as needed in every row.
constexpr std::array kClassFields = {
    FieldDesc{"name", &stringField<&WeaponClassRow::name>, Need::Always},
    FieldDesc{"kind", &wordField<&WeaponClassRow::kind, kWeaponClassKindWords>},
    FieldDesc{"effect", &effectField},
    FieldDesc{"effects", &effectsField},
    FieldDesc{"rolls_to_hit", &boolField<&WeaponClassRow::rollsToHit>},
    FieldDesc{"recharge", &intField<&WeaponClassRow::recharge>},
    FieldDesc{"ignites_soaked", &boolField<&WeaponClassRow::ignitesSoaked>},
    FieldDesc{"classic_id", &intField<&WeaponClassRow::classicId>},
};
// The key is found by its byte offset in the row, so changing the type of `name` also means
// checking that KeyForm::Exact still fits it.
constexpr std::array kClassKey = {KeyPart{KeyForm::Exact, offsetof(WeaponClassRow, name)}};
// The empty braces leave each value to the row type itself, so a default is changed in
// WeaponClassRow and not here.
constexpr WeaponClassRow kClassDefaults{};

// No field here states a Need, not even the name that serves as the key; the other tables in this
// file mark their key field Need::Always.
constexpr std::array kPatternFields = {
    FieldDesc{"name", &stringField<&PatternRow::name>},
    FieldDesc{"classic_id", &intField<&PatternRow::classicId>},
    FieldDesc{"wide", &boolField<&PatternRow::wide>},
    FieldDesc{"rays", &raysField},
    FieldDesc{"effects", &zonesField},
};
constexpr std::array kPatternKey = {KeyPart{KeyForm::Exact, offsetof(PatternRow, name)}};
constexpr PatternRow kPatternDefaults{};

// `weapon` and `weapon_class` are bound to the same member through two different readers, so a
// change to the type of WeaponFlagsRow::weapon must suit both.
constexpr std::array kFlagsFields = {
    FieldDesc{"weapon", &referenceField<&WeaponFlagsRow::weapon>, Need::Always},
    FieldDesc{"weapon_class", &referenceNameField<&WeaponFlagsRow::weapon>},
    FieldDesc{"shock", &boolField<&WeaponFlagsRow::shock>},
    FieldDesc{"no_counter", &boolField<&WeaponFlagsRow::noCounter>},
    FieldDesc{"sparks", &boolField<&WeaponFlagsRow::sparks>},
    FieldDesc{"silent_frames", &boolField<&WeaponFlagsRow::silentFrames>},
};
// Keyed by the weapon a row refers to, not by a name of its own as classes and patterns are; hence
// KeyForm::Reference.
constexpr std::array kFlagsKey = {KeyPart{KeyForm::Reference, offsetof(WeaponFlagsRow, weapon)}};
constexpr WeaponFlagsRow kFlagsDefaults{};

// `sound` is the one value such a row carries, and Need::WithoutBase asks for it unless the row
// has a base. The flags table makes no such demand for its switches.
constexpr std::array kWeaponSoundFields = {
    FieldDesc{"weapon", &referenceField<&WeaponSoundRow::weapon>, Need::Always},
    FieldDesc{"weapon_class", &referenceNameField<&WeaponSoundRow::weapon>},
    FieldDesc{"sound", &stringField<&WeaponSoundRow::sound>, Need::WithoutBase},
};
constexpr std::array kSoundKey = {KeyPart{KeyForm::Reference, offsetof(WeaponSoundRow, weapon)}};
constexpr WeaponSoundRow kWeaponSoundDefaults{};

constexpr std::array kIconFields = {
    FieldDesc{"weapon", &referenceField<&SkillIconRow::weapon>, Need::Always},
    FieldDesc{"weapon_class", &referenceNameField<&SkillIconRow::weapon>},
    FieldDesc{"icon", &stringField<&SkillIconRow::icon>, Need::WithoutBase},
};
constexpr std::array kIconKey = {KeyPart{KeyForm::Reference, offsetof(SkillIconRow, weapon)}};
constexpr SkillIconRow kIconDefaults{};

// Only the weapon is demanded. The four numbers and the sound carry no Need, so a row may write
// just those it changes.
constexpr std::array kFxAsFields = {
    FieldDesc{"weapon", &referenceField<&FxAsRow::weapon>, Need::Always},
    FieldDesc{"weapon_class", &referenceNameField<&FxAsRow::weapon>},
    FieldDesc{"as", &intField<&FxAsRow::as>},
    FieldDesc{"flash", &intField<&FxAsRow::flash>},
    FieldDesc{"launch", &intField<&FxAsRow::launch>},
    FieldDesc{"hit", &intField<&FxAsRow::hit>},
    FieldDesc{"sound", &stringField<&FxAsRow::sound>},
};
constexpr std::array kFxAsKey = {KeyPart{KeyForm::Reference, offsetof(FxAsRow, weapon)}};
constexpr FxAsRow kFxAsDefaults{};

} // namespace

// A const at namespace scope is private to its file unless declared extern beforehand, so these
// shapes depend on their declarations being included above.
const RowShape kWeaponClassShape = shapeOf<WeaponClassRow>(kClassFields, kClassKey, kClassDefaults);
// Fields, key and defaults must all belong to the row type in the angle brackets. A KeyPart
// carries a plain offset, so the compiler would not notice a key taken from another row.
const RowShape kPatternShape = shapeOf<PatternRow>(kPatternFields, kPatternKey, kPatternDefaults);
const RowShape kWeaponFlagsShape = shapeOf<WeaponFlagsRow>(kFlagsFields, kFlagsKey, kFlagsDefaults);
const RowShape kWeaponSoundShape = shapeOf<WeaponSoundRow>(kWeaponSoundFields, kSoundKey, kWeaponSoundDefaults);
const RowShape kSkillIconShape = shapeOf<SkillIconRow>(kIconFields, kIconKey, kIconDefaults);
const RowShape kFxAsShape = shapeOf<FxAsRow>(kFxAsFields, kFxAsKey, kFxAsDefaults);

} // namespace qm::rows
