// A fighter's classic behaviour marks and a special strike's spin table,
// with their nested records and lists.
#include "rules/rules_harness.h"

namespace qm {
namespace {

using testing::refText;
using testing::expectStored;
using Case = testing::RowCase;
using testing::sumText;

// Runs rule text for Abilities and FighterStrike rows through expectStored and compares the
// outcome with one string per case. That string starts with ok or an error code and continues with
// the stored rows, each closed by a semicolon. Each test hands over a print lambda that flattens a
// row to text, so the expected strings depend on the exact order and spacing of what the lambda
// appends. The cases cover field order, nested records and lists, and repeated rows that merge
// into one.
TEST(AbilitiesRows, MarksAndTheirParameters)
{
    const auto print = [](const rows::AbilitiesRow& row) {
        std::string out = refText(row.fighter) + " " + std::string(row.className) + "/" + std::to_string(row.battleClass);
        // killCredit is the one mark listed inverted: it is on by default, so a plain row prints
        // no words and only kill_credit = 0 yields "nocredit". The words come out in table order,
        // not in the order the rule text sets them.
        const std::pair<bool, const char*> flags[] = {
            {row.doubleTurn, "turn2"}, {row.immobile, "immobile"}, {row.standAfterMove, "after"},
            {row.monitor, "monitor"}, {!row.killCredit, "nocredit"}, {row.doubleStrike, "strike2"},
            {row.invisible, "invisible"}, {row.leaves, "leaves"}, {row.noPush, "nopush"}, {row.noHands, "nohands"},
            {row.battleOnly, "battle"}};
        for (const auto& [on, word] : flags)
            if (on) out += std::string(" ") + word;
        // Zero doubles as "not set" here, so a row that was given mode 0 would print the same as
        // one without the field.
        if (row.firstInMode != 0) out += " first" + std::to_string(row.firstInMode);
        // stand is tested for presence, not for its value, so a given 0 would still be printed. It
        // is a floating-point number, which is why 1 appears as 1.000000.
        if (row.stand) out += " stand" + std::to_string(*row.stand);
        // A guard record needs cone as well as div and min, or the case ends in e2, yet cone is
        // not printed; a wrong cone value would go unnoticed here.
        if (row.guard) out += " guard" + std::to_string(row.guard->div) + "," + std::to_string(row.guard->min);
        if (row.openFrom) out += " open" + std::to_string(row.openFrom->right) + "," + std::to_string(row.openFrom->ahead);
        // Takes one half from each side: left = [1, 2] and right = [3, 4] give "1b4", so swapped
        // sides or swapped halves would change the text.
        if (row.arms) out += " arms" + std::to_string(row.arms->left.right) + std::string(row.arms->blocked) +
                             std::to_string(row.arms->right.ahead);
        // A pair member given as a name has id 0, and the name goes to pairNames, which gets two
        // slots per pair. So [[5, "w"], [7, 8]] prints (5,0) (7,8) and then '' 'w' '' ''.
        for (const rows::WeaponPair& pair : row.pairs)
            out += " (" + std::to_string(pair.first) + "," + std::to_string(pair.second) + ")";
        for (const std::string_view name : row.pairNames) out += " '" + std::string(name) + "'";
        for (const rows::AbilityScript& script : row.scripts) {
            out += " " + std::string(script.name) + "{";
            // kind records the type of the value, not the value: -2 gives 0, -1.5 gives 1, true
            // gives 2 and "x" gives 3. The space after each setting explains the gap before the
            // closing brace.
            for (const rows::ScriptSetting& setting : script.settings)
                out += std::string(setting.name) + ":" + std::to_string(setting.kind) + " ";
            out += "}";
        }
        return out;
    };
    // Order matters within a row: setting fighter clears an earlier fighter_class, so the class
    // must come second to survive. Two rows with class_name "brute" merge and keep both fields,
    // while class 3 and class 4 stay apart.
    const Case cases[] = {
        {"Abilities(fighter = 7)", "ok: #7 /0;"},
        {R"(Abilities(fighter = 7, fighter_class = "b"))", "ok: b#7 /0;"},
        {R"(Abilities(fighter_class = "b", fighter = 7))", "ok: #7 /0;"},
        {"Abilities()", "ok: #0 /0;"},
        {"Abilities(kill_credit = 0, immobile = 1, double_turn = true, first_in_mode = 2)",
         "ok: #0 /0 turn2 immobile nocredit first2;"},
        {R"(Abilities(pairs = [[5, "w"], [7, 8]]))", "ok: #0 /0 (5,0) (7,8) '' 'w' '' '';"},
        {"Abilities(pairs = [5, 6])", "e14:"},
        {"Abilities(pairs = [[5]])", "e14:"},
        {R"(Abilities(pairs = [[1, 2]], pairs_class = ["a", "b", "c"]))", "ok: #0 /0 (1,2) 'a' 'b' 'c';"},
        {R"(Abilities(pairs_class = [1]))", "e15:"},
        {"Abilities(open_from = [1])", "e8:"},
        {"Abilities(open_from = 3)", "e14:"},
        {"Abilities(open_from = list(1, -2))", "ok: #0 /0 open1,-2;"},
        {"Abilities(guard = Any(div = 2, min = 5))", "e2:"},
        {"Abilities(guard = 2)", "e17:"},
        {"Abilities(guard = G(div = 2, min = 5, cone = 1))", "ok: #0 /0 guard2,5;"},
        {"Abilities(guard = G(div = 2, min = 5, cone = 1, wide = 1))", "e1:"},
        {"Abilities(guard = G(2, min = 5, cone = 1))", "e0:"},
        {R"(Abilities(arms = A(left = [1, 2], blocked = "b", right = [3, 4])))", "ok: #0 /0 arms1b4;"},
        {R"(Abilities(arms = A(left = [1, 2], blocked = 3, right = [3, 4])))", "e15:"},
        {R"(Abilities(scripts = [S(rate = -1.5, on = true, tag = "x")]))", "ok: #0 /0 S{rate:1 on:2 tag:3 };"},
        {R"(Abilities(scripts = [S(rate = -2)]))", "ok: #0 /0 S{rate:0 };"},
        {R"(Abilities(scripts = [S(rate = nil)]))", "e3:"},
        {R"(Abilities(scripts = [S(rate = x)]))", "e3:"},
        {R"(Abilities(scripts = [3]))", "e17:"},
        {R"(Abilities(scripts = S()))", "e14:"},
        {R"(Abilities(scripts = [S(1)]))", "e0:"},
        {R"(Abilities(class_name = "brute", stand = 1); Abilities(class_name = "brute", monitor = 1))",
         "ok: #0 brute/0 monitor stand1.000000;"},
        {R"(Abilities(class = 3, leaves = 1); Abilities(class = 4))", "ok: #0 /3 leaves; #0 /4;"},
    };
    expectStored<rows::AbilitiesRow>(cases, print);
}

TEST(AbilitiesRows, SpinTables)
{
    const auto print = [](const rows::FighterStrikeRow& row) {
        std::string out = refText(row.special);
        // sumText shows the sum unevaluated, so 3 + adjust("spin_at", 2) prints as 3+spin_at:2,
        // the constant first and then the name with its fallback.
        for (const rows::SpinStep& step : row.spins)
            out += " " + std::string(step.link) + ">" + std::string(step.anim) + "@" + sumText(step.at);
        return out;
    };
    // A step must have link and at, but anim may be left out. Specials "s" and "S" are the same
    // key; the merged row keeps its spins and takes the later spelling. A later special = 3 drops
    // the earlier name "h".
    const Case cases[] = {
        {R"(FighterStrike(spins = [Spin(link = "a")]))", "e2:"},
        {R"(FighterStrike(spins = [Spin(link = "a", at = 3 + adjust("spin_at", 2))]))", "ok: #0 a>@3+spin_at:2;"},
        {R"(FighterStrike(spins = list(Spin(link = "a", at = 1), x = 1)))", "e14:"},
        {R"(FighterStrike(spins = [Spin()]))", "e2:"},
        {R"(FighterStrike(spins = [5]))", "e17:"},
        {R"(FighterStrike(spins = [Spin(link = "a", at = 1, spin = 2)]))", "e1:"},
        {R"(FighterStrike(special = "s", spins = [Spin(link = "a", anim = "b", at = 1)]); FighterStrike(special = "S"))",
         "ok: S#0 a>b@1;"},
        {"FighterStrike()", "ok: #0;"},
        {R"(FighterStrike(special = "h", special = 3))", "ok: #3;"},
    };
    expectStored<rows::FighterStrikeRow>(cases, print);
}

} // namespace
} // namespace qm
