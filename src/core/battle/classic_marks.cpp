/*
 * Turns a fighter's Abilities row into mark components on its object. attachClassicMarks walks the
 * ability kinds in order, rowAsks decides which ones the row wants, and attachMark makes a
 * component of the mark's shared class and fills in its variables. The variables come from one
 * parameter table, whose positions rowValue uses to find the matching row field. Classes are kept
 * in the World after first use, and components, copied texts and pair lists live in the World's
 * arena. Other battle code then tests marks by name, as canWalk does with Immobile.
 */
#include "core/battle/classic_marks.h"

#include "core/battle/abilities_row.h"
#include "core/battle/battle_queries.h"
#include "core/world/world.h"
#include "script/values/arena.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime_class.h"
#include "script/traits/traits.h"

#include <array>

namespace qm::core {
namespace {

using M = ClassicMark;
using Row = rows::AbilitiesRow;

// Position matters: an entry's index is the case number in rowValue, so an entry inserted or moved
// here needs the same change there. Entries of one mark stay together in the order its variables
// are added.
constexpr std::array kParameters = {
    MarkParameter{M::GoesFirst, "level_mode", TypeKind::Int, "first in the enemy turn on a level of this mode",
                  "первым в ходе врагов на уровне с этим mode"},
    MarkParameter{M::Stand, "angle", TypeKind::Float, "the angle it stands at, rad", "угол, под которым стоит, рад"},
    MarkParameter{M::Stand, "after_move", TypeKind::Bool, "after its own move too", "и после своего хода"},
    MarkParameter{M::Guard, "div", TypeKind::Int, "the damage from the front is divided by it",
                  "урон спереди делится на него"},
    MarkParameter{M::Guard, "min", TypeKind::Int, "at least this damage", "урон не меньше"},
    MarkParameter{M::Guard, "cone", TypeKind::Float, "the front cone from its gaze, rad",
                  "конус спереди от взгляда, рад"},
    MarkParameter{M::OpenFrom, "right", TypeKind::Int, "the tile it is struck from: to its right",
                  "клетка, с которой по нему попадают: вправо от него"},
    MarkParameter{M::OpenFrom, "ahead", TypeKind::Int, "that tile: ahead of it", "та клетка: вперёд от него"},
    MarkParameter{M::OpenFrom, "dodge", TypeKind::String, "its dodge animation", "его анимация уклонения"},
    MarkParameter{M::Arms, "left_right", TypeKind::Int, "its left arm's tile: to its right",
                  "клетка левой руки: вправо от него"},
    MarkParameter{M::Arms, "left_ahead", TypeKind::Int, "its left arm's tile: ahead", "клетка левой руки: вперёд"},
    MarkParameter{M::Arms, "right_right", TypeKind::Int, "its right arm's tile: to its right",
                  "клетка правой руки: вправо от него"},
    MarkParameter{M::Arms, "right_ahead", TypeKind::Int, "its right arm's tile: ahead", "клетка правой руки: вперёд"},
    MarkParameter{M::Arms, "blocked", TypeKind::String, "its animation when both are blocked",
                  "анимация, когда обе закрыты"},
    MarkParameter{M::Pairs, "pairs", TypeKind::Other,
                  "the weapon pairs by classic_id, [[a, b], …], by its counter",
                  "пары оружия по classic_id, [[a, b], …], по его счётчику"},
    MarkParameter{M::Heals, "who", TypeKind::String, "the object name of the fighter it heals",
                  "имя объекта бойца, которого лечит"},
    MarkParameter{M::Avenger, "avenger", TypeKind::String, "the object name of the fighter that avenges it",
                  "имя объекта бойца, который за него мстит"},
};
// Catches an added or removed entry only; two swapped entries still pass and would silently
// exchange their values.
static_assert(kParameters.size() == 17, "rowValue reads the row by these positions");

// The row's value of each parameter, in table order; a text is the row's own
// and is copied before it is stored. The pairs are built apart.
struct RowValue {
    // Tells which field below holds the value: number for Int and Bool, real for Float, text for
    // Text. Pairs carries nothing and only sends parameterValue to pairsValue.
    enum Kind : uint8_t { Int, Float, Bool, Text, Pairs } kind;
    int32_t number = 0;
    float real = 0;
    std::string_view text;
};

// The text in the result is a view into the row, so it is valid only as long as the row is.
RowValue rowValue(const Row& row, size_t parameter)
{
    const auto integer = [](int32_t v) { return RowValue{RowValue::Int, v, 0, {}}; };
    const auto real = [](float v) { return RowValue{RowValue::Float, 0, v, {}}; };
    const auto text = [](std::string_view v) { return RowValue{RowValue::Text, 0, 0, v}; };
    // The optional specs are unpacked for whichever parameter is asked, so absent ones need a
    // default. attachMark asks only for parameters of a mark the row wants, so for those the spec
    // is present.
    const rows::GuardSpec guard = row.guard.value_or(rows::GuardSpec{});
    const rows::TileOffset open = row.openFrom.value_or(rows::TileOffset{});
    const rows::ArmsSpec arms = row.arms.value_or(rows::ArmsSpec{});
    switch (parameter) {
    case 0: return integer(row.firstInMode);
    case 1: return real(row.stand.value_or(0.0f));
    case 2: return RowValue{RowValue::Bool, row.standAfterMove ? 1 : 0, 0, {}};
    case 3: return integer(guard.div);
    case 4: return integer(guard.min);
    case 5: return real(guard.cone);
    case 6: return integer(open.right);
    case 7: return integer(open.ahead);
    case 8: return text(row.dodge);
    case 9: return integer(arms.left.right);
    case 10: return integer(arms.left.ahead);
    case 11: return integer(arms.right.right);
    case 12: return integer(arms.right.ahead);
    case 13: return text(arms.blocked);
    case 14: return RowValue{RowValue::Pairs, 0, 0, {}};
    case 15: return text(row.heals);
    default: return text(row.avenger);
    }
}

// An optional field asks by being present, not by its value: a stand angle of 0 still gives the
// Stand mark. Numbers ask by being non-zero and texts by being non-empty.
bool rowAsks(const Row& row, ClassicMark mark)
{
    switch (mark) {
    case M::DoubleTurn: return row.doubleTurn;
    case M::GoesFirst: return row.firstInMode != 0;
    case M::Immobile: return row.immobile;
    case M::Stand: return row.stand.has_value();
    case M::Guard: return row.guard.has_value();
    case M::OpenFrom: return row.openFrom.has_value();
    case M::Arms: return row.arms.has_value();
    case M::Monitor: return row.monitor;
    // The one inverted field: the row says that credit is given, the mark that it is not.
    case M::NoKillCredit: return !row.killCredit;
    case M::Pairs: return row.doubleStrike;
    case M::Heals: return !row.heals.empty();
    case M::Avenger: return !row.avenger.empty();
    case M::Invisible: return row.invisible;
    case M::Leaves: return row.leaves;
    case M::NoPush: return row.noPush;
    case M::NoHands: return row.noHands;
    case M::BattleOnly: return row.battleOnly;
    }
    return false;
}

// [[a, b], ...] in the World's memory; a weapon the row names is the
// catalogue's id of that name, -1 when no entity has it.
Result<Value> pairsValue(World& world, const Row& row)
{
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    // One outer list with a two-item list for each pair, all in the same arena so that the nested
    // values live equally long.
    QM_TRY_ASSIGN(Value* const pairs, arena::allocateArray<Value>(arena, row.pairs.size()));
    for (size_t i = 0; i < row.pairs.size(); ++i) {
        QM_TRY_ASSIGN(Value* const items, arena::allocateArray<Value>(arena, 2));
        const uint32_t ids[2] = {row.pairs[i].first, row.pairs[i].second};
        for (size_t k = 0; k < 2; ++k) {
            // Names lie flat, two to a pair: the second weapon of pair 1 is at index 3. The name
            // list may be shorter than the pairs; a missing or empty name falls back to the row's
            // numeric id.
            const size_t at = i * 2 + k;
            const std::string_view name = at < row.pairNames.size() ? row.pairNames[at] : std::string_view();
            if (name.empty()) {
                items[k] = Value::ofInt(static_cast<int32_t>(ids[k]));
                continue;
            }
            const std::optional<uint32_t> id = world.rules.catalogue().idByName(name);
            // An unknown name becomes -1 and not the row's number, so a given name always takes
            // precedence over the id beside it.
            items[k] = Value::ofInt(id ? static_cast<int32_t>(*id) : -1);
        }
        pairs[i] = Value::ofList(items, 2);
    }
    return Value::ofList(pairs, row.pairs.size());
}

// Converts the row's plain value to a script value. Numbers are stored directly, while texts are
// copied into the World's arena because the row owns the originals.
Result<Value> parameterValue(World& world, const Row& row, size_t parameter)
{
    const RowValue value = rowValue(row, parameter);
    switch (value.kind) {
    case RowValue::Int: return Value::ofInt(value.number);
    case RowValue::Float: return Value::ofFloat(value.real);
    case RowValue::Bool: return Value::ofBool(value.number != 0);
    case RowValue::Text: return Value::ofString(value.text).copyInto(world.runtime.worldArena());
    case RowValue::Pairs: break;
    }
    return pairsValue(world, row);
}

// A class with a native component is what sets a mark apart from other components, since markClass
// fills that field in. Components without a class are passed over.
bool hasMark(const Object& fighter)
{
    for (const Object* component : fighter.components)
        if (component->cls && component->cls->nativeComponent) return true;
    return false;
}

// Makes one component and gives it the table's variables for this mark. A mark with no table
// entries, such as Monitor, gets a component without variables.
Status attachMark(World& world, Object& fighter, const Row& row, ClassicMark mark)
{
    QM_TRY_ASSIGN(Class* const cls, markClass(world, mark));
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    QM_TRY_ASSIGN(Object* const component, Object::make(arena, cls->name, cls));
    // Attached before its variables are put, so a failure further down leaves the component on the
    // fighter with the variables set so far.
    QM_TRY(fighter.attach(arena, *component));
    for (size_t i = 0; i < kParameters.size(); ++i) {
        // The index i, not a count within the mark, is passed on, because rowValue works by table
        // position. For Guard that means 3, 4 and 5.
        if (kParameters[i].mark != mark) continue;
        QM_TRY_ASSIGN(const Value value, parameterValue(world, row, i));
        QM_TRY(component->putVar(arena, kParameters[i].name, VarSlot{value, kParameters[i].kind}));
    }
    return success();
}

} // namespace

std::span<const MarkParameter> markParameters() { return kParameters; }

// The mark's number indexes both the World's class slots and the traits table, so the enum has to
// keep the table's order.
Result<Class*> markClass(World& world, ClassicMark mark)
{
    const auto kind = static_cast<size_t>(mark);
    if (Class* const made = world.markClasses[kind]) return made;
    const Ability& ability = traits::abilities()[kind];
    QM_TRY_ASSIGN(Class* const cls, world.runtime.makeClass(ability.name, nullptr));
    cls->traitMask = ability.mask;
    cls->nativeComponent = &ability;
    // Stored only once the class is complete, so a failed makeClass leaves the slot empty and a
    // later call tries again.
    world.markClasses[kind] = cls;
    return cls;
}

// Repeated calls are harmless to the fighter: the first mark found ends the call, whichever mark
// it is. Memory exhaustion thrown inside the lambda comes back as the returned error.
Status attachClassicMarks(World& world, Object& fighter)
{
    if (hasMark(fighter)) return success();
    return catchOutOfMemory([&]() -> Status {
        const Row& row = fighterAbilitiesRow(world.runtime, world.rules, fighter, classNumberOf(world));
        (void)traits::abilities();
        // Ascending kinds give the mark order. A kind that rowAsks has no case for answers false
        // and is skipped.
        for (uint8_t kind = 0; kind < traits::kAbilityCount; ++kind) {
            const auto mark = static_cast<ClassicMark>(kind);
            if (rowAsks(row, mark)) QM_TRY(attachMark(world, fighter, row, mark));
        }
        return success();
    });
}

} // namespace qm::core
