// AI profiles: fields gathered along base chains, the AiScoring row of each
// profile, the AiProfile row of each block that names one, and the warnings.
#include "derive_harness.h"

#include <string>

namespace qm {
namespace {

// Feeds short sources to testing::deriveRows and compares the derived rows, as text, and the
// warnings with what is expected. A table of ProfileCase goes through expectDerived, while the two
// tests of long chains build their sources in a loop. Each printed row starts with the source line
// of the block it came from, and blocks outside modules are printed before those inside, so the
// numbers need not rise.
struct ProfileCase {
    std::string_view source;
    std::string_view rows;
    std::vector<std::string> warnings;
};

// Warnings are compared as whole lists, so an extra one fails as surely as a missing one. The
// source is printed on failure because the cases have no names.
void expectDerived(std::span<const ProfileCase> cases)
{
    for (const ProfileCase& c : cases) {
        const testing::Derived derived = testing::deriveRows(c.source);
        EXPECT_EQ(derived.rows, c.rows) << c.source;
        EXPECT_EQ(derived.warnings, c.warnings) << c.source;
    }
}

// A profile by itself yields an AiScoring row; an AiProfile row appears once a block such as game
// g names it. Fields are laid out from the base up, and a nearer value replaces the base's in its
// place: a gives mode = guard and lock = 1, x gives lock = 2 and threat = 3, and the row reads
// mode, lock = 2, threat. A looping or missing base costs a warning but not the row.
TEST(ProfileRows, FieldsAlongBaseChains)
{
    // In the module case, x finds its base through its own module, as ai::base, whereas fighter f
    // stands outside any module, so its plain x matches nothing and it gets no row.
    const ProfileCase cases[] = {
        {"ai_profile a { mode = guard; lock = 1; }\nai_profile x : a { lock = 2; threat = 3; }",
         "1: AiScoring(eval = \"a\", occupant = \"generic\")\n"
         "2: AiScoring(eval = \"x\", occupant = \"generic\")\n",
         {}},
        {"ai_profile a { mode = guard; lock = 1; }\nai_profile x : a { lock = 2; threat = 3; }\n"
         "game g { ai_profile = x; }",
         "1: AiScoring(eval = \"a\", occupant = \"generic\")\n"
         "2: AiScoring(eval = \"x\", occupant = \"generic\")\n"
         "3: AiProfile(mode = \"guard\", lock = 2, threat = 3, scoring = \"x\", profile = \"x\")\n",
         {}},
        // Based on itself: one warning for the loop, however many walk it, and the fields of the chain.
        {"ai_profile x : x { lock = 1; }\ngame g { ai_profile = \"x\"; }",
         "1: AiScoring(eval = \"x\", occupant = \"generic\")\n"
         "2: AiProfile(lock = 1, scoring = \"x\", profile = \"x\")\n",
         {"warning: ai_profile x: base x: the bases loop"}},
        // Two profiles based on each other: one loop, one warning.
        {"ai_profile p : q { a = 1; }\nai_profile q : p { b = 2; }",
         "1: AiScoring(eval = \"p\", occupant = \"generic\")\n"
         "2: AiScoring(eval = \"q\", occupant = \"generic\")\n",
         {"warning: ai_profile q: base p: the bases loop"}},
        {"ai_profile x : missing { a = 1; }",
         "1: AiScoring(eval = \"x\", occupant = \"generic\")\n",
         {"warning: ai_profile x: base missing: no such ai_profile block"}},
        // A base is found by its exact name or qualified by the module of the profile naming it
        // (blocks outside modules come first).
        {"module ai { ai_profile base { a = 1; } ai_profile x : base { b = 2; } }\n"
         "ai_profile y : ai::base { c = 3; }\ngame g { ai_profile = ai::x; }\nfighter f { ai_profile = x; }",
         "2: AiScoring(eval = \"y\", occupant = \"generic\")\n"
         "3: AiProfile(a = 1, b = 2, scoring = \"ai::x\", profile = \"ai::x\")\n"
         "1: AiScoring(eval = \"ai::base\", occupant = \"generic\")\n"
         "1: AiScoring(eval = \"ai::x\", occupant = \"generic\")\n",
         {"warning: fighter f: ai_profile x: no such ai_profile block"}},
        // The index holds the later block of a name.
        {"ai_profile x { a = 1; }\nai_profile x { b = 2; }",
         "1: AiScoring(eval = \"x\", occupant = \"generic\")\n"
         "2: AiScoring(eval = \"x\", occupant = \"generic\")\n",
         {}},
    };
    expectDerived(cases);
}

// A chain holds the named profile and at most sixteen bases.
TEST(ProfileRows, ChainsEndAfterSixteenBases)
{
    // With 16, p0 takes its fields from p1 to p16, and p16 holds last. With 17, last sits in p17,
    // one base too far, so the walk ends at p16. The walk from p1 still fits, as p2 to p17 are
    // sixteen bases.
    for (const int bases : {16, 17}) {
        std::string source;
        for (int i = 0; i < bases; ++i)
            source += "ai_profile p" + std::to_string(i) + " : p" + std::to_string(i + 1) + " { f" +
                      std::to_string(i) + " = " + std::to_string(i) + "; }\n";
        source += "ai_profile p" + std::to_string(bases) + " { last = 1; }\ngame g { ai_profile = p0; }\n";
        const testing::Derived derived = testing::deriveRows(source);
        // The game block is written last and is the one user of a profile, so the last match is
        // its row. With no such row, rfind gives npos and substr throws.
        const std::string profileRow = derived.rows.substr(derived.rows.rfind("AiProfile("));
        // Both sides are booleans: last must be present for 16 bases and absent for 17.
        EXPECT_EQ(profileRow.find("last = 1") != std::string::npos, bases == 16) << bases;
        // Cutting the chain drops what lies beyond the limit, not the fields already gathered.
        EXPECT_NE(profileRow.find("f0 = 0"), std::string::npos) << bases;
        // Every profile's own scoring row walks its chain too: only p0's reaches
        // past the limit, and the chain is told once.
        const std::vector<std::string> tooDeep(bases == 16 ? 0 : 1,
                                               "warning: ai_profile p16: base p17: more than 16 bases");
        EXPECT_EQ(derived.warnings, tooDeep) << bases;
    }
}

// A long chain, or one that loops, is told once, not once a link.
TEST(ProfileRows, ALongOrLoopingChainIsToldOnce)
{
    struct Row {
        int length;
        bool loops;
        std::string_view warning;
    };
    // The expected text is that of the first walk, from p0. In the long chain the walk from p1
    // would stop one link later, at p17, yet adds no second warning. The loop has 10 profiles,
    // fewer than the limit, so it is seen as a loop when p9 leads back to p0.
    const Row rows[] = {
        {10000, false, "warning: ai_profile p16: base p17: more than 16 bases"},
        {10, true, "warning: ai_profile p9: base p0: the bases loop"},
    };
    for (const Row& row : rows) {
        std::string source;
        for (int i = 0; i < row.length; ++i) {
            // Every profile but the last is based on the next one. For the last, 0 closes the loop
            // and -1 means no base, so no colon is written.
            const int base = i + 1 < row.length ? i + 1 : row.loops ? 0 : -1;
            source += "ai_profile p" + std::to_string(i);
            if (base >= 0) source += " : p" + std::to_string(base);
            source += " { f = " + std::to_string(i) + "; }\n";
        }
        const testing::Derived derived = testing::deriveRows(source);
        EXPECT_EQ(derived.warnings, std::vector<std::string>{std::string(row.warning)}) << row.length;
    }
}

// The occupant follows from two fields. A score that is a name or a string becomes the script and
// gives "none", whatever follow_lock says; otherwise follow_lock = false gives "no_lock", and
// anything else "generic". The number 0 does not count as false.
TEST(ProfileRows, ScoringRows)
{
    // Values of the wrong form fall back without a warning: wakeful = 5 becomes 1 but "5" becomes
    // 0, and near = 4 becomes an empty string. In the last case p's score = 1 hides the base's x
    // even though a number is no script, so p ends up generic.
    const ProfileCase cases[] = {
        {"ai_profile p { score = ai_scoring::Avenge; }",
         "1: AiScoring(eval = \"p\", occupant = \"none\", script = \"ai_scoring::Avenge\")\n", {}},
        {"ai_profile p { score = \"s\"; follow_lock = false; }",
         "1: AiScoring(eval = \"p\", occupant = \"none\", script = \"s\")\n", {}},
        {"ai_profile p { follow_lock = false; }", "1: AiScoring(eval = \"p\", occupant = \"no_lock\")\n", {}},
        {"ai_profile p { follow_lock = 0; score = 3; }", "1: AiScoring(eval = \"p\", occupant = \"generic\")\n", {}},
        {"ai_profile p { wakeful = 5; near = @door; weapons = [1, 2]; }",
         "1: AiScoring(eval = \"p\", wakeful = 1, near = \"door\", keep = [1, 2], occupant = \"generic\")\n", {}},
        {"ai_profile p { wakeful = \"5\"; near = 4; }",
         "1: AiScoring(eval = \"p\", wakeful = 0, near = \"\", occupant = \"generic\")\n", {}},
        {"ai_profile b { score = x; }\nai_profile p : b { score = 1; wakeful = true; }",
         "1: AiScoring(eval = \"b\", occupant = \"none\", script = \"x\")\n"
         "2: AiScoring(eval = \"p\", wakeful = 1, occupant = \"generic\")\n",
         {}},
    };
    expectDerived(cases);
}

// Fighters and heroes get a row keyed by their qualified name, and a game block gets one without a
// key. A weapon's ai_profile is passed over silently.
TEST(ProfileRows, ProfileUsers)
{
    // The fields that feed AiScoring (score, wakeful, near, weapons, follow_lock) are left out of
    // the AiProfile row, so just mode and lock remain. A number as the profile's name is reported
    // with an empty name, and of two ai_profile fields in one block the first counts.
    const ProfileCase cases[] = {
        {"module ai { ai_profile x { mode = guard; score = s; wakeful = 1; near = \"n\"; weapons = 1; follow_lock = "
         "true; lock = 2; } }\nmodule heroes { hero anna { ai_profile = ai::x; } }\ngame g { ai_profile = ai::x; }",
         "3: AiProfile(mode = \"guard\", lock = 2, scoring = \"ai::x\", profile = \"ai::x\")\n"
         "1: AiScoring(eval = \"ai::x\", wakeful = 1, near = \"n\", keep = 1, occupant = \"none\", script = \"s\")\n"
         "2: AiProfile(fighter = ~c\"heroes::anna\", mode = \"guard\", lock = 2, scoring = \"ai::x\", profile = "
         "\"ai::x\")\n",
         {}},
        {"fighter f { ai_profile = 3; }\nweapon w { ai_profile = x; }", "",
         {"warning: fighter f: ai_profile : no such ai_profile block"}},
        {"ai_profile x { }\nfighter f { ai_profile = x; ai_profile = y; }",
         "1: AiScoring(eval = \"x\", occupant = \"generic\")\n"
         "2: AiProfile(fighter = ~c\"f\", scoring = \"x\", profile = \"x\")\n",
         {}},
    };
    expectDerived(cases);
}

} // namespace
} // namespace qm
