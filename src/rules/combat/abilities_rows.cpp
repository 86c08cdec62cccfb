// The field tables of a fighter's classic behaviour marks and of the spin
// table of a special strike, with their nested records.
#include "rules/reader/ref_lists.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"
#include "script/values/arena.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// Takes a list of exactly two integers, the first into `right` and the second into `ahead`: a list
// of 0 and 1 gives right 0 and ahead 1. A value that is no list and a list of another length fail
// with different errors.
Result<TileOffset> readIntPair(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.size() != 2) return context.fail(ValueError::ListLength);
    TileOffset offset;
    QM_TRY_ASSIGN(offset.right, readInt(*items[0], context));
    QM_TRY_ASSIGN(offset.ahead, readInt(*items[1], context));
    return offset;
}

// Gives readIntPair the signature that the field tables expect. The member is a template argument,
// so each use becomes a plain function that can be stored by address.
template <auto Member>
Status tileField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readIntPair(value, context));
    return success();
}

constexpr std::array kGuardFields = {
    FieldDesc{"div", &intField<&GuardSpec::div>, Need::WithoutBase},
    FieldDesc{"min", &intField<&GuardSpec::min>, Need::WithoutBase},
    FieldDesc{"cone", &floatField<&GuardSpec::cone>, Need::WithoutBase},
};
constexpr GuardSpec kGuardDefaults{};
// Has to be an object with static storage, because optionalRecordField takes it as a reference
// template argument. The same goes for the arms shape below.
const RowShape kGuardShape = shapeOf<GuardSpec>(kGuardFields, {}, kGuardDefaults);

constexpr std::array kArmsFields = {
    FieldDesc{"left", &tileField<&ArmsSpec::left>, Need::WithoutBase},
    FieldDesc{"blocked", &stringField<&ArmsSpec::blocked>, Need::WithoutBase},
    FieldDesc{"right", &tileField<&ArmsSpec::right>, Need::WithoutBase},
};
constexpr ArmsSpec kArmsDefaults{};
const RowShape kArmsShape = shapeOf<ArmsSpec>(kArmsFields, {}, kArmsDefaults);

// A nested record into an optional member, set once the record reads.
template <auto Member, class Record, const RowShape& Shape>
Status optionalRecordField(void* row, const Expr& value, ReadContext& context)
{
    // Starts from a fresh record, so a value already held by the member is replaced whole and not
    // merged field by field.
    Record record;
    QM_TRY(readRecord(&record, value, Shape, context));
    fieldOf<Member>(row) = record;
    return success();
}

// Each item a list of two weapons, each an id or a name.
Status pairsField(void* row, const Expr& value, ReadContext& context)
{
    auto& abilities = *static_cast<AbilitiesRow*>(row);
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    // Both arrays come from the arena, because the row keeps spans into them after this function
    // has returned.
    QM_TRY_ASSIGN(WeaponPair* const pairs, arena::allocateArray<WeaponPair>(context.arena, items.size()));
    // The names lie flat, two slots for each pair: weapon k of pair i is at i * 2 + k, so the
    // second weapon of pair 1 is in slot 3.
    QM_TRY_ASSIGN(std::string_view* const names, arena::allocateArray<std::string_view>(context.arena, items.size() * 2));
    bool anyName = false;
    for (size_t i = 0; i < items.size(); ++i) {
        // An inner list of the wrong length gets the same error as an item that is no list at all.
        if (!isListForm(*items[i]) || listItems(*items[i]).size() != 2) return context.fail(ValueError::ExpectedList);
        const std::span<Expr* const> pair = listItems(*items[i]);
        // An id stays 0 when the weapon is given by name; its name slot then tells which weapon is
        // meant.
        uint32_t ids[2] = {};
        for (size_t k = 0; k < 2; ++k) {
            const Expr& weapon = *pair[k];
            // Cleared for each weapon, so that one given by number has an empty name even in a
            // list where others are named.
            names[i * 2 + k] = {};
            if (weapon.kind == ExprKind::Literal && weapon.literal.value.isString()) {
                names[i * 2 + k] = weapon.literal.value.asString();
                anyName = true;
            } else {
                QM_TRY_ASSIGN(const int32_t id, readInt(weapon, context));
                ids[k] = static_cast<uint32_t>(id);
            }
        }
        pairs[i] = {ids[0], ids[1]};
    }
    abilities.pairs = {pairs, items.size()};
    // One named weapon is enough to attach the whole name array, so its slots keep matching the
    // pairs. With numbers alone the member is set to an empty span, which also drops names it held
    // before.
    abilities.pairNames = anyName ? std::span<const std::string_view>(names, items.size() * 2)
                                  : std::span<const std::string_view>{};
    return success();
}

