// The AI profile of a plan: the class row by battle class and generic AI
// name, the row naming the fighter laid over it, the classic constants, the
// scoring row by name, an AiProfile answer over both, and the classic
// fall-backs counted; and the warning line of a component.
#include "../../rules/lookups/published_rows.h"

#include "core/battle/ai_profile.h"
#include "core/classes/component_warning.h"
#include "platform/log.h"
#include "rules/lookups/ai_builtin.h"
#include "rules/classic/classic_overrides.h"
#include "rules/lookups/classic_tables.h"
#include "script/values/value.h"

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::PublishedRows;

// Follows a fighter's AI profile from the rows to the final plan: chooseProfile() picks and merges
// rows, scoringRow() finds the scoring by name, and applyAnswer() lays a script's record over
// both. The tests start from the built-in rows, then put an owner's rows and a project's published
// rows in their place. Merged profiles are compared as one line of text, so a failure shows all
// the printed fields together. The count of classic fall-backs is checked along the way.
std::string profileText(const rows::AiProfileRow& row)
{
    // A field nobody gave prints as "-", so a missing value and a given 0 stay apart: "b-" against
    // "b0".
    const auto number = [](const rows::OptionalInt& v) { return v.given ? std::to_string(v.value) : "-"; };
    const auto flag = [](const rows::OptionalBool& v) { return v.given ? (v.value ? "T" : "F") : "-"; };
    return "class " + std::to_string(row.battleClass) + " " + std::string(row.scoring) + " a" + number(row.attackWeight) +
           " m" + number(row.mode) + " b" + number(row.damageBonus) + " l" + number(row.lock) + " mon" +
           number(row.monitor) + " " + flag(row.decoys) + flag(row.stepAway) + flag(row.threat);
}

std::optional<uint32_t> classNumber(std::string_view name)
{
    // The lookup handed to chooseProfile() for rows that use class_name; "brute" is the one name
    // it knows.
    if (name == "brute") return 70000u;
    return std::nullopt;
}

