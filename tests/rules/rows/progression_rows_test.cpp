// Game constants, experience thresholds and the campaign row: each case
// stores its calls and prints the last outcome and the kind's rows.
#include "rules/rules_harness.h"

namespace qm {
namespace {

using testing::expectStored;
using ProgressionCase = testing::RowCase;

// Checks how Value, ExpLevel and Campaign calls end up as rows, written as texts such as "ok:
// 6=1500;" or "e2:". storedText runs each source in a fresh store, reports how the last call ended
// and then prints the kind's rows, so rows left by earlier calls show even after a refusal. The
// number after "e" is the ValueError enumerator cast to int, so renumbering that enum changes
// these texts. storedText appends the final semicolon, which is why the sources end without one.
TEST(ProgressionRows, ValueRows)
{
    const auto print = [](const rows::ValueRow& row) {
        return std::to_string(row.name) + "=" + std::to_string(row.value);
    };
    // Rows print in the order they were first stored, not by name number: party_max then
    // idle_ticks gives "1=1; 0=-4;". A repeated name updates its row, and may omit value because
    // the row already has one.
    const ProgressionCase cases[] = {
        {"Value(name = crit_pm)", "e2:"},
        {R"(Value(name = "crit_pm", value = 1500))", "ok: 6=1500;"},
        {"Value(name = crit_pm, value = 1500); Value(name = crit_pm, value = 900)", "ok: 6=900;"},
        {"Value(name = crit_pm, value = 1500); Value(name = crit_pm)", "ok: 6=1500;"},
        {"Value(name = crit, value = 1)", "e7:"},
        {"Value(name = Crit_pm, value = 1)", "e7:"},
        {"Value(name = 6, value = 1)", "e15:"},
        {"Value(name = classic::name(\"lose_on_hero_death\"), value = 0)", "ok: 11=0;"},
        {"Value(name = party_max, value = 1); Value(name = idle_ticks, value = -4)", "ok: 1=1; 0=-4;"},
        {"Value(value = 1)", "e2:"},
        {"Value()", "e2:"},
        {"Value(name = stat_cap, value = 1.5)", "e13:"},
    };
    expectStored<rows::ValueRow>(cases, print);
}

TEST(ProgressionRows, ExpLevelRows)
{
    const auto print = [](const rows::ExpLevelRow& row) {
        return std::to_string(row.level) + "=" + std::to_string(row.exp);
    };
    // Storing level 2 again changes 100 to 90 in place, ahead of level 3. A refused ExpLevel()
    // leaves the stored 2=100 untouched.
    const ProgressionCase cases[] = {
        {"ExpLevel(level = 2)", "e2:"},
        {"ExpLevel(level = 2, exp = 1.5)", "e13:"},
        {"ExpLevel(level = 2, exp = 100); ExpLevel(level = 2)", "ok: 2=100;"},
        {"ExpLevel(level = 2, exp = 100); ExpLevel(level = 3, exp = 250); ExpLevel(level = 2, exp = 90)",
         "ok: 2=90; 3=250;"},
        {"ExpLevel(exp = 100)", "e2:"},
        {"ExpLevel(level = 2, exp = 100); ExpLevel()", "e2: 2=100;"},
        {"ExpLevel(level = -1, exp = -5)", "ok: -1=-5;"},
    };
    expectStored<rows::ExpLevelRow>(cases, print);
}

TEST(ProgressionRows, CampaignRows)
{
    const auto print = [](const rows::CampaignRow& row) {
        return std::string(row.level) + "," + std::string(row.leader) + "," + std::to_string(row.point) + "," +
               std::string(row.menuMusic) + "," + std::string(row.creditsVideo);
    };
    const std::string complete = R"(Campaign(level = "l", leader = "hero", party = "p", panel_first = "a b",
        area = "ar", point = 3, scene = "s", intro = "i", menu_logo = "logo", startup = "v1 v2",
        menu_music = "mm", credits_music = "cm", credits = "c.txt", credits_video = "cv"))";
    // Owning strings are needed here: "complete + ..." builds temporaries, and the string_views of
    // a RowCase would dangle once the array is initialised.
    const std::string cases[][2] = {
        {R"(Campaign(level = "x"))", "e2:"},
        {"Campaign()", "e2:"},
        {complete, "ok: l,hero,3,mm,cv;"},
        {complete + R"(; Campaign(menu_music = "m"))", "ok: l,hero,3,m,cv;"},
        {complete + "; Campaign()", "e2: l,hero,3,mm,cv;"},
        {complete + "; Campaign(point = \"3\")", "e13: l,hero,3,mm,cv;"},
        {complete + "; Campaign(track = \"t\")", "e1: l,hero,3,mm,cv;"},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::storedText<rows::CampaignRow>(c[0], print), c[1]) << c[0];
}

} // namespace
} // namespace qm
