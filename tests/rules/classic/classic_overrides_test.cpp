// The owner's rule rows over the classic rules: each row read over the
// built-in row of its key (placeholders replaced, other fields kept), new
// keys added, every refused row warned about with the built-in row left as
// it was, and the copy put in force in place of the built-in tables.
#include "fixtures/rule_rows.h"
#include "platform/log.h"
#include "rules/classic/classic_abilities.h"
#include "rules/classic/classic_overrides.h"
#include "rules/lookups/classic_tables.h"
#include "rules/lookups/lookups.h"
#include "rules/rows/row_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Only the Abilities list is set here, so on the style side the overrides start from the built-in
// ability rows alone; the lookup side gets its tables through the other argument of read.
rows::RulesRecord classicAbilities()
{
    rows::RulesRecord record;
    record.lists[static_cast<size_t>(rows::StyleSlot::Abilities)] = rows::sliceOf(rules::classicAbilitiesRows());
    return record;
}

// The overrides are null after a failed read, so each test asserts on them before it looks inside.
struct Overridden {
    std::unique_ptr<rules::ClassicOverrides> overrides;
    std::vector<std::string> warnings;
};

Overridden readOver(std::string_view text)
{
    // Has to stand before read runs, so that the warnings written during the read are caught and
    // can be compared line by line.
    log::Capture capture;
    Result<std::unique_ptr<rules::ClassicOverrides>> read =
        rules::ClassicOverrides::read("owner.qms", text, rules::builtInClassicTables(), classicAbilities());
    // EXPECT, not ASSERT: an ASSERT returns without a value and compiles only in a void function.
    // A failed read goes on to the null pointer below.
    EXPECT_TRUE(read.ok());
    return {read ? std::move(*read) : nullptr, capture.lines()};
}

// The fields a case looks at, of the row at a position.
std::string describe(const rules::ClassicOverrides& overrides, std::string_view kind, size_t at)
{
    const rows::RowTables& tables = overrides.tables();
    if (kind == "KillIcon") return std::string(tables.rows<rows::KillIconRow>()[at].icon);
    if (kind == "Pattern") {
        const rows::PatternRow& row = tables.rows<rows::PatternRow>()[at];
        return std::string(row.name) + " #" + std::to_string(row.classicId) + " rays " +
               std::to_string(row.rays.size());
    }
    if (kind == "WeaponClass") {
        const rows::WeaponClassRow& row = tables.rows<rows::WeaponClassRow>()[at];
        return std::string(row.name) + " #" + std::to_string(row.classicId) + " recharge " +
               std::to_string(row.recharge);
    }
    if (kind == "Campaign") {
        const rows::CampaignRow& row = tables.rows<rows::CampaignRow>()[at];
        return std::string(row.level) + " " + std::string(row.menuLogo);
    }
    if (kind == "Abilities") {
        // Abilities is a style kind, so its rows come from the record, while the kinds above come
        // from the lookup tables.
        const rows::AbilitiesRow& row = overrides.record().rows<rows::AbilitiesRow>()[at];
        return std::to_string(row.battleClass) + " " + std::string(row.avenger);
    }
    return "?";
}

// One owner text and its effect on a single row: where to look, what describe prints there, the
// number of rows of that kind afterwards and the warning, empty when none may appear.
struct OverrideCase {
    std::string_view text;
    std::string_view kind;
    size_t at;
    std::string_view expected;
    size_t count;  // of the kind's rows
    std::string_view warning;
};

TEST(ClassicOverrides, ReadEachRowOverTheBuiltInRowOfItsKey)
{
    const OverrideCase cases[] = {
        {R"(Pattern(name = "pistol", rays = "1,0,s,0,100 2,0,c,0,75");)", "Pattern", 0, "pistol #1 rays 2", 71, ""},
        {R"(KillIcon(fighter = 125, icon = "kill_soldier");)", "KillIcon", 0, "kill_soldier", 39, ""},
        {R"(WeaponClass(name = "flame_thrower", recharge = 5);)", "WeaponClass", 3, "flame_thrower #4 recharge 5", 38,
         ""},
        {R"(Campaign(level = "01_port");)", "Campaign", 0, "01_port harrowdeep.3df", 1, ""},
        {R"(Abilities(class = 8, avenger = "Elder");)", "Abilities", 6, "8 Elder", 16, ""},
        // New keys are added, numbered after every built-in class and zone.
        {R"(KillIcon(fighter = 999, icon = "kill_new");)", "KillIcon", 39, "kill_new", 40, ""},
        {R"(WeaponClass(name = "harpoon");)", "WeaponClass", 38, "harpoon #1021 recharge 0", 39, ""},
        // Refused rows leave the built-in ones as they were.
        {R"(KillIcon(fighter = 125, icon = 7);)", "KillIcon", 0, "placeholder_kill_125", 39,
         "warning: rules owner.qms:1: KillIcon: expected a string"},
        {"\nPattern(name = \"pistol\", rays = \"1,0,S,0,100\");", "Pattern", 0, "pistol #1 rays 20", 71,
         "warning: rules owner.qms:2: Pattern: bad pattern list"},
        {R"(Foo(x = 1);)", "KillIcon", 0, "placeholder_kill_125", 39, "warning: rules owner.qms:1: Foo: unknown table"},
        {"fighter soldier { report_icon = \"skull\"; }", "KillIcon", 0, "placeholder_kill_125", 39,
         "warning: rules owner.qms:1: fighter soldier: only rule rows are read here"},
    };
    for (const OverrideCase& c : cases) {
        const Overridden read = readOver(c.text);
        ASSERT_NE(read.overrides, nullptr) << c.text;
        EXPECT_EQ(describe(*read.overrides, c.kind, c.at), c.expected) << c.text;
        // Abilities has no Lookup kind, so findKind gives null for it and the count comes from the
        // style record. A slot is an index into the lists of its own group.
        const rows::KindInfo* kind = rows::findKind(c.kind, rows::Group::Lookup);
        const rows::RowSlice slice = kind != nullptr ? read.overrides->tables().lists[kind->slot]
                                                     : read.overrides->record().lists[static_cast<size_t>(
                                                           rows::StyleSlot::Abilities)];
        EXPECT_EQ(slice.count, c.count) << c.text;
        // No warning means an empty list, not a list with one empty line. The comparison takes in
        // the whole list, so a stray extra warning fails the case too.
        const std::vector<std::string> warnings =
            c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::string(c.warning)};
        EXPECT_EQ(read.warnings, warnings) << c.text;
    }
}

