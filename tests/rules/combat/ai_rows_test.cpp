// AI profile and scoring rows: keys, optional numbers with their given
// flags, and the scoring words.
#include "rules/rules_harness.h"

namespace qm {
namespace {

using testing::refText;
using testing::expectStored;
using Case = testing::RowCase;

// Checks how AI profile and scoring rows are read, merged and rejected, by comparing a printed
// form of the stored rows with an expected string. The optionalText overloads turn a field that
// was not given into a dash, which keeps "not given" distinct from zero or false. The profile
// printer relies on them and lays its fields out by position, so a value in the wrong field shows
// up as a shifted column. The scoring printer writes word choices as their stored numbers.
std::string optionalText(const rows::OptionalInt& value)
{
    return value.given ? std::to_string(value.value) : "-";
}

// Three outcomes are needed because threat = false must print F, not the dash of a field that was
// left out.
std::string optionalText(const rows::OptionalBool& value) { return value.given ? (value.value ? "T" : "F") : "-"; }

TEST(AiRows, ProfileRows)
{
    const auto print = [](const rows::AiProfileRow& row) {
        std::string out = refText(row.fighter) + " " + std::string(row.className) + "/" + std::to_string(row.battleClass) +
                          " g=" + std::string(row.genericAi) + " s=" + std::string(row.scoring) + " [";
        // The order of this list fixes the columns: lock is eighth and monitor ninth, so lock = 40
        // with monitor = 3 prints seven dashes, then 40 3 and a dash. Pointers let the loop visit
        // the fields without copying them.
        for (const rows::OptionalInt* value :
             {&row.attackWeight, &row.threatWeight, &row.opponentDistanceWeight, &row.guardDistanceWeight, &row.mode,
              &row.damageBonus, &row.allyPenalty, &row.lock, &row.monitor, &row.decoyPull})
            out += optionalText(*value) + " ";
        return out + optionalText(row.decoys) + optionalText(row.stepAway) + optionalText(row.threat) + "]";
    };
    // Repeated rows add to the first: "x" and "X" name one fighter, but class_name is matched by
    // exact case, so "Brute" and "brute" stay two rows. A lock of -1 still counts as given, and
    // decoys = 2 is read as true.
    const Case cases[] = {
        {"AiProfile(fighter = 3, attack_weight = 20)", "ok: #3 /0 g= s= [20 - - - - - - - - - ---];"},
        {"AiProfile(mode = 1.5)", "e13:"},
        {"AiProfile(decoys = 2)", "ok: #0 /0 g= s= [- - - - - - - - - - T--];"},
        {"AiProfile()", "ok: #0 /0 g= s= [- - - - - - - - - - ---];"},
        {R"(AiProfile(fighter = "x", monitor = 3, threat = false); AiProfile(fighter = "X", lock = 40))",
         "ok: X#0 /0 g= s= [- - - - - - - 40 3 - --F];"},
        {R"(AiProfile(class_name = "Brute", scoring = "a"); AiProfile(class_name = "brute", generic_ai = "focused"))",
         "ok: #0 Brute/0 g= s=a [- - - - - - - - - - ---]; #0 brute/0 g=focused s= [- - - - - - - - - - ---];"},
        {"AiProfile(class = 9, lock = -1); AiProfile(class = 9, scoring = \"r\")",
         "ok: #0 /9 g= s=r [- - - - - - - -1 - - ---];"},
        {R"(AiProfile(fighter = 12, fighter_class = "x"))", "ok: x#12 /0 g= s= [- - - - - - - - - - ---];"},
        {R"(AiProfile(fighter_class = "x", fighter = 12))", "ok: #12 /0 g= s= [- - - - - - - - - - ---];"},
        {"AiProfile(scoring = a)", "e15:"},
        {"AiProfile(2, class = 1)", "e0:"},
        {"AiProfile(weight = 1)", "e1:"},
    };
    expectStored<rows::AiProfileRow>(cases, print);
}

TEST(AiRows, ScoringRows)
{
    // The three digits are keep, occupant and tile with nothing between them, which works while
    // each stays below ten: free_arms, none and whole give 371.
    const auto print = [](const rows::AiScoringRow& row) {
        return std::string(row.eval) + " " + std::to_string(row.keep) + std::to_string(row.occupant) +
               std::to_string(row.tile) + (row.wakeful ? "w" : "-") + " " + std::string(row.near);
    };
    // A new row needs both eval and occupant, but a later row with the same eval may leave
    // occupant out and changes only what it names. eval is matched by exact case, so "S" starts a
    // new row, fails with e2 and leaves the "s" row as stored. Words for occupant may be quoted or
    // bare, but not capitalised or given as numbers.
    const Case cases[] = {
        {R"(AiScoring(eval = "s"))", "e2:"},
        {"AiScoring(occupant = foes)", "e2:"},
        {"AiScoring()", "e2:"},
        {R"(AiScoring(eval = "s", occupant = foes))", "ok: s 060- ;"},
        {R"(AiScoring(eval = "s", occupant = Foes))", "e7:"},
        {R"(AiScoring(eval = "s", occupant = 6))", "e15:"},
        {R"(AiScoring(eval = "s", occupant = "a"))", "ok: s 010- ;"},
        {R"(AiScoring(eval = "s", occupant = a))", "ok: s 010- ;"},
        {R"(AiScoring(eval = "s", occupant = none, keep = free_arms, tile = whole, wakeful = 1, near = "m"))",
         "ok: s 371w m;"},
        {R"(AiScoring(eval = "s", occupant = foes, keep = first); AiScoring(eval = "s", tile = whole))",
         "ok: s 261- ;"},
        {R"(AiScoring(eval = "s", occupant = foes); AiScoring(eval = "S", tile = whole))", "e2: s 060- ;"},
        {R"(AiScoring(eval = "s", occupant = foes, keep = everything))", "e7:"},
    };
    expectStored<rows::AiScoringRow>(cases, print);
}

} // namespace
} // namespace qm
