// The combat effect rows and their part lists: keys and lists over stored
// rows, the twelve part words in both spellings, and where a part is shown.
#include "rules/effect_part_text.h"

#include "fixtures/rule_rows.h"

namespace qm {
namespace {

using testing::refText;
using testing::expectStored;
using testing::partsText;
using testing::hitOf;
using testing::expectHits;
using ListCase = testing::ListCase;
using Case = testing::RowCase;

const auto printFighterFx = [](const rows::FighterFxRow& row) {
    return refText(row.fighter) + " " + refText(row.weapon) + " pre" + partsText(row.pre) + " hit" +
           partsText(row.hit) + " second" + partsText(row.second);
};

// hasFlight and launch are not printed, so a test that depends on them has to check them on its
// own.
const auto printWeaponFx = [](const rows::WeaponFxRow& row) {
    return refText(row.id) + " " + refText(row.who) + " pre" + partsText(row.pre) + " shot" + partsText(row.shot) +
           " flash" + partsText(row.flash) + " hit" + partsText(row.hit);
};

// The key is the pair of fighter and weapon, with fighter required; a class alone gives e2. Names
// are compared without case, so "X" updates the row of "x" and replaces its spelling, while weapon
// = 4 and no weapon are two rows.
TEST(EffectRows, FighterFxKeysAndLists)
{
    // Field order matters. fighter writes the whole reference and fighter_class just its name:
    // fighter = 0 then fighter_class = "x" gives x#0, but in the other order fighter = 0 clears
    // the name again and leaves #0. A list left out keeps the stored one, [] empties it, and a
    // refused row leaves the stored row as it was.
    const Case cases[] = {
        {R"(FighterFx(fighter_class = "x", hit = []))", "e2:"},
        {R"(FighterFx())", "e2:"},
        {R"(FighterFx(1))", "e0:"},
        {R"(FighterFx(fighter = 0, fighter_class = "x"))", "ok: x#0 #0 pre[] hit[] second[];"},
        {R"(FighterFx(fighter_class = "x", fighter = 0))", "ok: #0 #0 pre[] hit[] second[];"},
        {R"(FighterFx(fighter = 7, weapon = "gun", weapon_class = "Rifle"))", "ok: #7 Rifle#0 pre[] hit[] second[];"},
        {R"(FighterFx(fighter = "x", colour = 1))", "e1:"},
        {R"(FighterFx(fighter = 1.5))", "e13:"},
        {R"(FighterFx(fighter = 1, weapon_class = 2))", "e15:"},
        // Over a stored row: the lists stay, the weapon is the empty name with id 0.
        {R"(FighterFx(fighter = "x", pre = [shake(3)], hit = [code(ion)], second = [explosion(1)]);
            FighterFx(fighter = "X"))",
         "ok: X#0 #0 pre[shake 3] hit[code 0] second[explosion 1];"},
        {R"(FighterFx(fighter = "x", weapon = 4, hit = [code(ion)]); FighterFx(fighter = "x"))",
         "ok: x#0 #4 pre[] hit[code 0] second[]; x#0 #0 pre[] hit[] second[];"},
        {R"(FighterFx(fighter = "x", hit = [code(ion)]); FighterFx(fighter = "x", hit = []))",
         "ok: x#0 #0 pre[] hit[] second[];"},
        {R"(FighterFx(fighter = "x", hit = [code(ion)]); FighterFx(fighter = "x", hit = [code(Ion)]))",
         "e7: x#0 #0 pre[] hit[code 0] second[];"},
    };
    expectStored<rows::FighterFxRow>(cases, printFighterFx);
}

// The key is id with who, and a missing who equals who = 0: a row without who followed by one with
// who = 0 is a single row, while who = 3 and no who stay two, the second with empty lists.
TEST(EffectRows, WeaponFxKeysAndLists)
{
    const Case cases[] = {
        {R"(WeaponFx(id_class = "gun", hit = []))", "e2:"},
        {R"(WeaponFx(id = 5))", "ok: #5 #0 pre[] shot[] flash[] hit[];"},
        {R"(WeaponFx(id = 5, who = "boss", who_class = "Boss", id_class = "gun"))",
         "ok: gun#5 Boss#0 pre[] shot[] flash[] hit[];"},
        {R"(WeaponFx(id = 5, who = 3, pre = [shake(1)], shot = [shake(2)], flash = [shake(3)], hit = [shake(4)]);
            WeaponFx(id = 5, who = 3, flash = []))",
         "ok: #5 #3 pre[shake 1] shot[shake 2] flash[] hit[shake 4];"},
        // Read again by its weapon alone: the lists stay, the attacker becomes empty.
        {R"(WeaponFx(id = 5, who = 3, shot = [shake(2)]); WeaponFx(id = 5))",
         "ok: #5 #3 pre[] shot[shake 2] flash[] hit[]; #5 #0 pre[] shot[] flash[] hit[];"},
        {R"(WeaponFx(id = 5, shot = [shake(2)]); WeaponFx(id = 5, who = 0))",
         "ok: #5 #0 pre[] shot[shake 2] flash[] hit[];"},
        {R"(WeaponFx(id = 5, sparks = []))", "e1:"},
    };
    expectStored<rows::WeaponFxRow>(cases, printWeaponFx);
}