TEST(ClassicOverrides, ReplaceThePlaceholdersAnOwnerFillsIn)
{
    const Overridden read = readOver(fixtures::classicOverrideRows());
    ASSERT_NE(read.overrides, nullptr);
    EXPECT_EQ(read.warnings, std::vector<std::string>{"warning: rules owner.qms:13: KillIcon: expected a string"});
    const rows::RowTables& tables = read.overrides->tables();
    EXPECT_EQ(describe(*read.overrides, "Pattern", 0), "pistol #1 rays 3");
    EXPECT_EQ(tables.rows<rows::PatternRow>()[0].effects[1].size(), 2u);
    EXPECT_EQ(describe(*read.overrides, "Pattern", 25), "placeholder_102_long #102 rays 2");
    EXPECT_TRUE(tables.rows<rows::PatternRow>()[25].wide);
    EXPECT_EQ(describe(*read.overrides, "KillIcon", 0), "kill_warden");
    EXPECT_EQ(describe(*read.overrides, "KillIcon", 1), "placeholder_kill_105");
    EXPECT_EQ(describe(*read.overrides, "KillIcon", 39), "kill_stranger");
    EXPECT_EQ(describe(*read.overrides, "Abilities", 6), "8 Elder");
    EXPECT_EQ(read.overrides->record().rows<rows::AbilitiesRow>()[10].heals, "Apprentice");
    const rows::MonsterAttackRow& attack = tables.rows<rows::MonsterAttackRow>()[1];
    EXPECT_EQ(attack.anim, "short_attack");
    EXPECT_EQ(attack.hitDelay.constant, 21);
    EXPECT_EQ(attack.afterDelay.terms[0].name, "warden_after");
}

TEST(ClassicOverrides, LeaveTheBuiltInRowsUntouched)
{
    const Overridden read = readOver(R"(KillIcon(fighter = 125, icon = "kill_soldier");)");
    ASSERT_NE(read.overrides, nullptr);
    EXPECT_EQ(rules::builtInClassicTables().rows<rows::KillIconRow>()[0].icon, "placeholder_kill_125");
    // Different storage behind the first list shows that the overrides hold a copy, not a view of
    // the built-in rows.
    EXPECT_NE(read.overrides->tables().lists[0].items, rules::builtInClassicTables().lists[0].items);
}

TEST(ClassicOverrides, KeepEveryBuiltInRowWhenTheTextDoesNotParse)
{
    // The closing parenthesis is missing. read still succeeds: it gives one warning and a copy
    // with the built-in rows, so a broken text costs the owner's changes and nothing more.
    const Overridden read = readOver("KillIcon(fighter = 125, icon = \"x\"");
    ASSERT_NE(read.overrides, nullptr);
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0], "warning: rules owner.qms:1: expected )");
    for (size_t slot = 0; slot < rows::kLookupKindCount; ++slot)
        EXPECT_EQ(read.overrides->tables().lists[slot].count, rules::builtInClassicTables().lists[slot].count);
    EXPECT_EQ(read.overrides->tables().rows<rows::KillIconRow>()[0].icon, "placeholder_kill_125");
}

TEST(ClassicOverrides, AnswerTheClassicLookupsOncePutInForce)
{
    const Overridden read = readOver(R"(KillIcon(fighter = 125, icon = "kill_soldier");)");
    ASSERT_NE(read.overrides, nullptr);
    // The copy belongs to `read` and dies with it, so the former pointer must go back before this
    // test ends. The checks in between are EXPECTs, since an ASSERT would return past the restore
    // and leave a dangling pointer to later tests.
    const rows::RowTables* previous = rules::setClassicTables(&read.overrides->tables());
    {
        rules::RulesState state;
        EXPECT_EQ(rules::objectRows(state, {{}, {}, 125}).killIcon, "kill_soldier");
        EXPECT_EQ(rules::objectRows(state, {{}, {}, 105}).killIcon, "placeholder_kill_105");
    }
    rules::setClassicTables(previous);
}

} // namespace
} // namespace qm
