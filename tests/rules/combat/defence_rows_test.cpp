// A fighter's resistances and armour, and its glow.
#include "rules/rules_harness.h"

namespace qm {
namespace {

using testing::refText;
using testing::expectStored;
using Case = testing::RowCase;

// Checks resistance and glow rows by printing what was stored and comparing it with the expected
// text. Resistances arrive as one text or as a list and end up as eight on/off flags, printed as a
// string of digits. Glow rows show which defaults fill the fields that were not given.
TEST(DefenceRows, ResistRows)
{
    const auto print = [](const rows::ResistRow& row) {
        std::string flags;
        // Written as characters on purpose: appending the uint8_t itself would add a control
        // character, not a digit.
        for (const uint8_t flag : row.resist) flags += flag ? "1" : "0";
        return refText(row.fighter) + " a" + std::to_string(row.armor) + " " + flags;
    };
    // In a text, commas, semicolons, spaces and tabs all separate words, and case is ignored; a
    // hyphen is not a separator. Fire sets the first flag, elect the second, cold the fifth and
    // gas the seventh. Eight words set only six flags in the third case, so some share one. A
    // later resist replaces the whole set, so "" clears it, whereas [""] is an error.
    const Case cases[] = {
        {R"(Resist(fighter = "f", resist = "fire, gas;cold"))", "ok: f#0 a0 10001010;"},
        {R"(Resist(fighter = "f", resist = [fire, "ELECT"]))", "ok: f#0 a0 11000000;"},
        {R"(Resist(fighter = "f", resist = ";, shock	decoy energy sleep poison FLAME attract tranq ;"))",
         "ok: f#0 a0 01110111;"},
        {R"(Resist(fighter = "f", resist = "acid"))", "e16:"},
        {R"(Resist(fighter = "f", resist = "fire-gas"))", "e16:"},
        {R"(Resist(fighter = "f", resist = 5))", "e15:"},
        {R"(Resist(fighter = "f", resist = [5]))", "e16:"},
        {R"(Resist(fighter = "f", resist = [""]))", "e16:"},
        {R"(Resist(fighter = "f", resist = list(classic::name("gas"), fire, fire)))", "ok: f#0 a0 10000010;"},
        {R"(Resist(fighter = "f", resist = "fire"); Resist(fighter = "f", armor = 2))", "ok: f#0 a2 10000000;"},
        {R"(Resist(fighter = "f", resist = "fire"); Resist(fighter = "f", resist = ""))", "ok: f#0 a0 00000000;"},
        {R"(Resist(fighter_class = "c", armor = 1))", "e2:"},
        {"Resist()", "e2:"},
    };
    expectStored<rows::ResistRow>(cases, print);
}

TEST(DefenceRows, GlowRows)
{
    const auto print = [](const rows::GlowRow& row) {
        return refText(row.fighter) + " " + std::string(row.effect) + " [" + std::string(row.links) + "] " +
               std::to_string(row.size) + " " + std::to_string(row.rgb.x) + "," + std::to_string(row.rgb.y) + "," +
               std::to_string(row.rgb.z);
    };
    // Only fighter is required. A second row changes just the fields it names, so size 2 survives
    // when links and rgb are set. links stays one text, and rgb must be a list of three numbers.
    const Case cases[] = {
        {R"(Glow(fighter = "f"))", "ok: f#0 poswiata [t1 t2 t3 t4 t5 t6] 46.000000 0.500000,0.400000,1.000000;"},
        {R"(Glow(fighter = "f", rgb = [1, 0]))", "e8:"},
        {R"(Glow(fighter = "f", rgb = "red"))", "e14:"},
        {R"(Glow(fighter = "f", size = 2); Glow(fighter = "f", links = "a,b", rgb = list(1, 0, 0)))",
         "ok: f#0 poswiata [a,b] 2.000000 1.000000,0.000000,0.000000;"},
        {R"(Glow(effect = "e"))", "e2:"},
    };
    expectStored<rows::GlowRow>(cases, print);
}

} // namespace
} // namespace qm
