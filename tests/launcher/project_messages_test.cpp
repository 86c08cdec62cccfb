// The messages of the project checks: their texts, language and box.
#include "launcher/project_messages.h"
#include "launcher/start_option_messages.h"

#include "fixtures/project_writer.h"
#include "platform/log.h"
#include "platform/sdl/message_box.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Checks the messages in the places where they come out: the error a report function returns, the
// line it logs and the box it shows. A hook puts the boxes into a static list, which the fixture
// empties before a test so that the test reads what its own calls left. The fixture's tests write
// a project below a temporary directory and hand its path to the report functions. The language
// comes from environment variables, which the fixture sets to English and one test overrides. The
// last two tests need no project and call the text and start option functions directly.
struct Box {
    std::string title;
    std::string text;
};

// The hook is handed over as a plain function pointer, so it has no object to store into and the
// list has to be static. It outlives a single test, which is why it needs clearing.
struct BoxLog {
    static inline std::vector<Box> boxes;
    static bool hook(platform::MessageBoxKind kind, std::string_view title, std::string_view text)
    {
        EXPECT_EQ(kind, platform::MessageBoxKind::Error);
        // The views are copied into strings, because the buffers behind them may be gone once the
        // call returns.
        boxes.push_back({std::string(title), std::string(text)});
        return false; // a box that fails to show changes nothing
    }
};

class ProjectMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The earlier hook is kept so that TearDown can put it back for tests that follow in the
        // same process.
        previous_ = platform::setMessageBoxHook(&BoxLog::hook);
        BoxLog::boxes.clear();
    }
    void TearDown() override { platform::setMessageBoxHook(previous_); }

    // The preferred locales come from the environment.
    testing::ScopedEnv all_{"LC_ALL", nullptr};
    testing::ScopedEnv messages_{"LC_MESSAGES", nullptr};
    testing::ScopedEnv lang_{"LANG", nullptr};
    // The one variable here that is given a locale. A test that needs another language sets it
    // again with a ScopedEnv of its own.
    testing::ScopedEnv language_{"LANGUAGE", "en_GB"};
    testing::TempDir dir_;

private:
    platform::MessageBoxHook previous_ = nullptr;
};

// Begins with the quote that closes the folder name, so an expected text is its opening part, the
// folder and this tail.
const std::string kEnglishTail = "\". Choose your Harrowdeep folder in the launcher (hold Shift when starting Quillmoor) "
                                 "or set QUILLMOOR_GAME to it.";

TEST_F(ProjectMessages, NewerEngineNamesBothVersions)
{
    ASSERT_TRUE(fixtures::writeProjectFolder(dir_.file("p"), "engine = 0.2\n", {}).ok());
    const log::Capture capture;
    // The last argument asks for the box. The log line is written either way, with "error: " in
    // front of the same text.
    project::reportNewerEngineNeeded(systemIo(), dir_.file("p"), true);
    const std::string text = "This game folder is a Quillmoor project that needs Quillmoor 0.2 or newer (this one "
                             "reads 0.1). Update Quillmoor to play it.";
    EXPECT_EQ(capture.text(), "error: " + text + "\n");
    ASSERT_EQ(BoxLog::boxes.size(), 1u);
    EXPECT_EQ(BoxLog::boxes[0].title, "Quillmoor");
    EXPECT_EQ(BoxLog::boxes[0].text, text);
    // The version packs two 16-bit halves, here both at their highest value, which gives the
    // longest number. The words before it, "This game folder is a Quillmoor project that needs
    // Quillmoor ", are 61 characters, so the find shows that it starts right behind them and is
    // not cut.
    EXPECT_EQ(project::newerEngineNeededText(65535u | (65535u << 16)).find("65535.65535 or newer"), 61u);
}

TEST_F(ProjectMessages, NoBoxUnlessAsked)
{
    ASSERT_TRUE(fixtures::writeProjectFolder(dir_.file("p"), "format = qms\nengine = 1.0\n", {}).ok());
    const log::Capture capture;
    project::reportNewerEngineNeeded(systemIo(), dir_.file("p"), false);
    EXPECT_EQ(project::reportClassicGameMissing(systemIo(), dir_.file("p"), "/hd", false), Error::NoGame);
    // One line from each of the two calls: leaving out the box silences neither the log nor the
    // returned error.
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_TRUE(BoxLog::boxes.empty());
}

TEST_F(ProjectMessages, ClassicGameMissingForAScriptProject)
{
    ASSERT_TRUE(fixtures::writeProjectFolder(dir_.file("Tale"), "format = qms\ngame = /from/manifest\n", {}).ok());
    struct Case {
        std::string path;
        std::optional<std::string_view> folder;
        std::string expected;
    };
    // A folder passed in wins over the manifest's game key, so the first case quotes /games/hd.
    // With nullopt the key is used, giving /from/manifest. An empty view counts as passed in and
    // leaves the quotes empty, although the manifest has a key. The name is the last part of the
    // path, and a slash behind it is dropped: "Tale/" still gives Tale.
    const Case cases[] = {
        {dir_.file("Tale"), "/games/hd", "Tale needs the installed Harrowdeep, which is not in \"/games/hd" + kEnglishTail},
        {dir_.file("Tale/"), std::nullopt,
         "Tale needs the installed Harrowdeep, which is not in \"/from/manifest" + kEnglishTail},
        {dir_.file("Tale"), "", "Tale needs the installed Harrowdeep, which is not in \"" + kEnglishTail},
    };
    for (const Case& c : cases) {
        // Cleared for each case, as is the capture below, because the checks expect exactly one
        // box and one line.
        BoxLog::boxes.clear();
        const log::Capture capture;
        EXPECT_EQ(project::reportClassicGameMissing(systemIo(), c.path, c.folder, true), Error::NoGame) << c.path;
        ASSERT_EQ(BoxLog::boxes.size(), 1u);
        EXPECT_EQ(BoxLog::boxes[0].text, c.expected);
        EXPECT_EQ(capture.text(), "error: " + c.expected + "\n");
    }
}