// Turns one named argument into a typed setting. A literal's own tag picks the kind; a unary
// expression, such as a number with a minus sign, is tried as an integer first and then as a
// float.
Result<ScriptSetting> readSetting(const NamedArg& argument, ReadContext& context)
{
    ScriptSetting setting;
    setting.name = argument.name;
    const Expr& value = *argument.value;
    if (value.kind == ExprKind::Literal) {
        const Value& literal = value.literal.value;
        switch (literal.tag) {
        case ValueTag::Int: setting.kind = ScriptSetting::Int; setting.intValue = literal.asInt(); return setting;
        case ValueTag::Float:
            setting.kind = ScriptSetting::Float;
            setting.floatValue = literal.asFloat();
            return setting;
        case ValueTag::Bool: setting.kind = ScriptSetting::Bool; setting.boolValue = literal.asBool(); return setting;
        case ValueTag::String: setting.kind = ScriptSetting::Text; setting.text = literal.asString(); return setting;
        default: return context.fail(ValueError::NotAValue);
        }
    }
    // A signed number arrives as a unary expression and not as a literal, so it must get past this
    // point. Lists, calls and other forms are refused here.
    if (value.kind != ExprKind::Unary) return context.fail(ValueError::NotAValue);
    // A failure here is not returned; it just means that the float reader gets its turn. The kind
    // is not assigned on this path, so it rests on a new ScriptSetting starting out as Int.
    if (Result<int32_t> number = readInt(value, context)) {
        setting.intValue = *number;
        return setting;
    }
    setting.kind = ScriptSetting::Float;
    QM_TRY_ASSIGN(setting.floatValue, readFloat(value, context));
    return setting;
}

// Each item has to be a call with named arguments alone. The call's name becomes the script's name
// and its arguments become the settings, in the order written.
Status scriptsField(void* row, const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    QM_TRY_ASSIGN(AbilityScript* const scripts, arena::allocateArray<AbilityScript>(context.arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->kind != ExprKind::Call) return context.fail(ValueError::ExpectedRecord);
        const CallExpr& call = items[i]->call;
        if (!call.args.empty()) return context.fail(ValueError::Positional);
        QM_TRY_ASSIGN(ScriptSetting* const settings,
                      arena::allocateArray<ScriptSetting>(context.arena, call.named.size()));
        for (size_t k = 0; k < call.named.size(); ++k) {
            QM_TRY_ASSIGN(settings[k], readSetting(call.named[k], context));
        }
        scripts[i] = {call.name, {settings, call.named.size()}};
    }
    // The row gets the list after all items have been read, so a failure part way leaves the
    // scripts it had before.
    static_cast<AbilitiesRow*>(row)->scripts = {scripts, items.size()};
    return success();
}

using A = AbilitiesRow;