// The reader over a base row (what storage does for each stored row before it
// compares keys): lists and flight come from the base, keys never do.
TEST(EffectRows, ReadOverABaseRowKeepsListsNotKeys)
{
    // Two pairs of calls, each a full row and then a bare key. The weapon lists hold all twelve
    // part kinds and the six placements, so each of them has to survive the carry-over.
    testing::RowCalls calls(
        R"(FighterFx(fighter = "x", weapon = 4, pre = [shake(3)], hit = [code(ion)], second = [explosion(1)]);
           FighterFx(fighter = "x");
           WeaponFx(id = 9, who = "boss",
                    pre = [attach(link = "hand"), bitmap(b = P(effect = "e", pos = [0, 0, 0], size = 1, step = 1)),
                           explosion(1), light(at = [0, 0, 10], range = 40, ticks = 5),
                           beam(b = B(effect = "e", from = [0, 0, 0], to = [1, 0, 0], size = 2, left = 3)),
                           sound(name = "x", ticks = 3)],
                    shot = [shake(2), emitter(at = target(1)), ribbon(from = target(1), to = target(2)), code(spin)],
                    flash = [mesh(at = self([0, 0, 1])), mesh(at = toward(r = 1, up = 2)), cloud(at = target(1))],
                    hit = [cloud(at = each_hit(1)), cloud(at = sky(h = 1, dist = 2)), cloud(at = chain(n = 2))],
                    launch = F(pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [3, 0, 0]), code = orbital));
           WeaponFx(id = 9);)");
    ASSERT_EQ(calls.calls.size(), 4u);
    rows::ReadContext context{calls.arena};
    rows::FighterFxRow fighterBase;
    rows::FighterFxRow fighter;
    // readRow is called directly, with no key comparison, so a base can be used even where its key
    // differs; a null base means a first read.
    ASSERT_TRUE(rows::readRow(&fighterBase, calls[0], nullptr, rows::kFighterFxShape, context).ok());
    ASSERT_TRUE(rows::readRow(&fighter, calls[1], &fighterBase, rows::kFighterFxShape, context).ok());
    // The base has weapon 4, yet the result shows #0: keys come from the new call alone, the three
    // lists from the base.
    EXPECT_EQ(printFighterFx(fighter), "x#0 #0 pre[shake 3] hit[code 0] second[explosion 1]");

    rows::WeaponFxRow weaponBase;
    rows::WeaponFxRow weapon;
    ASSERT_TRUE(rows::readRow(&weaponBase, calls[2], nullptr, rows::kWeaponFxShape, context).ok());
    ASSERT_TRUE(rows::readRow(&weapon, calls[3], &weaponBase, rows::kWeaponFxShape, context).ok());
    EXPECT_EQ(refText(weapon.who), "#0");
    // The text is cut from " pre" on because the keys before it differ, boss against empty.
    EXPECT_EQ(printWeaponFx(weapon).substr(printWeaponFx(weapon).find(" pre")),
              printWeaponFx(weaponBase).substr(printWeaponFx(weaponBase).find(" pre")));
    // 6 + 4 + 3 + 3 parts. Without this count, two rows with equally empty lists would pass the
    // comparison above.
    EXPECT_EQ(weapon.pre.size() + weapon.shot.size() + weapon.flash.size() + weapon.hit.size(), 16u);
    EXPECT_TRUE(weapon.hasFlight);
    EXPECT_EQ(weapon.launch.code, rows::FlightCode::Orbital);
    EXPECT_EQ(weapon.launch.pr.target.x, 3.0f);
}

TEST(EffectRows, PartListForms)
{
    // One bad item refuses the whole list, so [shake(1), spark(1)] stores nothing. A lone part
    // outside a list gives e14, an item that is no call e9 and an unknown name e11.
    const ListCase cases[] = {
        {"[]", "ok: [];"},
        {"list()", "ok: [];"},
        {"LIST(shake(1))", "ok: [shake 1];"},
        {"cloud(at = target(1))", "e14:"},
        {"5", "e14:"},
        {"[5]", "e9:"},
        {"[spark(1)]", "e11:"},
        {"[shake(1), spark(1)]", "e11:"},
        {"[shake(1), 2]", "e9:"},
    };
    expectHits(cases);
}

