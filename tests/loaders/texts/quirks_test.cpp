// The quirks file through which an owner of the game supplies the speaker
// table (rows here are invented) and, when needed, the skipping dialogs.
#include "loaders/texts/quirks.h"

#include "loaders/store_folder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Quirks, BuiltInTableHasNoSpeakersAndTheEditionRule)
{
    // Speaker rows have to come from the owner's file; the skip rule works without one.
    const DialogQuirks quirks = DialogQuirks::builtIn();
    EXPECT_TRUE(quirks.speakers.empty());
    ASSERT_EQ(quirks.skipRules.size(), 1u);
    EXPECT_EQ(quirks.skipRules[0].dialogName, "port_meet_bt.dlg");
    EXPECT_EQ(quirks.skipRules[0].language, 3);
    EXPECT_EQ(quirks.skipRules[0].entryIndex, 7u);
}

TEST(Quirks, FileRowsAreReadInOrder)
{
    // The "adjust-key" line is passed over without an error, so one file can also hold rows meant
    // for other readers. "CD" is stored in lower case, and the label is the rest of the line with
    // its inner blank kept and its ends trimmed.
    const Result<DialogQuirks> quirks = quirks::parse("# invented rows\n"
                                                      "speaker ab Ann\n"
                                                      "\n"
                                                      "adjust-key 1 2\n"
                                                      "  speaker\tCD   Town Guard \r\n");
    ASSERT_TRUE(quirks.ok());
    ASSERT_EQ(quirks->speakers.size(), 2u);
    EXPECT_EQ(quirks->speakers[0].label, "Ann");
    EXPECT_EQ(quirks->speakers[0].code, (std::array<char, 2>{'a', 'b'}));
    EXPECT_EQ(quirks->speakers[1].label, "Town Guard");
    EXPECT_EQ(quirks->speakers[1].code, (std::array<char, 2>{'c', 'd'}));
    // A file without "dialog-skip" rows keeps the built-in rule.
    EXPECT_EQ(quirks->skipRules.size(), 1u);

    const Result<DialogQuirks> rules = quirks::parse("dialog-skip a.dlg 2 4\ndialog-skip b.dlg 0 0\n");
    ASSERT_TRUE(rules.ok());
    // Two rules and not three: rows in the file replace the built-in one instead of adding to it.
    ASSERT_EQ(rules->skipRules.size(), 2u);
    EXPECT_EQ(rules->skipRules[0].dialogName, "a.dlg");
    EXPECT_EQ(rules->skipRules[0].language, 2);
    EXPECT_EQ(rules->skipRules[0].entryIndex, 4u);
}

TEST(Quirks, MalformedLinesAreBadSyntax)
{
    // A speaker code is exactly two letters and needs a label after it. A skip row has exactly
    // three fields, and its language must fit in 8 bits, so 256 fails. Unlike "adjust-key", the
    // unknown word "voice" is an error.
    const char* texts[] = {
        "speaker a Ann\n", "speaker abc Ann\n", "speaker a1 Ann\n", "speaker ab\n",
        "dialog-skip a.dlg 3\n", "dialog-skip a.dlg 256 1\n", "dialog-skip a.dlg 3 x\n", "dialog-skip a.dlg 3 1 9\n",
        "voice ab Ann\n",
    };
    for (const char* text : texts) EXPECT_EQ(quirks::parse(text).error(), Error::BadSyntax) << text;
}

TEST(Quirks, LoadingAMissingFileGivesTheBuiltInTable)
{
    testing::StoreFolder folder;
    folder.text("game/quirks.txt", "speaker ab Ann\n");
    // One byte over the limit. The content is a single comment line, so its size is the one thing
    // that can make the load fail.
    folder.text("game/big.txt", std::string(quirks::kMaxFileSize + 1, '#'));
    const DirHandle game = folder.dir("game");
    // Having no quirks file is the normal case, so it gives a usable table and not an error.
    const Result<DialogQuirks> missing = quirks::load(systemIo(), game, "none.txt");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->speakers.empty());
    const Result<DialogQuirks> loaded = quirks::load(systemIo(), game, "quirks.txt");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->speakers.size(), 1u);
    EXPECT_EQ(quirks::load(systemIo(), game, "big.txt").error(), Error::StreamTooLong);
    // A file that is merely absent would give the built-in table, so NotFound here shows that the
    // path itself is refused for leaving the folder.
    EXPECT_EQ(quirks::load(systemIo(), game, "../quirks.txt").error(), Error::NotFound);
}

} // namespace
} // namespace qm