// A field's text name is bound here to the setter for its member. "pairs" writes pairNames as well
// as the pairs, even when no weapon is named, so it replaces names that "pairs_class" set before
// it.
constexpr std::array kAbilitiesFields = {
    FieldDesc{"fighter", &referenceField<&A::fighter>},
    FieldDesc{"fighter_class", &referenceNameField<&A::fighter>},
    FieldDesc{"class", &intField<&A::battleClass>},
    FieldDesc{"double_turn", &boolField<&A::doubleTurn>},
    FieldDesc{"class_name", &stringField<&A::className>},
    FieldDesc{"first_in_mode", &intField<&A::firstInMode>},
    FieldDesc{"immobile", &boolField<&A::immobile>},
    FieldDesc{"stand", &optionalField<&A::stand, &readFloat>},
    FieldDesc{"stand_after_move", &boolField<&A::standAfterMove>},
    FieldDesc{"guard", &optionalRecordField<&A::guard, GuardSpec, kGuardShape>},
    FieldDesc{"open_from", &optionalField<&A::openFrom, &readIntPair>},
    FieldDesc{"dodge", &stringField<&A::dodge>},
    FieldDesc{"arms", &optionalRecordField<&A::arms, ArmsSpec, kArmsShape>},
    FieldDesc{"monitor", &boolField<&A::monitor>},
    FieldDesc{"kill_credit", &boolField<&A::killCredit>},
    FieldDesc{"pairs", &pairsField},
    FieldDesc{"pairs_class", &nameListField<&A::pairNames>},
    FieldDesc{"double_strike", &boolField<&A::doubleStrike>},
    FieldDesc{"heals", &stringField<&A::heals>},
    FieldDesc{"avenger", &stringField<&A::avenger>},
    FieldDesc{"invisible", &boolField<&A::invisible>},
    FieldDesc{"leaves", &boolField<&A::leaves>},
    FieldDesc{"no_push", &boolField<&A::noPush>},
    FieldDesc{"no_hands", &boolField<&A::noHands>},
    FieldDesc{"battle_only", &boolField<&A::battleOnly>},
    FieldDesc{"scripts", &scriptsField},
};
// Fighter, class name and class number form the key together. Each form has to suit the type of
// the member at its offset, so change the two together.
constexpr std::array kAbilitiesKey = {
    KeyPart{KeyForm::Reference, offsetof(A, fighter)},
    KeyPart{KeyForm::Exact, offsetof(A, className)},
    KeyPart{KeyForm::Int, offsetof(A, battleClass)},
};
constexpr A kAbilitiesDefaults{};

constexpr std::array kSpinFields = {
    FieldDesc{"link", &stringField<&SpinStep::link>, Need::WithoutBase},
    FieldDesc{"anim", &stringField<&SpinStep::anim>},
    FieldDesc{"at", &intSumField<&SpinStep::at>, Need::WithoutBase},
};
constexpr SpinStep kSpinDefaults{};
const RowShape kSpinShape = shapeOf<SpinStep>(kSpinFields, {}, kSpinDefaults, true);

// Reads each item as a full SpinStep record into arena memory, keeping the order of the list. The
// row is pointed at the steps after the last one has been read, so an error leaves its old spins
// alone.
Status spinsField(void* row, const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    QM_TRY_ASSIGN(SpinStep* const spins, arena::allocateArray<SpinStep>(context.arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        QM_TRY(readRecord(&spins[i], *items[i], kSpinShape, context));
    }
    static_cast<FighterStrikeRow*>(row)->spins = {spins, items.size()};
    return success();
}

constexpr std::array kStrikeFields = {
    FieldDesc{"special", &referenceField<&FighterStrikeRow::special>},
    FieldDesc{"special_class", &referenceNameField<&FighterStrikeRow::special>},
    FieldDesc{"spins", &spinsField},
};
constexpr std::array kStrikeKey = {KeyPart{KeyForm::Reference, offsetof(FighterStrikeRow, special)}};
constexpr FighterStrikeRow kStrikeDefaults{};

} // namespace

// The two shapes stand outside the unnamed namespace because code elsewhere uses them; the tables
// and nested shapes they are built from stay private.
const RowShape kAbilitiesShape = shapeOf<AbilitiesRow>(kAbilitiesFields, kAbilitiesKey, kAbilitiesDefaults);
const RowShape kFighterStrikeShape = shapeOf<FighterStrikeRow>(kStrikeFields, kStrikeKey, kStrikeDefaults);

} // namespace qm::rows