TEST(EffectRows, Placements)
{
    // A placement is tested as the at of a cloud, the one field that part requires.
    const auto cloudAt = [](std::string_view at) {
        return hitOf("[cloud(at = " + std::string(at) + ")]");
    };
    // target and self take exactly one unnamed argument, hence e10 for other shapes. toward, sky
    // and chain take named fields, direct or wrapped, so toward(1) gives e17 and toward(1, 2) e0.
    // Their values print in a fixed order: up = 2, r = 1 still gives toward(1,2). chain() is valid
    // with no field at all.
    const struct {
        std::string_view at;
        std::string_view expect;  // the placement, or the refusal
    } cases[] = {
        {"target(1)", "target(1)"},
        {"TARGET(-2)", "target(-2)"},
        {"each_hit(0.5)", "each_hit(0.5)"},
        {"target()", "e10:"},
        {"target(1, 2)", "e10:"},
        {"target(h = 1)", "e10:"},
        {"target(\"a\")", "e13:"},
        {"self([1, 2, 3])", "self(1,2,3)"},
        {R"(self(list(1, A(adj = "up", d = 4), -1)))", "self(1,adj(up:4),-1)"},
        {"self([1, 2])", "e8:"},
        {"self(1)", "e14:"},
        {"self([1, 2, 3], [4, 5, 6])", "e10:"},
        {"self([1, \"b\", 3])", "e13:"},
        {"toward(r = 1, up = 2)", "toward(1,2)"},
        {"Toward(T(up = 2, r = 1))", "toward(1,2)"},
        {"toward(r = 1)", "e2:"},
        {"toward(1)", "e17:"},
        {"toward(1, 2)", "e0:"},
        {"toward(r = 1, up = 2, far = 3)", "e1:"},
        {"sky(h = 1, dist = 2)", "sky(1,2)"},
        {"sky(S(h = 1, dist = 2))", "sky(1,2)"},
        {"sky(dist = 2)", "e2:"},
        {"chain()", "chain(0,0,0)"},
        {"chain(lift = 1.5, n = 2, delay = 4)", "chain(1.5,2,4)"},
        {"chain(C(n = 3))", "chain(0,3,0)"},
        {"chain(n = -1)", "e5:"},
        {"chain(5)", "e17:"},
        {"Chain(n = 2)", "e11:"},
        {"beside(1)", "e11:"},
        {"7", "e9:"},
    };
    for (const auto& c : cases) {
        const std::string stored = cloudAt(c.at);
        // "ok: [cloud " is 11 characters, and the placement runs from there to the next space, so
        // this works as long as a placement prints without spaces. A refusal is compared whole.
        const std::string got = stored.starts_with("ok: [cloud ")
                                    ? stored.substr(11, stored.find(' ', 11) - 11)
                                    : stored;
        EXPECT_EQ(got, c.expect) << c.at;
    }
}

TEST(EffectRows, GeneratedRowsUseEveryPartKindAndPlacement)
{
    const std::string source = fixtures::effectRowProject(30, 8, 4);
    const std::string stored =
        testing::storedText<rows::WeaponFxRow>(source, [](const rows::WeaponFxRow& row) { return printWeaponFx(row); });
    ASSERT_TRUE(stored.starts_with("ok:")) << stored;
    // The placement words carry their opening parenthesis so that, for one, the toward= label of a
    // light does not count as a toward(...) placement.
    for (const std::string_view word : {"attach", "bitmap", "explosion", "light", "beam", "sound", "shake", "emitter",
                                        "ribbon", "mesh", "cloud", "code", "self(", "toward(", "target(", "each_hit(",
                                        "sky(", "chain("})
        EXPECT_NE(stored.find(word), std::string::npos) << word;
    // Three digits for a row: flight present, code number, size of set. 122 is a flight with code
    // 2 and two entries in set.
    const std::string flights = testing::storedText<rows::WeaponFxRow>(source, [](const rows::WeaponFxRow& row) {
        return std::to_string(row.hasFlight) + std::to_string(int(row.launch.code)) + std::to_string(row.launch.set.size());
    });
    // 23 characters are "ok:" plus four rows of five, so just the first four flights are compared.
    EXPECT_EQ(flights.substr(0, 23), "ok: 100; 110; 122; 100;");
    EXPECT_EQ(testing::storedText<rows::FighterFxRow>(source, [](const rows::FighterFxRow&) { return std::string("r"); }),
              "ok: r; r; r; r; r; r; r; r;");
    // A bad row of the generator is refused with the code of its bad item.
    for (uint32_t variant = 1; variant <= 20; ++variant) {
        // Nothing may follow the colon, so besides the code this checks that the bad row was not
        // stored. The good row of the same variant then has to be accepted.
        const std::string bad = testing::storedText<rows::WeaponFxRow>(
            fixtures::effectRowLine(variant, true, variant), [](const rows::WeaponFxRow&) { return std::string("r"); });
        EXPECT_TRUE(bad == "e7:" || bad == "e11:") << bad;
        const std::string good = testing::storedText<rows::WeaponFxRow>(
            fixtures::effectRowLine(variant, false, variant), [](const rows::WeaponFxRow&) { return std::string("r"); });
        EXPECT_TRUE(good.starts_with("ok:")) << fixtures::effectRowLine(variant, false, variant);
    }
}

} // namespace
} // namespace qm
