// Dialog files: entries opened by label lines and separators, camera lines,
// voice file names from the dialog's name and the speaker table, and the one
// edition's dialog that skips an entry.
#include "loaders/texts/dialog.h"

#include "fixtures/level_writer.h"
#include "loaders/level_store.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Invented rows: the classic game's own labels and codes come from its owner.
DialogQuirks invented()
{
    // Starts from the built-in table so that its skip rule stays active. "Ann" and "ann" differ
    // only in case: the label "ANN" in the voice test must get "ab" from the earlier row, not "zz"
    // from the later one.
    DialogQuirks quirks = DialogQuirks::builtIn();
    quirks.speakers = {{"Ann", {'a', 'b'}}, {"Bo", {'c', 'd'}}, {"ann", {'z', 'z'}}};
    return quirks;
}

// The default language 1 keeps the built-in skip rule, which asks for language 3, out of tests
// that don't want it. A failed parse is reported here and gives an empty list.
std::vector<DialogLine> parsed(std::string_view text, std::string_view name = "intro", uint8_t language = 1)
{
    Result<std::vector<DialogLine>> lines = dialog::parse(text, name, language, invented());
    EXPECT_TRUE(lines.ok());
    return lines ? std::move(lines).value() : std::vector<DialogLine>{};
}

struct Line {
    std::string label;
    std::string text;
    std::string voice;
    // Empty when the entry had no valid camera line, which differs from a camera at 0, 0.
    std::optional<std::pair<int32_t, int32_t>> camera;
};

// Folds the camera flag and its two coordinates into one optional, so the coordinates of an entry
// without a camera are never compared.
std::vector<Line> simplified(const std::vector<DialogLine>& lines)
{
    std::vector<Line> out;
    for (const DialogLine& line : lines)
        out.push_back({line.label, line.text, line.voice,
                       line.camera ? std::optional(std::pair(line.cameraX, line.cameraY)) : std::nullopt});
    return out;
}

void expectLines(const std::vector<DialogLine>& got, const std::vector<Line>& want, const char* what)
{
    const std::vector<Line> simple = simplified(got);
    // Leaves the helper on a different count, before the loop indexes both lists.
    ASSERT_EQ(simple.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(simple[i].label, want[i].label) << what << " entry " << i;
        EXPECT_EQ(simple[i].text, want[i].text) << what << " entry " << i;
        // An empty voice in the expected entry means "not checked here", which lets most rows of
        // the line table leave the name out.
        if (!want[i].voice.empty()) {
            EXPECT_EQ(simple[i].voice, want[i].voice) << what << " entry " << i;
        }
        EXPECT_EQ(simple[i].camera, want[i].camera) << what << " entry " << i;
    }
}

