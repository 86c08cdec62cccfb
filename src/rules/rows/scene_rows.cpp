// The field tables of the scene and battle set-up rows: grid floor heights,
// battle transformations, dialogs between turns, battle devices, fighter
// states and the animations an actor stops repeating in a scene.
#include "rules/reader/enum_words.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// A height of 0 is a valid value and also the default, so a row without a base has to state `z`.
constexpr std::array kGridFloorFields = {
    FieldDesc{"level", &stringField<&GridFloorRow::level>, Need::Always},
    FieldDesc{"z", &floatField<&GridFloorRow::z>, Need::WithoutBase},
};
// A key part finds its member by byte offset, and its form has to suit that member's type: Exact
// for text, Int for an int32_t, Byte for a one-byte value.
constexpr std::array kGridFloorKey = {KeyPart{KeyForm::Exact, offsetof(GridFloorRow, level)}};
constexpr GridFloorRow kGridFloorDefaults{};

// `anim`, `sound` and the three dialog fields may be left out; without a base they then stay at
// the defaults, an empty text or 0.
constexpr std::array kTransformFields = {
    FieldDesc{"mode", &intField<&TransformRow::mode>, Need::Always},
    FieldDesc{"who", &stringField<&TransformRow::who>, Need::WithoutBase},
    FieldDesc{"into", &stringField<&TransformRow::into>, Need::WithoutBase},
    FieldDesc{"anim", &stringField<&TransformRow::anim>},
    FieldDesc{"idle", &stringField<&TransformRow::idle>, Need::WithoutBase},
    FieldDesc{"sound", &stringField<&TransformRow::sound>},
    FieldDesc{"delay", &intField<&TransformRow::delay>, Need::WithoutBase},
    FieldDesc{"dialog", &stringField<&TransformRow::dialog>},
    FieldDesc{"dialog_file", &stringField<&TransformRow::dialogFile>},
    FieldDesc{"dialog_delay", &intField<&TransformRow::dialogDelay>},
};
// The mode alone is the key, so two transformations given for one mode share a key, whatever their
// `who`.
constexpr std::array kTransformKey = {KeyPart{KeyForm::Int, offsetof(TransformRow, mode)}};
constexpr TransformRow kTransformDefaults{};

constexpr std::array kMidDialogFields = {
    FieldDesc{"mode", &intField<&MidDialogRow::mode>, Need::Always},
    FieldDesc{"turn", &intField<&MidDialogRow::turn>, Need::Always},
    FieldDesc{"dialog", &stringField<&MidDialogRow::dialog>, Need::WithoutBase},
    FieldDesc{"dialog_file", &stringField<&MidDialogRow::dialogFile>},
};
// Both numbers form the key: turns 2 and 5 of mode 3 are two rows, and turn 2 of mode 4 is a
// third.
constexpr std::array kMidDialogKey = {
    KeyPart{KeyForm::Int, offsetof(MidDialogRow, mode)},
    KeyPart{KeyForm::Int, offsetof(MidDialogRow, turn)},
};
constexpr MidDialogRow kMidDialogDefaults{};

// The numbers come from the enum, so reordering DeviceKind cannot shift a word onto another
// device. A new kind has no word in the sources until it gets an entry here.
constexpr std::array kDeviceKindWords = {
    Word{"time_bomb", static_cast<uint8_t>(DeviceKind::TimeBomb)},
    Word{"large_bomb", static_cast<uint8_t>(DeviceKind::LargeBomb)},
    Word{"decoy", static_cast<uint8_t>(DeviceKind::Decoy)},
    Word{"blast", static_cast<uint8_t>(DeviceKind::Blast)},
};

constexpr std::array kDeviceFields = {
    FieldDesc{"kind", &wordField<&DeviceRow::kind, kDeviceKindWords>, Need::Always},
    FieldDesc{"archetype", &stringField<&DeviceRow::archetype>, Need::WithoutBase},
    FieldDesc{"prefix", &stringField<&DeviceRow::prefix>, Need::WithoutBase},
    FieldDesc{"timer", &intField<&DeviceRow::timer>},
};
// DeviceKind is declared over uint8_t, so Byte covers the whole key; a wider enum would need
// another form.
constexpr std::array kDeviceKey = {KeyPart{KeyForm::Byte, offsetof(DeviceRow, kind)}};
constexpr DeviceRow kDeviceDefaults{};

// `turns` and `damage` are read independently and neither is required, so a state may last 3 turns
// with an empty damage list.
constexpr std::array kStateEffectFields = {
    FieldDesc{"effect", &wordField<&StateEffectRow::effect, kEffectWords>, Need::Always},
    FieldDesc{"turns", &intField<&StateEffectRow::turns>},
    FieldDesc{"damage", &intListField<&StateEffectRow::damage>},
};
constexpr std::array kStateEffectKey = {KeyPart{KeyForm::Byte, offsetof(StateEffectRow, effect)}};
constexpr StateEffectRow kStateEffectDefaults{};

constexpr std::array kRepeatTrimFields = {
    FieldDesc{"scene", &stringField<&RepeatTrimRow::scene>, Need::Always},
    FieldDesc{"actor", &stringField<&RepeatTrimRow::actor>, Need::Always},
    FieldDesc{"anim", &stringField<&RepeatTrimRow::anim>, Need::WithoutBase},
};
// Scene and actor count together, so the same actor can have a different `anim` in another scene.
constexpr std::array kRepeatTrimKey = {
    KeyPart{KeyForm::Exact, offsetof(RepeatTrimRow, scene)},
    KeyPart{KeyForm::Exact, offsetof(RepeatTrimRow, actor)},
};
constexpr RepeatTrimRow kRepeatTrimDefaults{};

} // namespace

// A KeyPart holds a bare offset, so the fields, key and defaults passed here all have to belong to
// the row type in the angle brackets.
const RowShape kGridFloorShape = shapeOf<GridFloorRow>(kGridFloorFields, kGridFloorKey, kGridFloorDefaults);
const RowShape kTransformShape = shapeOf<TransformRow>(kTransformFields, kTransformKey, kTransformDefaults);
const RowShape kMidDialogShape = shapeOf<MidDialogRow>(kMidDialogFields, kMidDialogKey, kMidDialogDefaults);
const RowShape kDeviceShape = shapeOf<DeviceRow>(kDeviceFields, kDeviceKey, kDeviceDefaults);
const RowShape kStateEffectShape = shapeOf<StateEffectRow>(kStateEffectFields, kStateEffectKey, kStateEffectDefaults);
const RowShape kRepeatTrimShape = shapeOf<RepeatTrimRow>(kRepeatTrimFields, kRepeatTrimKey, kRepeatTrimDefaults);

} // namespace qm::rows
