// The AI profile in force for one plan of a fighter: the rule rows' class
// row for its battle class overlaid by the row that names the fighter, the
// classic constants filling what neither gives, then the scoring row the
// profile names; and the answer of the fighter's `Enemy.AiProfile` hook laid
// over both. Without a project's rules the built-in classic rows serve.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qm {
struct Object;
struct Runtime;
struct Value;
}

namespace qm::ai {

// The profile of one plan: the AiProfile fields as resolved, and the
// AiScoring row it names with the hook's overrides.
struct PlanProfile {
    rows::AiProfileRow profile;
    rows::AiScoringRow scoring;
};

// The fighter's "ai" variable as a code: standard 0, focused 1,
// sleep_hunter 2, stationary 3; any other text (or one over 32 bytes) 0.
enum class AiName : uint8_t { Standard = 0, Focused = 1, SleepHunter = 2, Stationary = 3 };
AiName aiName(std::string_view text);

// The battle class number of a class name (the catalogue's battle classes),
// none when the name is not a class.
using ClassNumberOf = std::function<std::optional<uint32_t>(std::string_view name)>;

// A row that names no fighter (no name, id 0) is a battle-class row.
template <class Row>
bool namesNoFighter(const Row& row)
{
    return row.fighter.name.empty() && row.fighter.id == 0;
}

// A class row's battle class: its class name's number (-1 when the name is
// no class), else its class number.
template <class Row>
int64_t rowBattleClass(const Row& row, const ClassNumberOf& classNumber)
{
    if (row.className.empty()) return row.battleClass;
    const std::optional<uint32_t> number = classNumber ? classNumber(row.className) : std::nullopt;
    return number ? static_cast<int64_t>(*number) : -1;
}

// What choosing a profile reads of a fighter.
struct FighterFacts {
    int32_t battleClass = 0;  // 100 is the generic class
    std::string_view ai;      // the "ai" variable's text
    rules::RowKey key;
};

inline constexpr int32_t kGenericClass = 100;

// The profile from the rule rows, before the hook. Non-enemies get the
// class-0 row and no row of their own.
rows::AiProfileRow chooseProfile(rules::RulesState& rules, const FighterFacts& fighter, bool isEnemy,
                                 const ClassNumberOf& classNumber);

// The scoring row of a name: the first of the rows in force whose name
// equals it ignoring ASCII case, else the built-in "generic" row.
rows::AiScoringRow scoringRow(rules::RulesState& rules, std::string_view name);

// Lays an answered AiProfile record over the profile and picks the scoring
// row (the record's `scoring` when a string, else the profile's). A value
// that is not a record changes nothing but the scoring row's choice.
PlanProfile applyAnswer(rules::RulesState& rules, const rows::AiProfileRow& profile, const Value* answer);

// The profile of one plan: chooseProfile (an enemy when `side` is 1), then,
// for an enemy one of whose components implements AiProfile, the answer of
// `Enemy.AiProfile` (a script error or an answer that is no record changes
// nothing), then the scoring row.
PlanProfile applyProfileHook(Runtime& runtime, rules::RulesState& rules, Object& fighter, const FighterFacts& facts,
                             uint8_t side, const ClassNumberOf& classNumber);

} // namespace qm::ai
