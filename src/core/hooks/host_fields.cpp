/*
 * Answers script reads of fighter state and turns action words into numbers. The two hook
 * functions recover the World from their context pointer and pass on to fighterField and
 * actionCode. An empty optional means the name or word is not handled here, which differs from a
 * nil value, itself an answer.
 */
#include "core/hooks/host_fields.h"

#include "core/battle/battle_queries.h"
#include "core/world/world.h"
#include "platform/text.h"

namespace qm::natives {
namespace {

std::string_view sideWord(BattleSide side)
{
    switch (side) {
    case BattleSide::Enemy: return "enemy";
    case BattleSide::Neutral: return "neutral";
    case BattleSide::Civilian: return "civilian";
    default: return "hero";
    }
}

// The object of the fighter at an index, as a value; nil when there is none.
Value fighterObject(World& world, std::optional<uint16_t> index)
{
    // The index is checked against the fighter list before use, so one past its end reads as nil.
    if (!index || *index >= world.battle.fighters.size()) return Value::nil();
    Object* object = world.battle.fighters[*index].object;
    return object ? object->asValue() : Value::nil();
}

} // namespace

std::optional<Value> fighterField(World& world, Object& object, std::string_view name)
{
    const BattleFighter* fighter = core::fighterOf(world, object);
    if (!fighter) return std::nullopt;
    if (name == "side") return Value::ofString(sideWord(fighter->side));
    if (name == "alive") return Value::ofBool(!fighter->removed);
    if (name == "tile") {
        Result<Value> tile = core::tileValue(world, fighter->tile);
        // A failure to make the tile is not passed on as an error; the field just reads as absent.
        if (!tile) return std::nullopt;
        return *tile;
    }
    if (name == "asleep") return Value::ofBool(fighter->sleepTurns > 0);
    if (name == "second_turn") return Value::ofBool(fighter->secondTurn != 0);
    // The target index counts only while the avenging flag is set; otherwise the answer is nil,
    // not an absent field.
    if (name == "avenging") return fighterObject(world, fighter->avenging ? std::optional<uint16_t>(fighter->avengeTarget) : std::nullopt);
    return std::nullopt;
}

std::optional<Value> readHostField(void* context, Runtime&, Object& object, std::string_view name)
{
    return fighterField(*static_cast<World*>(context), object, name);
}

std::optional<int32_t> actionCode(const rules::RulesState& rules, std::string_view text)
{
    if (text == "none") return 0;
    if (text == "walk") return -1;
    // The two words above match exact bytes only, so "Walk" is looked up here among the rows.
    for (const rows::ActionRow& row : rules.lookupTables().rows<rows::ActionRow>())
        if (text::equalsIgnoreCase(row.name, text)) return row.classicId;
    return std::nullopt;
}

std::optional<int32_t> writeHostField(void* context, std::string_view variable, std::string_view text)
{
    constexpr std::string_view kAction = "action";
    // The length test comes first and keeps back() and substr in range: "action" and "Action3"
    // pass, "actions" and "action12" do not.
    const bool named = variable.size() == kAction.size() ||
                       (variable.size() == kAction.size() + 1 && variable.back() >= '0' && variable.back() <= '9');
    if (!named || !text::equalsIgnoreCase(variable.substr(0, kAction.size()), kAction)) return std::nullopt;
    return actionCode(static_cast<const World*>(context)->rules, text);
}

} // namespace qm::natives