TEST(AiProfile, BuiltInRowsWithoutAProjectsRules)
{
    rules::RulesState state;
    struct Case {
        ai::FighterFacts fighter;
        bool enemy;
        std::string_view expect;
    };
    // With class 100 the AI name picks the row: focused leads to 9, sleep_hunter to 14, and the
    // other names to 0. Letter case is ignored. The long name begins with "focused" but has to
    // match as a whole, so it gets class 0 too.
    const Case cases[] = {
        {{100, "FOCUSED", {}}, true, "class 9 a a- m- b0 l100 mon1 FTT"},
        {{100, "sleep_hunter", {}}, true, "class 14 guard a- m- b0 l100 mon1 FFF"},
        {{100, "stationary", {}}, true, "class 0 generic a- m- b5 l100 mon2 TTT"},
        {{100, "standard", {}}, true, "class 0 generic a- m- b5 l100 mon2 TTT"},
        {{100, std::string_view("focused_and_then_some_more_text_past_32"), {}}, true, "class 0 generic a- m- b5 l100 mon2 TTT"},
        {{7, "", {}}, true, "class 7 monster_3 a- m- b0 l100 mon1 FTT"},
        {{7, "", {}}, false, "class 0 generic a- m- b5 l100 mon2 TTT"},  // non-enemies: class 0
        {{5, "", {}}, true, "class 0 generic a- m- b5 l100 mon2 TTT"},   // no row of its own: class 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(profileText(ai::chooseProfile(state, c.fighter, c.enemy, classNumber)), c.expect) << c.fighter.ai;
    EXPECT_EQ(state.classicFallbacks(), 0u);  // the classic rules are in force: nothing falls back
}

TEST(AiProfile, ClassicRowsWithTheOwnersRowsOverThem)
{
    Result<std::unique_ptr<rules::ClassicOverrides>> overrides = rules::ClassicOverrides::read(
        "owner.qms", R"(AiProfile(class = 7, scoring = "hound", lock = 5);)", rules::builtInClassicTables(), {});
    // Stops before the tables are swapped, so a failed read leaves the shared ones untouched.
    ASSERT_TRUE(overrides.ok());
    // This setting outlives the test, so the earlier pointer is kept and put back at the end,
    // while the overrides it replaces are still alive.
    const rows::RowTables* previous = rules::setClassicTables(&(*overrides)->tables());
    rules::RulesState state;
    // The owner's row replaces just what it gives: scoring becomes hound and lock goes from 100 to
    // 5, while b0, mon1 and FTT remain from the built-in row of class 7.
    EXPECT_EQ(profileText(ai::chooseProfile(state, {7, "", {}}, true, classNumber)),
              "class 7 hound a- m- b0 l5 mon1 FTT");
    // The owner gave no row for class 9, so it reads as before.
    EXPECT_EQ(profileText(ai::chooseProfile(state, {9, "", {}}, true, classNumber)),
              "class 9 a a- m- b0 l100 mon1 FTT");
    rules::setClassicTables(previous);
}

TEST(AiProfile, ProjectRowsClassRowsAndRowsNamingTheFighter)
{
    PublishedRows published(R"(
        AiProfile(class = 0, scoring = "plain", lock = 50);
        AiProfile(class_name = "brute", generic_ai = "Focused", scoring = "hunt", attack_weight = 3);
        AiProfile(fighter_class = "soldier", mode = 2, threat = false);
        AiProfile(fighter = "bob", attack_weight = 9);
        AiProfile(fighter = "soldier", fighter_class = "grunt", lock = 1);
        AiProfile(fighter = 12, scoring = "id");
        AiScoring(eval = "plain", occupant = foes);
        AiScoring(eval = "HUNT", occupant = a, keep = first);
    )");
    // Makes the class name "grunt" count as "soldier", so a grunt also matches the row written for
    // soldiers.
    published.catalogue.sameAs["grunt"] = "soldier";
    auto& state = published.state;
    struct Case {
        ai::FighterFacts fighter;
        bool enemy;
        std::string_view expect;
    };
    // At most one row naming the fighter is laid over the class row. Tom gets a3 from the focused
    // row, then m2 and no threat from the soldier row. Bob's own row wins over the soldier one, so
    // he has a9 but no mode. Fields that no row gives come from the classic constants: lock is 100
    // for the first two, because the 50 belongs to the row of class 0, which they do not use. The
    // last case has three matching keys but is no enemy, so none is applied.
    const Case cases[] = {
        {{100, "focused", {"soldier", "tom", 0}}, true, "class 0 hunt a3 m2 b5 l100 mon2 TTF"},
        {{100, "focused", {"soldier", "bob", 0}}, true, "class 0 hunt a9 m- b5 l100 mon2 TTT"},  // own name wins
        {{3, "", {"grunt", "", 0}}, true, "class 0 plain a- m2 b5 l50 mon2 TTF"},  // the first class-name row
        {{3, "", {"", "", 12}}, true, "class 0 id a- m- b5 l50 mon2 TTT"},
        {{3, "", {"", "", 0}}, true, "class 0 plain a- m- b5 l50 mon2 TTT"},  // class rows never name a fighter
        {{3, "", {"soldier", "bob", 12}}, false, "class 0 plain a- m- b5 l50 mon2 TTT"},
    };
    for (const Case& c : cases) {
        const rows::AiProfileRow profile = ai::chooseProfile(state, c.fighter, c.enemy, classNumber);
        EXPECT_EQ(profileText(profile), c.expect) << c.fighter.key.ownName << c.fighter.key.classicId;
    }
    EXPECT_EQ(state.classicFallbacks(), 0u);

    // Found although the row says "HUNT"; the word "first" is stored as 2.
    EXPECT_EQ(ai::scoringRow(state, "hunt").keep, 2);
    EXPECT_EQ(ai::scoringRow(state, "plain").occupant, 6);
    const uint32_t before = state.classicFallbacks();
    EXPECT_EQ(ai::scoringRow(state, "nothing").eval, "generic");  // no row of the name
    // The project has no row called "generic", so the built-in one is used and counted once.
    EXPECT_EQ(state.classicFallbacks(), before + 1);
}

TEST(AiProfile, EachBuiltInRowUsedUnderTheEngineRulesCountsAFallback)
{
    rules::RulesState state;
    // The project's rules are asked for while no rows are published, so the built-in ones must
    // serve, and their use is counted.
    state.setProjectRules(true);  // wanted but not yet published
    EXPECT_EQ(ai::scoringRow(state, "a").occupant, 1);
    EXPECT_EQ(state.classicFallbacks(), 1u);
    EXPECT_EQ(ai::scoringRow(state, "none of them").eval, "generic");
    // The unknown name adds two here, from 1 to 3, while under published rows it added one.
    EXPECT_EQ(state.classicFallbacks(), 3u);
}

// A record {keys: values} built by hand, as a hook's answer would be.
class Answer {
public:
    // A key and its value share an index in the two lists, so they are added together.
    void add(std::string_view key, Value value)
    {
        keys_.push_back(Value::ofString(key));
        values_.push_back(value);
    }
    Value value()
    {
        // The body points into the two lists. Call this after the last add(), which may move their
        // storage, and keep the Answer alive as long as the record is used.
        body_ = {keys_.data(), keys_.size(), values_.data(), values_.size()};
        return Value::ofRecord(&body_);
    }

private:
    std::vector<Value> keys_;
    std::vector<Value> values_;
    RecordBody body_;
};

TEST(AiProfile, AnAnswerOverridesTheRows)
{
    rules::RulesState state;
    const rows::AiProfileRow profile = ai::chooseProfile(state, {0, "", {}}, true, classNumber);
    Answer answer;
    answer.add("keep", Value::ofString("first"));
    answer.add("threat", Value::ofBool(false));
    // Cut towards zero, not rounded: -2.9 becomes -2.
    answer.add("lock", Value::ofFloat(-2.9f));
    // Text with blanks around a number is read as that number, 7.
    answer.add("monitor", Value::ofString(" 7 "));
    // A nil answer counts as not given, so the mode stays "-".
    answer.add("mode", Value::nil());
    answer.add("tile", Value::ofString("everything"));
    answer.add("near", Value::ofString("boss"));
    // A number is accepted as a flag, and 3 counts as true.
    answer.add("wakeful", Value::ofInt(3));
    // Added last, yet "keep" still takes effect: the named scoring row is chosen first and the
    // other answers are laid over it, whatever their order in the record.
    answer.add("scoring", Value::ofString(rules::ai_builtin::kR5));
    Value record = answer.value();
    const ai::PlanProfile plan = ai::applyAnswer(state, profile, &record);
    // The profile's text still says "generic"; the scoring named by the answer shows up in
    // plan.scoring instead.
    EXPECT_EQ(profileText(plan.profile), "class 0 generic a- m- b5 l-2 mon7 TTF");
    EXPECT_EQ(plan.scoring.eval, rules::ai_builtin::kR5);
    EXPECT_EQ(plan.scoring.keep, 2);
    EXPECT_EQ(plan.scoring.tile, 1);  // an unknown word leaves the row's
    EXPECT_EQ(plan.scoring.near, "boss");
    EXPECT_TRUE(plan.scoring.wakeful);

    Answer unknown;
    unknown.add("scoring", Value::ofString("no such scoring"));
    Value unknownRecord = unknown.value();
    // A scoring name without a row leads to "generic", as it does for a name given by a profile
    // row.
    EXPECT_EQ(ai::applyAnswer(state, profile, &unknownRecord).scoring.eval, "generic");
    const Value notRecord = Value::ofInt(4);
    // An answer that is no record is ignored as a whole and the rows' profile stands.
    EXPECT_EQ(profileText(ai::applyAnswer(state, profile, &notRecord).profile), profileText(profile));
}

TEST(AiProfile, AiNames)
{
    EXPECT_EQ(ai::aiName("FOCUSED"), ai::AiName::Focused);
    EXPECT_EQ(ai::aiName("Sleep_Hunter"), ai::AiName::SleepHunter);
    EXPECT_EQ(ai::aiName("stationary"), ai::AiName::Stationary);
    // A name that matches none of the special ones becomes Standard and is not an error.
    EXPECT_EQ(ai::aiName("anything"), ai::AiName::Standard);
}

TEST(ComponentWarning, NamesTheScriptPlaceTheComponentAndTheObject)
{
    log::Capture capture;
    core::componentWarning({"a.qms", 3, "boom", "Guard", "soldier"});
    // The place comes first as file and line, then the message, with the component and its object
    // in brackets.
    EXPECT_EQ(capture.text(), "warning: a.qms:3: boom (Guard on soldier)\n");
}

} // namespace
} // namespace qm