TEST(Dialog, LineKinds)
{
    using Cam = std::pair<int32_t, int32_t>;
    // Indentation decides several of these cases: "Ann:" at the line start opens an entry, while "
    // Note:" is text of the current one. Likewise "#CAM 1,2" sets the camera only at the line
    // start and after a label; elsewhere it is skipped as a comment.
    const struct {
        const char* what;
        const char* text;
        std::vector<Line> want;
    } cases[] = {
        {"text before the first label is ignored", "stray\nAnn:\nhi\n", {{"Ann", "hi", "", {}}}},
        {"two labels in a row", "Ann:\nBo:\nyes\n", {{"Ann", "", "", {}}, {"Bo", "yes", "", {}}}},
        {"text lines join with blanks", "Ann:\n  one \t\r\n\n two\n", {{"Ann", "one two", "", {}}}},
        {"an indented line ending in a colon is text", "Ann:\n  Note:\n", {{"Ann", "Note:", "", {}}}},
        {"separator repeats the label", "Ann:\na\n-\nb\n", {{"Ann", "a", "", {}}, {"Ann", "b", "", {}}}},
        {"separator before any label", "-\nAnn:\na\n", {{"Ann", "a", "", {}}}},
        {"comments, header and blank lines", "DIALOG intro\n# note\nAnn:\n\n# more\na\n", {{"Ann", "a", "", {}}}},
        {"DIALOG without a blank is a label", "DIALOG:\nx\n", {{"DIALOG", "x", "", {}}}},
        {"camera with blanks around the comma", "Ann:\n#CAM 10 , -20\r\na\n", {{"Ann", "a", "", Cam{10, -20}}}},
        {"later camera line wins", "Ann:\n#CAM 1,2\n#CAM 3,4\n", {{"Ann", "", "", Cam{3, 4}}}},
        {"camera with one value is ignored", "Ann:\n#CAM 10\n", {{"Ann", "", "", {}}}},
        {"camera with letters is ignored", "Ann:\n#CAM a,b\n", {{"Ann", "", "", {}}}},
        {"camera before any label is a comment", "#CAM 1,2\nAnn:\n", {{"Ann", "", "", {}}}},
        {"indented camera is a comment", "Ann:\n #CAM 1,2\n", {{"Ann", "", "", {}}}},
        {"camera does not carry past a separator", "Ann:\n#CAM 1,2\n-\nb\n", {{"Ann", "", "", Cam{1, 2}}, {"Ann", "b", "", {}}}},
        {"label keeps a blank before its colon", "Ann :\n", {{"Ann ", "", "intro_xx_00.wav", {}}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) expectLines(parsed(c.text), c.want, c.what);
}

TEST(Dialog, VoiceNamesFromTheNameAndSpeakerTable)
{
    std::string text;
    // Entries 0 to 100 belong to ANN, so Bo gets number 101 and Carl 102, for 103 in total. The
    // number counts entries of the whole dialog, not those of one speaker.
    for (int i = 0; i < 101; ++i) text += "ANN:\nline\n";
    text += "Bo:\nCarl:\n";
    for (const char* name : {"intro", "INTRO.DLG", "Intro.dlg"}) {
        const std::vector<DialogLine> lines = parsed(text, name);
        ASSERT_EQ(lines.size(), 103u) << name;
        EXPECT_EQ(lines[0].voice, "intro_ab_00.wav") << name;
        EXPECT_EQ(lines[1].voice, "intro_ab_01.wav") << name;
        EXPECT_EQ(lines[99].voice, "intro_ab_99.wav") << name;
        // Two digits are the minimum width, so entry 100 simply grows to three.
        EXPECT_EQ(lines[100].voice, "intro_ab_100.wav") << name;
        EXPECT_EQ(lines[101].voice, "intro_cd_101.wav") << name;
        // Carl has no row in the speaker table and falls back to the code "xx"; the voice name is
        // still built.
        EXPECT_EQ(lines[102].voice, "intro_xx_102.wav") << name;
    }
    // The dialog's name is lower-cased and its dashes become underscores before it goes into the
    // voice name.
    EXPECT_EQ(parsed("Ann:\n", "Gate-Talk-2")[0].voice, "gate_talk_2_ab_00.wav");
    // The extension is removed before the length is measured: 64 bytes plus ".dlg" still fit.
    EXPECT_EQ(parsed("Ann:\n", std::string(64, 'n') + ".dlg")[0].voice, std::string(64, 'n') + "_ab_00.wav");
    // One byte past the limit leaves the voice empty, but the parse succeeds and the entry is
    // kept.
    EXPECT_EQ(parsed("Ann:\n", std::string(65, 'n'))[0].voice, "");
}

TEST(Dialog, WithoutSpeakerRowsEveryCodeIsXx)
{
    // Uses the built-in table directly instead of invented(), so Ann and Bo find no row.
    const Result<std::vector<DialogLine>> lines = dialog::parse("Ann:\nBo:\n", "intro", 1, DialogQuirks::builtIn());
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(lines->at(0).voice, "intro_xx_00.wav");
    EXPECT_EQ(lines->at(1).voice, "intro_xx_01.wav");
}

// Ten entries of Ann split by separators; in the edition's dialog the
// separator that appends entry 7 also drops the line after it and the entry
// that follows, and the voice numbers after it move up by one.
TEST(Dialog, TheEditionsDialogSkipsAnEntry)
{
    std::string text = "Ann:\n";
    for (int i = 0; i < 10; ++i) text += "t" + std::to_string(i) + "\n-\n";
    text += "last\n";

    const std::vector<DialogLine> plain = parsed(text, "port_meet_bt.dlg", 1);
    // Ten separated texts and "last" make eleven entries, because language 1 doesn't match the
    // rule. This is the baseline for the skipping runs below.
    ASSERT_EQ(plain.size(), 11u);

    // The rule's name is in lower case, so this upper-case spelling also shows that names match
    // regardless of case.
    const std::vector<DialogLine> skipped = parsed(text, "PORT_MEET_BT.DLG", 3);
    // Entries 0-7 as usual; "t8" is the ignored line; the skipped entry (empty
    // after it) is dropped at the next separator, which opens nothing: "t9"
    // has no entry, and neither has "last".
    ASSERT_EQ(skipped.size(), 8u);
    EXPECT_EQ(skipped[7].text, "t7");
    EXPECT_EQ(skipped[7].voice, "port_meet_bt_ab_07.wav");

    // A label after the skipped entry opens the next one, numbered one higher.
    const std::vector<DialogLine> relabelled = parsed(text.substr(0, text.find("t8")) + "t8\nt8b\nBo:\nhello\n",
                                                      "port_meet_bt.dlg", 3);
    // Entries 0 to 7 and Bo. The ignored line is "t8", and "t8b" goes into the skipped entry, so
    // neither text appears.
    ASSERT_EQ(relabelled.size(), 9u);
    EXPECT_EQ(relabelled[8].label, "Bo");
    EXPECT_EQ(relabelled[8].text, "hello");
    // Bo sits at index 8 but carries number 09, because the skipped entry used up a number.
    EXPECT_EQ(relabelled[8].voice, "port_meet_bt_cd_09.wav");

    // The name without its extension, or another edition, does not qualify.
    EXPECT_EQ(parsed(text, "port_meet_bt", 3).size(), 11u);
    EXPECT_EQ(parsed(text, "port_meet_bt.dlg", 2).size(), 11u);
}

TEST(Dialog, TheIgnoredLineMayBeALabel)
{
    std::string text = "Ann:\n";
    for (int i = 0; i < 8; ++i) text += "t" + std::to_string(i) + "\n-\n";
    // The first "Bo:" is the ignored line and opens nothing, and "skipped" lands in the dropped
    // entry. The second "Bo:" is read as a label again and opens the entry that holds "kept".
    text += "Bo:\nskipped\nBo:\nkept\n";
    const std::vector<DialogLine> lines = parsed(text, "port_meet_bt.dlg", 3);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[8].text, "kept");
    EXPECT_EQ(lines[8].voice, "port_meet_bt_cd_09.wav");
}

TEST(Dialog, FileNameFitsInAnEntryName)
{
    // An entry name holds up to 112 bytes: 108 plus the 4 of ".dlg" fits exactly, while 109 makes
    // 113 and gives no name at all.
    EXPECT_EQ(dialog::fileName("intro"), "intro.dlg");
    EXPECT_EQ(dialog::fileName(std::string(108, 'a')), std::string(108, 'a') + ".dlg");
    EXPECT_EQ(dialog::fileName(std::string(109, 'a')), std::nullopt);
}

TEST(Dialog, ReadClassicFindsTheEntryWithOrWithoutExtension)
{
    testing::LevelStore game;
    // With ".dlg" this makes 113 bytes, one more than dialog::fileName accepts.
    const std::string longName(109, 'x');
    const fixtures::DialogEntryRows rows[] = {{"Ann", {"Hello."}, std::pair<int32_t, int32_t>{4, 5}}};
    const std::vector<fixtures::ArchiveFile> entries = {
        {"intro.dlg", testing::bytesOf(fixtures::dialogText("intro", rows))},
        {"plain", testing::bytesOf("Bo:\nbare\n")},
        {longName + ".dlg", testing::bytesOf("Bo:\nlong\n")},
        {"empty.dlg", {}},
    };
    game.folder.archive("lang.dat", entries);
    Result<Archive> lang = Archive::open(systemIo(), game.folder.dir(""), "lang.dat");
    ASSERT_TRUE(lang.ok());

    // The upper-case request finds "intro.dlg", and the voice name still comes out in lower case.
    const Result<std::vector<DialogLine>> intro = dialog::readClassic(*lang, "INTRO", 1, invented());
    ASSERT_TRUE(intro.ok());
    expectLines(*intro, {{"Ann", "Hello.", "intro_ab_00.wav", std::pair<int32_t, int32_t>{4, 5}}}, "intro");
    // There is no "plain.dlg" in the archive, so the text has to come from the entry without an
    // extension.
    EXPECT_EQ(dialog::readClassic(*lang, "plain", 1, invented())->at(0).text, "bare");
    // An entry of zero bytes is a valid dialog without lines, unlike a missing entry, which is an
    // error.
    EXPECT_TRUE(dialog::readClassic(*lang, "empty", 1, invented())->empty());
    EXPECT_EQ(dialog::readClassic(*lang, "missing", 1, invented()).error(), Error::NotFound);
    // Too long for the extension: searched only under the bare name.
    EXPECT_EQ(dialog::readClassic(*lang, longName, 1, invented()).error(), Error::NotFound);
}

TEST(Dialog, ADamagedArchiveFailsTheRead)
{
    // The archive has to open through this io first; the failure is meant to strike later, when
    // the entry's bytes are read.
    testing::FailingReadsIo io(32 + 128);
    testing::LevelStore game;
    game.folder.archive("lang.dat", std::vector<fixtures::ArchiveFile>{{"a.dlg", testing::bytesOf("Ann:\nx\n")}});
    Result<Archive> lang = Archive::open(io, game.folder.dir(""), "lang.dat");
    ASSERT_TRUE(lang.ok());
    // The read error must reach the caller as it is. Reporting NotFound would make a damaged
    // archive look like one that lacks the dialog.
    EXPECT_EQ(dialog::readClassic(*lang, "a", 1, invented()).error(), Error::InputOutput);
}

} // namespace
} // namespace qm
