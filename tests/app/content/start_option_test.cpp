// The --start forms: the archive and flags each opens, and the values that
// are refused with their error lines.
#include "app/content/start_option.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::app {
namespace {

// Feeds values of the start option to the parser and compares the level archive and the optional
// area of the plan it returns; refused values must end with Usage and one log line. The last case
// applies a finished plan to the options. The parser's second argument is the project's first
// battle, or nullopt when it has none.
TEST(StartOption, EachFormOpensItsLevelArchive)
{
    struct Case {
        const char* value;
        const char* archive;
        std::optional<std::string> area;
    };
    // The '@' splits off an area for a location and a battle for a test room, but belongs to the
    // name in a battle, so battle:x@y opens the archive in x@y.
    const Case cases[] = {
        {"location:01_port", "01_port/sprite.dat", std::nullopt},
        {"location:01_port@north", "01_port/sprite.dat", "north"},
        {"battle:arena_1", "arena_1/sprite.dat", std::nullopt},
        {"battle:x@y", "x@y/sprite.dat", std::nullopt},
        {"test-room:hero@arena_1", "arena_1/sprite.dat", std::nullopt},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        const Result<StartPlan> plan = parseStartOption(c.value, std::nullopt);
        ASSERT_TRUE(plan.ok()) << c.value;
        EXPECT_EQ(plan->archive, c.archive) << c.value;
        EXPECT_EQ(plan->area, c.area) << c.value;
        EXPECT_TRUE(capture.lines().empty()) << c.value;
    }
}

TEST(StartOption, ATestRoomWithoutABattleTakesTheFirstBattleOfTheModules)
{
    const Result<StartPlan> plan = parseStartOption("test-room:hero", std::string_view("dunes"));
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan->archive, "dunes/sprite.dat");
    // An '@' with nothing behind it counts as no battle given, so it takes the fallback as well.
    const Result<StartPlan> emptyBattle = parseStartOption("test-room:hero@", std::string_view("dunes"));
    ASSERT_TRUE(emptyBattle.ok());
    EXPECT_EQ(emptyBattle->archive, "dunes/sprite.dat");

    const log::Capture capture;
    // The fallback name goes through the same check as a typed one, since it becomes a path too.
    EXPECT_EQ(parseStartOption("test-room:hero", std::string_view("../dunes")).error(), Error::Usage);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(StartOption, BadValuesAndMissingBattlesEndWithUsageAndTheirLine)
{
    // Begins with its own colon, so an empty value gives "--start : location" and so on.
    const std::string forms = ": location:<level>[@<area>] | battle:<battle> | test-room:<character>[@<battle>]";
    struct Case {
        const char* value;
        std::string line;
    };
    // An empty area after '@' is refused, unlike an empty battle. The valid test-room:hero fails
    // only because no battle is passed, and so has a line of its own.
    const Case cases[] = {
        {"", "error: --start " + forms},
        {"location", "error: --start location" + forms},
        {"location:", "error: --start location:" + forms},
        {"location:@north", "error: --start location:@north" + forms},
        {"location:01_port@", "error: --start location:01_port@" + forms},
        {"Location:01_port", "error: --start Location:01_port" + forms},
        {"room:x", "error: --start room:x" + forms},
        {"test-room:hero", "error: --start test-room:hero: the project has no battle"},
        // Levels become paths under the data folder: only plain folder names.
        {"location:a/b", "error: --start location:a/b" + forms},
        {"location:..@north", "error: --start location:..@north" + forms},
        {"battle:../x", "error: --start battle:../x" + forms},
        {"battle:a\\b", "error: --start battle:a\\b" + forms},
        {"test-room:hero@/etc", "error: --start test-room:hero@/etc" + forms},
        {"test-room:hero@.", "error: --start test-room:hero@." + forms},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps the comparison to the one line that this value
        // logged.
        log::Capture capture;
        EXPECT_EQ(parseStartOption(c.value, std::nullopt).error(), Error::Usage) << c.value;
        EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line}) << c.value;
    }
}

TEST(StartOption, APlanSetsTheArchiveAndTheThreeFlags)
{
    const StartPlan plan{"01_port/sprite.dat", std::nullopt};
    // Starts from default options, so the archive and flags checked below come from the plan.
    Options options;
    applyStartPlan(options, plan);
    EXPECT_EQ(options.archive, std::optional<std::string_view>("01_port/sprite.dat"));
    EXPECT_TRUE(options.level);
    EXPECT_TRUE(options.heroes);
    EXPECT_TRUE(options.play);
}

} // namespace
} // namespace qm::app
