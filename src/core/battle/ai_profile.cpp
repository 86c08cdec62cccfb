/*
 * Resolves the settings that steer one AI plan, from the most general source to the most specific.
 * applyProfileHook is the full path: chooseProfile copies a class row, overlays the fighter's own
 * row and fills the gaps, then the script hook may answer with a record, and applyAnswer lays that
 * record over the result. The scoring row is looked up last, because the record may name a
 * different one. Results are built as separate PlanProfile and row objects, so overrides for one
 * plan do not alter the rule tables.
 */
#include "core/battle/ai_profile.h"

#include "core/schema/record_field.h"
#include "platform/text.h"
#include "rules/lookups/ai_builtin.h"
#include "rules/reader/enum_words.h"
#include "rules/lookups/row_priority.h"
#include "script/runtime/hook_families.h"
#include "script/values/value.h"

#include <array>
#include <span>

namespace qm::ai {
namespace {

namespace builtin = rules::ai_builtin;

// The longest known name, sleep_hunter, has 12 bytes, so this limit only spares comparisons and
// rejects no valid name.
constexpr size_t kMaxAiNameBytes = 32;


// Searches the whole table for the wanted class before it tries class 0, so a later exact row
// beats an earlier class-0 row. With rows for classes 0 and 3, wanted 3 gives the row of 3 and
// wanted 7 gives the row of 0. If neither exists, the first built-in profile serves, so the
// pointer is never null.
const rows::AiProfileRow* classRow(rules::RulesState& rules, std::span<const rows::AiProfileRow> rows, int64_t wanted,
                                   const ClassNumberOf& classNumber)
{
    for (const int64_t battleClass : {wanted, int64_t{0}})
        for (const rows::AiProfileRow& row : rows)
            if (namesNoFighter(row) && rowBattleClass(row, classNumber) == battleClass) return &row;
    rules.countClassicFallback();
    return &builtin::kProfiles[0];
}

// The row that names the fighter best. Rows that name no fighter at all are
// class rows and never count here, also for a fighter of classic id 0.
const rows::AiProfileRow* objectRow(const rules::RulesState& rules, std::span<const rows::AiProfileRow> rows,
                                    const rules::RowKey& key)
{
    const rows::AiProfileRow* best = nullptr;
    int bestPriority = 0;
    for (const rows::AiProfileRow& row : rows) {
        if (namesNoFighter(row)) continue;
        const int priority = rules::keyPriority(row.fighter.name, row.fighter.id, key, rules.catalogue());
        // Equal priorities keep the earlier row, so table order decides between rows that name the
        // fighter equally well.
        if (priority > bestPriority) {
            best = &row;
            bestPriority = priority;
        }
    }
    return best;
}

// The given flag decides, not the value: an explicit 0 or false in the upper row still replaces
// what lies below.
template <class Given>
void overlay(Given& field, const Given& over)
{
    if (over.given) field = over;
}

// Marks the constant as given too, so later readers cannot tell it from a value set by a row.
template <class Given, class Value>
void fillDefault(Given& field, Value value)
{
    if (!field.given) field = {value, true};
}

// Copies the tunable fields only; the fighter key, class and generic AI word stay those of the
// class row. A new field must be listed here, or a fighter's own row cannot override it.
void overlayRow(rows::AiProfileRow& out, const rows::AiProfileRow& over)
{
    // Scoring is text without a given flag, so empty stands for not given.
    if (!over.scoring.empty()) out.scoring = over.scoring;
    for (auto member : {&rows::AiProfileRow::attackWeight, &rows::AiProfileRow::threatWeight,
                        &rows::AiProfileRow::opponentDistanceWeight, &rows::AiProfileRow::guardDistanceWeight,
                        &rows::AiProfileRow::mode, &rows::AiProfileRow::damageBonus, &rows::AiProfileRow::allyPenalty,
                        &rows::AiProfileRow::lock, &rows::AiProfileRow::monitor, &rows::AiProfileRow::decoyPull})
        overlay(out.*member, over.*member);
    // A separate loop, because one initializer list cannot mix pointers to integer members with
    // pointers to boolean members.
    for (auto member : {&rows::AiProfileRow::decoys, &rows::AiProfileRow::stepAway, &rows::AiProfileRow::threat})
        overlay(out.*member, over.*member);
}

// ---- the hook's answer

std::optional<uint8_t> wordCode(const Value& value, std::span<const rows::Word> words)
{
    if (!value.isString()) return std::nullopt;
    // The match is exact, including case, unlike the scoring row names; an unknown word gives none
    // and the caller keeps its old code.
    for (const rows::Word& word : words)
        if (word.text == value.asString()) return word.value;
    return std::nullopt;
}

struct NumberField {
    std::string_view name;
    rows::OptionalInt rows::AiProfileRow::*member;
};
// Ties the record keys a script may answer with to the profile's integer members. These are the
// same ten members overlayRow copies, so extend both lists together.
constexpr NumberField kNumberFields[] = {
    {"attack_weight", &rows::AiProfileRow::attackWeight},
    {"threat_weight", &rows::AiProfileRow::threatWeight},
    {"opponent_distance_weight", &rows::AiProfileRow::opponentDistanceWeight},
    {"guard_distance_weight", &rows::AiProfileRow::guardDistanceWeight},
    {"mode", &rows::AiProfileRow::mode},
    {"damage_bonus", &rows::AiProfileRow::damageBonus},
    {"ally_penalty", &rows::AiProfileRow::allyPenalty},
    {"lock", &rows::AiProfileRow::lock},
    {"monitor", &rows::AiProfileRow::monitor},
    {"decoy_pull", &rows::AiProfileRow::decoyPull},
};

struct SwitchField {
    std::string_view name;
    rows::OptionalBool rows::AiProfileRow::*member;
};
constexpr SwitchField kSwitchFields[] = {
    {"decoys", &rows::AiProfileRow::decoys},
    {"step_away", &rows::AiProfileRow::stepAway},
    {"threat", &rows::AiProfileRow::threat},
};

} // namespace

AiName aiName(std::string_view text)
{
    if (text.size() > kMaxAiNameBytes) return AiName::Standard;
    constexpr std::pair<std::string_view, AiName> names[] = {
        {"standard", AiName::Standard}, {"focused", AiName::Focused},
        {"sleep_hunter", AiName::SleepHunter}, {"stationary", AiName::Stationary}};
    for (const auto& [name, code] : names)
        if (text::equalsIgnoreCase(text, name)) return code;
    return AiName::Standard;
}

rows::AiProfileRow chooseProfile(rules::RulesState& rules, const FighterFacts& fighter, bool isEnemy,
                                 const ClassNumberOf& classNumber)
{
    const std::span<const rows::AiProfileRow> rows = rules.lookupTables().rows<rows::AiProfileRow>();
    if (&rules.lookupTables() == &rules::classicTables()) rules.countClassicFallback();
    // Hashed class numbers and the -1 of an unknown class name share this variable, hence the
    // signed 64-bit type.
    int64_t battleClass = isEnemy ? fighter.battleClass : 0;
    // A generic fighter starts from class 0, not 100. Only focused and sleep_hunter can redirect
    // it, to the class of the first row that carries that word; standard and stationary stay at 0.
    if (isEnemy && fighter.battleClass == kGenericClass) {
        battleClass = 0;
        const AiName code = aiName(fighter.ai);
        if (code == AiName::Focused || code == AiName::SleepHunter) {
            const std::string_view word = code == AiName::Focused ? "focused" : "sleep_hunter";
            for (const rows::AiProfileRow& row : rows) {
                if (!text::equalsIgnoreCase(row.genericAi, word)) continue;
                // Only the class number is taken from this row; classRow then picks the first row
                // of that class that names no fighter.
                battleClass = rowBattleClass(row, classNumber);
                break;
            }
        }
    }

    // A copy, since the overlay and the defaults below write into it.
    rows::AiProfileRow out = *classRow(rules, rows, battleClass, classNumber);
    if (isEnemy)
        if (const rows::AiProfileRow* own = objectRow(rules, rows, fighter.key)) overlayRow(out, *own);
    // The defaults come after both rows, so they fill only what neither gave: a damage bonus given
    // as 0 stays 0, a missing one becomes 5. The four weights and the mode get no default here and
    // may remain not given.
    fillDefault(out.damageBonus, 5);
    fillDefault(out.allyPenalty, 10);
    fillDefault(out.lock, 100);
    fillDefault(out.monitor, 2);
    fillDefault(out.decoyPull, 2000);
    fillDefault(out.decoys, true);
    fillDefault(out.stepAway, true);
    fillDefault(out.threat, true);
    if (out.scoring.empty()) out.scoring = "generic";
    return out;
}

rows::AiScoringRow scoringRow(rules::RulesState& rules, std::string_view name)
{
    std::span<const rows::AiScoringRow> rows = builtin::kScorings;
    // isCurrent is tested first, so current() is read only while rules are published. An empty
    // published table also falls back to the built-in rows.
    if (rules.isCurrent() && rules.projectRules() && !rules.current().rows<rows::AiScoringRow>().empty())
        rows = rules.current().rows<rows::AiScoringRow>();
    else
        rules.countClassicFallback();
    for (const rows::AiScoringRow& row : rows)
        if (text::equalsIgnoreCase(row.eval, name)) return row;
    // An unknown name counts once more, so one call that used the built-in rows and missed there
    // counts two fallbacks.
    rules.countClassicFallback();
    return builtin::kScorings[0];
}

PlanProfile applyAnswer(rules::RulesState& rules, const rows::AiProfileRow& profile, const Value* answer)
{
    const RecordBody* record = answer != nullptr && answer->isRecord() ? answer->asRecord() : nullptr;
    PlanProfile plan{profile, {}};
    const Value* scoring = record ? recordFields::find(*record, "scoring") : nullptr;
    // Chosen before the overrides below, which would otherwise be lost when the row is replaced.
    // The profile's own scoring name is left as it was.
    plan.scoring = scoringRow(rules, scoring && scoring->isString() ? scoring->asString() : profile.scoring);
    if (record == nullptr) return plan;

    // Nil is treated like a missing key, so a script switches something off with false, not nil.
    const auto given = [&](std::string_view name) -> const Value* {
        const Value* value = recordFields::find(*record, name);
        return value == nullptr || value->isNil() ? nullptr : value;
    };
    for (const NumberField& field : kNumberFields)
        if (const Value* value = given(field.name)) plan.profile.*field.member = {value->toInt(), true};
    for (const SwitchField& field : kSwitchFields)
        if (const Value* value = given(field.name)) plan.profile.*field.member = {value->truthy(), true};
    if (const Value* value = given("wakeful")) plan.scoring.wakeful = value->truthy();
    if (const Value* value = given("near"); value && value->isString()) plan.scoring.near = value->asString();
    if (const Value* value = given("keep"))
        plan.scoring.keep = wordCode(*value, rows::kScoringKeepWords).value_or(plan.scoring.keep);
    if (const Value* value = given("occupant"))
        plan.scoring.occupant = wordCode(*value, rows::kScoringOccupantWords).value_or(plan.scoring.occupant);
    if (const Value* value = given("tile"))
        plan.scoring.tile = wordCode(*value, rows::kScoringTileWords).value_or(plan.scoring.tile);
    return plan;
}

PlanProfile applyProfileHook(Runtime& runtime, rules::RulesState& rules, Object& fighter, const FighterFacts& facts,
                             uint8_t side, const ClassNumberOf& classNumber)
{
    const bool enemy = side == 1;
    const rows::AiProfileRow profile = chooseProfile(rules, facts, enemy, classNumber);
    // Without the trait no script call is made, but applyAnswer still runs to pick the scoring
    // row.
    if (!enemy || !traits::bit<"AiProfile">(fighter)) return applyAnswer(rules, profile, nullptr);
    const CallResult answer = runtime.callEvent(fighter, traits::hookMethod<"Enemy.AiProfile">(), {});
    const bool usable = answer.error == Error::None && answer.answered && answer.value.isRecord();
    return applyAnswer(rules, profile, usable ? &answer.value : nullptr);
}

} // namespace qm::ai