TEST_F(ProjectMessages, NoGameKeyAndNoFolderQuotesNothing)
{
    ASSERT_TRUE(fixtures::writeProjectFolder(dir_.file("x"), "format = qms\n", {}).ok());
    // Neither source has a folder here. The project is still reported, with nothing between the
    // quotes.
    EXPECT_EQ(project::reportClassicGameMissing(systemIo(), dir_.file("x"), std::nullopt, true), Error::NoGame);
    ASSERT_EQ(BoxLog::boxes.size(), 1u);
    EXPECT_EQ(BoxLog::boxes[0].text, "x needs the installed Harrowdeep, which is not in \"" + kEnglishTail);
}

TEST_F(ProjectMessages, AClassicProjectIsNotReported)
{
    ASSERT_TRUE(fixtures::writeProjectFolder(dir_.file("c"), "format = classic\n", {}).ok());
    const log::Capture capture;
    // Error::None means there was nothing to report. It comes back for a classic project and for a
    // path where no project exists, and neither logs or shows a box even though a box is asked
    // for.
    EXPECT_EQ(project::reportClassicGameMissing(systemIo(), dir_.file("c"), "/x", true), Error::None);
    EXPECT_EQ(project::reportClassicGameMissing(systemIo(), dir_.file("missing"), "/x", true), Error::None);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(BoxLog::boxes.empty());
}

TEST_F(ProjectMessages, RussianOnlyWhenItIsTheFirstPreferredLanguage)
{
    // A package is named by its file name with the extension, so the message says tale.qmp and
    // leaves out the folder mods.
    ASSERT_TRUE(fixtures::writeProjectPackage(dir_.file("mods/tale.qmp"), "format = qms\n", {}).ok());
    const std::string russian = "Для tale.qmp нужна установленная Harrowdeep, а в «/hd» её нет. Укажите папку Harrowdeep "
                                "в окне запуска (удерживайте Shift при запуске Quillmoor) или задайте её в "
                                "QUILLMOOR_GAME.";
    struct Case {
        const char* languages;
        std::string expected;
    };
    // Both lists hold the same two languages, so only their order can decide the text.
    const Case cases[] = {
        {"ru_RU:en_GB", russian},
        {"en_GB:ru_RU", "tale.qmp needs the installed Harrowdeep, which is not in \"/hd" + kEnglishTail},
    };
    for (const Case& c : cases) {
        // Has to be set before the report call, which picks the language, and lasts for one pass
        // of the loop.
        const testing::ScopedEnv language("LANGUAGE", c.languages);
        BoxLog::boxes.clear();
        EXPECT_EQ(project::reportClassicGameMissing(systemIo(), dir_.file("mods/tale.qmp"), "/hd", true), Error::NoGame);
        ASSERT_EQ(BoxLog::boxes.size(), 1u);
        EXPECT_EQ(BoxLog::boxes[0].text, c.expected) << c.languages;
    }
}

TEST(ClassicGameMissingText, ATextOverItsBufferFallsBackToTheShortOne)
{
    // A folder of 1,000 characters does not fit the text buffer. The short text leaves out both
    // the project's name and the folder, so no half of a path is shown. The last argument selects
    // Russian.
    const std::string folder(1000, 'f');
    EXPECT_EQ(project::classicGameMissingText("p", folder, false),
              "This Quillmoor game needs the installed Harrowdeep: choose its folder in the launcher.");
    EXPECT_EQ(project::classicGameMissingText("p", folder, true),
              "Для этой игры Quillmoor нужна установленная Harrowdeep: укажите её папку в окне запуска.");
    // An empty path and a lone slash have no last part to use as a name, so the text starts with
    // the space that would follow it.
    EXPECT_EQ(project::classicGameMissingText("", "", false), " needs the installed Harrowdeep, which is not in \"" + kEnglishTail);
    EXPECT_EQ(project::classicGameMissingText("/", "", false), " needs the installed Harrowdeep, which is not in \"" + kEnglishTail);
}

TEST(StartOptionMessages, TheTwoErrorLines)
{
    const log::Capture capture;
    startOption::reportBadValue("nowhere");
    startOption::reportNoBattle("test-room:hero");
    // A bad value is answered with the accepted forms, a missing battle with the reason alone.
    // Both lines repeat the option as it was given.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "error: --start nowhere: location:<level>[@<area>] | battle:<battle> | test-room:<character>[@<battle>]",
                  "error: --start test-room:hero: the project has no battle"}));
}

} // namespace
} // namespace qm
