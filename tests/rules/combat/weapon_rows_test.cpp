// Weapon rows: class rules with their kind and effect words, attack zones
// with the rays and per-zone offset grammars, and the four weapon-keyed kinds.
#include "rules/rules_harness.h"

namespace qm {
namespace {

using testing::refText;
using testing::expectStored;
using WeaponCase = testing::RowCase;

// A ray is five comma-parted fields (dx, dy, op letter, zone, pct) and blanks part the rays, so
// "1, 0" breaks one in two. The cases fix the edges: dx takes -128 but not 128, pct stops at 255,
// a sixth field is dropped and a missing fifth gives e21. +5 reads as 5, yet zone refuses even -0.
// An underscore must stand between digits: 1_0 is 10, while _1 and 1_ fail.
TEST(WeaponRows, PatternRows)
{
    const auto print = [](const rows::PatternRow& row) {
        std::string out = std::string(row.name) + (row.wide ? " wide" : "") + " rays";
        // The op prints as a number: the letters s, c, x and y come back as 0, 1, 2 and 3.
        for (const rows::PatternStep& step : row.rays)
            out += " " + std::to_string(step.dx) + "," + std::to_string(step.dy) + "," + std::to_string(step.op) + "," +
                   std::to_string(step.zone) + "," + std::to_string(step.pct);
        // A zone prints its bar even when empty, so position tells which zone got an offset. Four
        // zones are stored however few are written; a fifth, as in "0,0||||", is refused.
        for (const auto& zone : row.effects) {
            out += " |";
            for (const rows::ZoneOffset& offset : zone)
                out += " " + std::to_string(offset.dx) + "," + std::to_string(offset.dy);
        }
        return out;
    };
    // An unnamed row prints an empty name, hence the two blanks after "ok:". Rows of one name
    // merge: the second p adds its offsets and leaves wide and the rays alone. Case counts, so p
    // and P stay two rows.
    const WeaponCase cases[] = {
        {R"(Pattern(rays = "1,0,s,0,100 2,0,c,0,75"))", "ok:  rays 1,0,0,0,100 2,0,1,0,75 | | | |;"},
        {R"(Pattern(rays = "1,0,s,0,100,5"))", "ok:  rays 1,0,0,0,100 | | | |;"},
        {R"(Pattern(rays = "1,0,s,0"))", "e21:"},
        {R"(Pattern(rays = "1, 0,s,0,100"))", "e21:"},
        {R"(Pattern(rays = "1,0,S,0,100"))", "e21:"},
        {R"(Pattern(rays = "128,0,s,0,1"))", "e21:"},
        {R"(Pattern(rays = "-128,127,y,255,0"))", "ok:  rays -128,127,3,255,0 | | | |;"},
        {R"(Pattern(rays = "1,0,s,0,256"))", "e21:"},
        {R"(Pattern(rays = "1,0,s,-0,1"))", "e21:"},
        {R"(Pattern(rays = "1,0,s,4,100"))", "ok:  rays 1,0,0,4,100 | | | |;"},
        {R"(Pattern(rays = "1_0,0,s,0,1"))", "ok:  rays 10,0,0,0,1 | | | |;"},
        {R"(Pattern(rays = "_1,0,s,0,1"))", "e21:"},
        {R"(Pattern(rays = "1_,0,s,0,1"))", "e21:"},
        {R"(Pattern(rays = "1,,s,0,1"))", "e21:"},
        {R"(Pattern(rays = "1|0,0,s,0,1"))", "e21:"},
        {R"(Pattern(rays = "99999999999999,0,s,0,1"))", "e21:"},
        {R"(Pattern(rays = "1,0,ss,0,1"))", "e21:"},
        {R"(Pattern(rays = "  1,0,x,0,1	2,0,c,1,+5  "))", "ok:  rays 1,0,2,0,1 2,0,1,1,5 | | | |;"},
        {R"(Pattern(rays = " "))", "ok:  rays | | | |;"},
        {R"(Pattern(rays = 5))", "e15:"},
        {R"(Pattern(effects = "0,0 1,0 | 2,0 | | 3,0"))", "ok:  rays | 0,0 1,0 | 2,0 | | 3,0;"},
        {R"(Pattern(effects = "0,0||||"))", "e21:"},
        {R"(Pattern(effects = "|"))", "ok:  rays | | | |;"},
        {R"(Pattern(effects = "0"))", "e21:"},
        {R"(Pattern(effects = "0,-1,9 -128,127"))", "ok:  rays | 0,-1 -128,127 | | |;"},
        {R"(Pattern(effects = "0,-129"))", "e21:"},
        {"Pattern()", "ok:  rays | | | |;"},
        {R"(Pattern(name = "p", wide = 1, rays = "1,0,s,0,1"); Pattern(name = "p", effects = "0,0"))",
         "ok: p wide rays 1,0,0,0,1 | 0,0 | | |;"},
        {R"(Pattern(name = "p"); Pattern(name = "P"))", "ok: p rays | | | |; P rays | | | |;"},
    };
    expectStored<rows::PatternRow>(cases, print);
}

// A refusal does not undo rows already stored: the second case gives e2 and still lists p with
// recharge 1. A later row of the same name changes just the fields it writes, so napalm and soak
// outlive recharge = 5.
TEST(WeaponRows, WeaponClassRows)
{
    const auto print = [](const rows::WeaponClassRow& row) {
        // The single effect is optional and prints "-" when unset, which keeps it apart from an
        // effect numbered 0; the effects list is a separate field.
        std::string out = std::string(row.name) + " k" + std::to_string(row.kind) + " e" +
                          (row.effect ? std::to_string(*row.effect) : "-") + " [";
        for (const uint8_t effect : row.effects) out += std::to_string(effect) + " ";
        return out + "] r" + std::to_string(row.recharge) + (row.rollsToHit ? " roll" : "") +
               (row.ignitesSoaked ? " ignite" : "") + " #" + std::to_string(row.classicId);
    };
    // Words may be bare or quoted but must match in case: decoy is kind 3, "Decoy" is e7.
    const WeaponCase cases[] = {
        {"WeaponClass(recharge = 2)", "e2:"},
        {R"(WeaponClass(name = "p", recharge = 1); WeaponClass(recharge = 2))", "e2: p k0 e- [] r1 #0;"},
        {R"(WeaponClass(name = "p", kind = "Decoy"))", "e7:"},
        {R"(WeaponClass(name = "p", kind = decoy))", "ok: p k3 e- [] r0 #0;"},
        {R"(WeaponClass(name = "p", kind = boss_right))", "ok: p k10 e- [] r0 #0;"},
        {R"(WeaponClass(name = "p", effect = poison))", "e7:"},
        {R"(WeaponClass(name = "p", effect = bite, effects = [burn, "gas"], rolls_to_hit = true, classic_id = 4))",
         "ok: p k0 e8 [1 3 ] r0 roll #4;"},
        {R"(WeaponClass(name = "p", effects = burn))", "e14:"},
        {R"(WeaponClass(name = "p", effects = [1]))", "e15:"},
        {R"(WeaponClass(name = "p", effects = list()))", "ok: p k0 e- [] r0 #0;"},
        {R"(WeaponClass(name = "p", kind = napalm, effects = [soak]); WeaponClass(name = "p", recharge = 5))",
         "ok: p k4 e- [4 ] r5 #0;"},
        {R"(WeaponClass(name = "p"); WeaponClass(name = "P", ignites_soaked = 1))", "ok: p k0 e- [] r0 #0; P k0 e- [] r0 ignite #0;"},
    };
    expectStored<rows::WeaponClassRow>(cases, print);
}

// refText joins the key's word and number with "#": weapon = 3 is "#3", "w" is "w#0", and weapon 2
// with weapon_class "c" is "c#2".
TEST(WeaponRows, WeaponKeyedRows)
{
    const auto flags = [](const rows::WeaponFlagsRow& row) {
        return refText(row.weapon) + " " + (row.shock ? "s" : "-") + (row.noCounter ? "n" : "-") +
               (row.sparks ? "p" : "-") + (row.silentFrames ? "f" : "-");
    };
    // This key ignores case, unlike the names above: "w" and "W" make one row, with the flags of
    // both and the spelling written last.
    const WeaponCase flagCases[] = {
        {"WeaponFlags(weapon = 3, shock = 1)", "ok: #3 s---;"},
        {R"(WeaponFlags(weapon = "w", sparks = true); WeaponFlags(weapon = "W", no_counter = 1))", "ok: W#0 -np-;"},
        {"WeaponFlags(shock = 1)", "e2:"},
        {"WeaponFlags()", "e2:"},
        {R"(WeaponFlags(weapon = 3, weapon_class = 4))", "e15:"},
    };
    expectStored<rows::WeaponFlagsRow>(flagCases, flags);

    const auto sound = [](const rows::WeaponSoundRow& row) { return refText(row.weapon) + " " + std::string(row.sound); };
    // The sound is required of the merged row, not of each line: alone the bare row gives e2, but
    // after one with "bang" it passes and keeps that sound.
    const WeaponCase soundCases[] = {
        {R"(WeaponSound(weapon = "w"))", "e2:"},
        {R"(WeaponSound(weapon = "w", sound = "bang"); WeaponSound(weapon = "w"))", "ok: w#0 bang;"},
        {R"(WeaponSound(weapon = 2, weapon_class = "c", sound = "s"))", "ok: c#2 s;"},
    };
    expectStored<rows::WeaponSoundRow>(soundCases, sound);

    const auto icon = [](const rows::SkillIconRow& row) { return refText(row.weapon) + " " + std::string(row.icon); };
    const WeaponCase iconCases[] = {
        {R"(SkillIcon(weapon = 4))", "e2:"},
        {R"(SkillIcon(weapon = 4, icon = "i"))", "ok: #4 i;"},
        {R"(SkillIcon(weapon = 4, icon = i))", "e15:"},
    };
    expectStored<rows::SkillIconRow>(iconCases, icon);

    const auto fxAs = [](const rows::FxAsRow& row) {
        return refText(row.weapon) + " as" + std::to_string(row.as) + " " + std::to_string(row.flash) + "/" +
               std::to_string(row.launch) + "/" + std::to_string(row.hit) + " " + std::string(row.sound);
    };
    // The kind's own name is read in any case. The second row for weapon 5 sets flash to 1 and
    // leaves as at 2.
    const WeaponCase fxCases[] = {
        {R"(fxas(weapon = "w"))", "ok: w#0 as0 0/0/0 ;"},
        {R"(FXAS(weapon = 5, as = -1, hit = 3, sound = "s"))", "ok: #5 as-1 0/0/3 s;"},
        {R"(fxAs(weapon = 5, as = 2); fxAs(weapon = 5, flash = 1))", "ok: #5 as2 1/0/0 ;"},
        {R"(fxas(as = 2))", "e2:"},
    };
    expectStored<rows::FxAsRow>(fxCases, fxAs);
}

} // namespace
} // namespace qm
