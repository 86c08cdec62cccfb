// The options file's lines and clamps, the saves folder and the check of the
// archive named on the command line.
#include "app/startup/options_file.h"
#include "app/startup/saves_folder.h"
#include "loaders/store/io.h"
#include "loaders/recording_io.h"
#include "platform/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace qm::app {
namespace {

// Every case starts from fresh OptionValues, so a field its text does not set must show the
// default: volumes 1.0, shadows on, gamma 100. Volumes are percentages in the text and fractions
// in the values, while gamma keeps its number.
TEST(OptionsFile, LinesAreClampedAndLaterLinesWin)
{
    struct Case {
        const char* name;
        std::string text;
        OptionValues expected;
    };
    // The expected values run sfx, music, voice, shadows, gamma. Too large and unreadable are
    // treated differently: gamma 1000 is held at 400, but 4294967296, which is 2 to the 32nd, is
    // dropped and leaves 100. Only spaces part the words, so a tab or a carriage return spoils its
    // line, and a negative number is dropped, not raised to 0.
    const Case cases[] = {
        {"later line wins", "music 50\nmusic 70\n", {1.0f, 0.7f, 1.0f, true, 100.0f}},
        {"gamma clamps", "gamma 1000", {1.0f, 1.0f, 1.0f, true, 400.0f}},
        {"gamma just past the top", "gamma 999\n", {1.0f, 1.0f, 1.0f, true, 400.0f}},
        {"volume clamps", "sfx 250\n", {1.0f, 1.0f, 1.0f, true, 100.0f}},
        {"negative ignored", "voice -5\n", {1.0f, 1.0f, 1.0f, true, 100.0f}},
        {"shadows off", "shadows 0\n", {1.0f, 1.0f, 1.0f, false, 100.0f}},
        {"shadows on", "shadows 0\nshadows 7\n", {1.0f, 1.0f, 1.0f, true, 100.0f}},
        {"tab joins words", "sfx\t20\n", {1.0f, 1.0f, 1.0f, true, 100.0f}},
        {"spaces and a third word", "   voice    30  extra\n", {1.0f, 1.0f, 0.3f, true, 100.0f}},
        {"carriage returns", "sfx 10\r\nmusic 20\r\n", {1.0f, 1.0f, 1.0f, true, 100.0f}},
        {"unknown and case", "SFX 10\nvolume 3\nsfx\n", {1.0f, 1.0f, 1.0f, true, 100.0f}},
        {"past 32 bits", "gamma 4294967296\n", {1.0f, 1.0f, 1.0f, true, 100.0f}},
        {"all five", "sfx 10\nmusic 20\nvoice 30\nshadows 0\ngamma 150\n", {0.1f, 0.2f, 0.3f, false, 150.0f}},
    };
    for (const Case& c : cases) {
        OptionValues values;
        applyOptionsText(c.text, values);
        EXPECT_FLOAT_EQ(values.sfx, c.expected.sfx) << c.name;
        EXPECT_FLOAT_EQ(values.music, c.expected.music) << c.name;
        EXPECT_FLOAT_EQ(values.voice, c.expected.voice) << c.name;
        EXPECT_EQ(values.shadows, c.expected.shadows) << c.name;
        EXPECT_FLOAT_EQ(values.gamma, c.expected.gamma) << c.name;
    }
}

// The limit is inclusive: a file of exactly kOptionsFileLimit bytes is read, and one byte more
// makes the reader ignore all of it.
TEST(OptionsFile, AFileOverItsLimitIsIgnoredWhole)
{
    qm::testing::TempDir saves;
    std::string text = "music 50\n";
    // Trailing spaces bring the file to the limit without adding another option.
    text.resize(kOptionsFileLimit, ' ');
    qm::testing::writeFileText(saves.file("options.cfg"), text);
    OptionValues values;
    qm::testing::RecordingIo io;
    readOptionsFile(io, saves.path(), values);
    EXPECT_FLOAT_EQ(values.music, 0.5f);
    // The file is opened once, by its path in the folder, and no handle stays open after the read.
    EXPECT_EQ(io.opened, std::vector<std::string>{saves.file("options.cfg")});
    EXPECT_EQ(io.openFiles, 0);

    // The music line still stands at the front, so 1.0 instead of 0.5 shows that the part within
    // the limit is not applied either.
    qm::testing::writeFileText(saves.file("options.cfg"), text + " ");
    OptionValues over;
    readOptionsFile(systemIo(), saves.path(), over);
    EXPECT_FLOAT_EQ(over.music, 1.0f);
}

// Opening a FIFO for reading normally blocks until a writer comes. None comes here, so a reader
// that used a plain blocking open would hang this test instead of failing it.
TEST(OptionsFile, AFifoInPlaceOfTheFileIsIgnoredWithoutWaiting)
{
    qm::testing::TempDir saves;
    ASSERT_EQ(::mkfifo(saves.file("options.cfg").c_str(), 0600), 0);
    OptionValues values;
    readOptionsFile(systemIo(), saves.path(), values);
    EXPECT_FLOAT_EQ(values.music, OptionValues{}.music);
}

TEST(OptionsFile, TheWriterRoundsClampsAndReadsBackTheSameValues)
{
    struct Case {
        const char* name;
        OptionValues values;
        std::string text;
    };
    // Halves are rounded up, not to the even number: 0.005 is 0.5 percent and becomes 1, 0.505
    // becomes 51, and gamma 102.5 becomes 103. The writer turns a negative volume into 0, since
    // the reader would drop a negative number and leave the default.
    const Case cases[] = {
        {"defaults", {}, "sfx 100\nmusic 100\nvoice 100\nshadows 1\ngamma 100\n"},
        {"halves go up", {0.005f, 0.505f, 0.994f, false, 102.5f}, "sfx 1\nmusic 51\nvoice 99\nshadows 0\ngamma 103\n"},
        {"out of range", {1.5f, -0.2f, 0.0f, true, 999.0f}, "sfx 100\nmusic 0\nvoice 0\nshadows 1\ngamma 400\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(optionsText(c.values), c.text) << c.name;

    // "sfx 250" reads as 1.0 and is written as 100; "shadows 2" as 1.
    OptionValues read;
    applyOptionsText("sfx 250\nshadows 2\ngamma 999\nmusic 37\n", read);
    const std::string written = optionsText(read);
    EXPECT_EQ(written, "sfx 100\nmusic 37\nvoice 100\nshadows 1\ngamma 400\n");
    // Every field starts away from the value expected of it, so an option missing from the written
    // text would show up as a 0 or a false.
    OptionValues again{0.0f, 0.0f, 0.0f, false, 0.0f};
    applyOptionsText(written, again);
    // Exact comparison holds because both sides come from the same whole number: 37 is read,
    // written as 37 and read again.
    EXPECT_EQ(again.sfx, read.sfx);
    EXPECT_EQ(again.music, read.music);
    EXPECT_EQ(again.voice, read.voice);
    EXPECT_EQ(again.shadows, read.shadows);
    EXPECT_EQ(again.gamma, read.gamma);
}

TEST(OptionsFile, AWriteMakesTheMissingSavesFolderAndAFailureOnlyWarns)
{
    testing::TempDir root;
    // Only the root exists, so the save has to make three nested folders before it can write the
    // file.
    const std::string folder = root.file("user/data/saves");
    const OptionValues values{0.25f, 0.5f, 0.75f, false, 120.0f};
    {
        log::Capture capture;
        saveOptions(folder, values);
        // A save that works logs nothing, even when it had to make the folder.
        EXPECT_EQ(capture.text(), "");
    }
    EXPECT_EQ(testing::readFileText(folder + "/options.cfg"), "sfx 25\nmusic 50\nvoice 75\nshadows 0\ngamma 120\n");
    OptionValues read;
    readOptionsFile(systemIo(), folder, read);
    EXPECT_EQ(read.music, 0.5f);
    EXPECT_EQ(read.gamma, 120.0f);

    // A file where the folder should be: a warning, and the game goes on.
    testing::writeFileText(root.file("blocked"), "x");
    // This capture covers both saves below, so the single line counted at the end means that the
    // blocked save warned once and the save without a folder added nothing.
    log::Capture capture;
    saveOptions(root.file("blocked/saves"), values);
    EXPECT_NE(capture.text().find("options: "), std::string::npos) << capture.text();
    // No saves folder: nothing at all.
    saveOptions(std::nullopt, values);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(SavesFolder, TheVariableWinsAndEmptyOrLongValuesCountAsUnset)
{
    qm::testing::ScopedEnv data{"XDG_DATA_HOME", "/data"};
    {
        qm::testing::ScopedEnv saves{"QUILLMOOR_SAVES", "/my/saves"};
        // The variable's value is the saves folder itself; nothing is appended to it.
        EXPECT_EQ(savesFolder(), std::optional<std::string>("/my/saves"));
    }
    {
        qm::testing::ScopedEnv saves{"QUILLMOOR_SAVES", ""};
        EXPECT_EQ(savesFolder(), std::optional<std::string>("/data/Quillmoor/saves"));
    }
    {
        // One character past the capacity gives no folder at all: the result does not fall back to
        // the XDG_DATA_HOME set above.
        const std::string longPath(kSavesPathCapacity + 1, 'a');
        qm::testing::ScopedEnv saves{"QUILLMOOR_SAVES", longPath.c_str()};
        EXPECT_EQ(savesFolder(), std::nullopt);
    }
    // The capacity counts the whole path, and "/options.cfg" takes 12 characters. A folder of
    // capacity minus 12 just fits, and one character more gives no path.
    EXPECT_EQ(optionsPath(std::string(kSavesPathCapacity - 12, 'a')).has_value(), true);
    EXPECT_EQ(optionsPath(std::string(kSavesPathCapacity - 11, 'a')), std::nullopt);
}

// The name must equal a list entry as text once the separators are treated alike. Dot segments and
// a leading slash are not resolved, so a path that would reach the same file is still refused.
TEST(ArchiveCheck, NamesMatchWithEitherSeparatorButNotIgnoringCase)
{
    const std::vector<std::string> archives = {"L01/sprite.dat", "common/sprite.dat"};
    struct Case {
        const char* path;
        std::optional<size_t> index;
    };
    const Case cases[] = {
        {"common/sprite.dat", 1},
        {"common\\sprite.dat", 1},
        {"L01/sprite.dat", 0},
        {"l01/sprite.dat", std::nullopt},
        {"common/sprite.da", std::nullopt},
        {"../dat/common/sprite.dat", std::nullopt},
        {"/common/sprite.dat", std::nullopt},
        {"common/../common/sprite.dat", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the line counts apart: a match logs nothing, a miss
        // logs exactly one line with the path as it was given.
        log::Capture capture;
        const Result<size_t> found = checkArchive(c.path, archives);
        if (c.index) {
            ASSERT_TRUE(found.ok()) << c.path;
            EXPECT_EQ(*found, *c.index) << c.path;
            EXPECT_TRUE(capture.lines().empty());
        } else {
            EXPECT_EQ(found.error(), Error::ArchiveNotFound) << c.path;
            EXPECT_EQ(capture.lines(), std::vector<std::string>{std::string("error: archive not found: ") + c.path});
        }
    }
}

} // namespace
} // namespace qm::app
