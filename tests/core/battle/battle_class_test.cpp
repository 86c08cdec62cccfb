// Battle class numbers under both rule sets, and the classic table an owner
// of the game supplies (invented names here: the classic words are theirs).
#include "core/battle/battle_class.h"

#include "loaders/recording_io.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm::core {
namespace {

// Each name is looked up twice, with the last argument false for the classic numbers and true for
// the engine's own. The two answers for one name may differ, as they do for every name in the
// table text.
TEST(BattleClassNumber, BothRuleSets)
{
    // Neither the comment line nor the blank line uses up a number, and the spaces and carriage
    // return around "Beta Class" are dropped, so Alpha is 1, Beta Class 2 and Gamma 3.
    const Result<BattleClassTable> table = BattleClassTable::parse("# invented\nAlpha\n\n  Beta Class \r\nGamma\n");
    ASSERT_TRUE(table.ok());
    struct Case {
        std::string_view name;
        std::optional<uint32_t> classic;
        std::optional<uint32_t> engine;
    };
    // An empty classic column means no number at all, while an empty engine column means only the
    // range is checked. The looked-up name is not trimmed: "generic " with its trailing space is
    // not 100.
    const Case cases[] = {
        {"generic", 100, 100},
        {"GeNeRiC", 100, 100},
        {"", std::nullopt, 18849221},
        {"alpha", 1, std::nullopt},
        {"BETA CLASS", 2, std::nullopt},
        {"Gamma", 3, std::nullopt},
        {"delta", std::nullopt, std::nullopt},
        {"generic ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(battleClassNumber(*table, c.name, false), c.classic) << c.name;
        const std::optional<uint32_t> engine = battleClassNumber(*table, c.name, true);
        // Under the engine's rules even an unknown or empty name has a number.
        ASSERT_TRUE(engine.has_value()) << c.name;
        if (c.engine) {
            EXPECT_EQ(engine, c.engine) << c.name;
        }
        // Hashed numbers start at 65536, far above the classic ones, so the two kinds cannot be
        // mistaken for each other.
        if (!c.classic || *c.classic != 100) {
            EXPECT_GE(*engine, 65536u) << c.name;
            EXPECT_LE(*engine, 1073741823u) << c.name;
        }
    }
    // A classic name hashes under the engine's rules, in any letter case.
    EXPECT_EQ(battleClassNumber(*table, "ALPHA", true), battleClassNumber(*table, "alpha", true));
    EXPECT_NE(battleClassNumber(*table, "alpha", true), std::optional<uint32_t>(1));
}

TEST(BattleClassTable, BuiltInFileAndLimits)
{
    // A table nobody filled still has one row, but no invented names.
    EXPECT_EQ(BattleClassTable().rows().size(), 1u);
    EXPECT_EQ(battleClassNumber(BattleClassTable(), "Alpha", false), std::nullopt);

    std::string nineteen;
    for (int i = 1; i <= 19; ++i) nineteen += "class" + std::to_string(i) + "\n";
    const Result<BattleClassTable> full = BattleClassTable::parse(nineteen);
    ASSERT_TRUE(full.ok());
    // The nineteenth name gets number 19. One name more fails the whole text rather than being cut
    // off.
    EXPECT_EQ(battleClassNumber(*full, "CLASS19", false), std::optional<uint32_t>(19));
    EXPECT_EQ(BattleClassTable::parse(nineteen + "twenty\n").error(), Error::BadSyntax);

    const testing::TempDir dir;
    testing::RecordingIo io;
    const Result<OwnedDir> folder = openOwnedDir(io, workingFolder(), dir.path());
    ASSERT_TRUE(folder.ok());
    // The file does not exist yet, and that must load as the default table, not as an error. It is
    // written only after this check.
    const Result<BattleClassTable> missing = BattleClassTable::load(io, folder->handle(), "classes.txt");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing->rows().size(), 1u);
    testing::writeFileText(dir.file("classes.txt"), "Alpha\n");
    const Result<BattleClassTable> loaded = BattleClassTable::load(io, folder->handle(), "classes.txt");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(battleClassNumber(*loaded, "alpha", false), std::optional<uint32_t>(1));
}

} // namespace
} // namespace qm::core
