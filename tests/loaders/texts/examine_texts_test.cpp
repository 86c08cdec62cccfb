/*
 * Feeds examine texts to classic::readExamineTexts and compares the resulting map from id to
 * description. A header line made of the marker and a number opens an entry, the lines after it
 * are trimmed and joined with single blanks, and a comment or an empty line closes it. The caller
 * passes the marker, so the same reader serves items and areas.
 */
#include "loaders/texts/examine_texts.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct ExamineCase {
    const char* name;
    std::string text;
    ExamineTexts expected;
};

TEST(ExamineTexts, HeadersOpenEntriesThatDescriptionLinesFill)
{
    // Ids are read as signed 32-bit numbers and stored unsigned: -1 becomes 0xFFFFFFFF, while
    // 2147483648 is one past the largest signed value, so its entry is dropped. A bad id loses its
    // own lines but doesn't fail the file.
    const ExamineCase cases[] = {
        {"two lines joined by one blank", "ITEM_EXAMINE: 12\nA rusty\nold sword.\n", {{12, "A rusty old sword."}}},
        {"id that is no number drops its lines", "ITEM_EXAMINE: twelve\nlost\nITEM_EXAMINE:3\nkept\n", {{3, "kept"}}},
        {"comment ends the entry", "ITEM_EXAMINE:1\nfirst\n# note\nafter\n", {{1, "first"}}},
        {"empty line ends the entry", "ITEM_EXAMINE:1\nfirst\n\nafter\n", {{1, "first"}}},
        {"header after header keeps an empty text", "ITEM_EXAMINE:1\nITEM_EXAMINE:2\ntwo\n", {{1, ""}, {2, "two"}}},
        {"indented header", "   \tITEM_EXAMINE:\t7 \nseven", {{7, "seven"}}},
        {"marker in lower case is a description", "ITEM_EXAMINE:1\nitem_examine:2\n", {{1, "item_examine:2"}}},
        {"carriage returns are not text", "ITEM_EXAMINE:5\r\nline one \r\n  line two\r\n", {{5, "line one line two"}}},
        {"later entry replaces", "ITEM_EXAMINE:4\nold\nITEM_EXAMINE:4\nnew\n", {{4, "new"}}},
        {"negative id keeps its bits", "ITEM_EXAMINE:-1\nminus\n", {{0xFFFFFFFFu, "minus"}}},
        {"sign and underscores", "ITEM_EXAMINE:+1_000\nthousand\n", {{1000, "thousand"}}},
        {"id past 32 bits", "ITEM_EXAMINE:2147483648\nlost\n", {}},
        {"lines before any header", "stray\nITEM_EXAMINE:2\ntwo\n", {{2, "two"}}},
        {"other marker is a description", "ITEM_EXAMINE:2\nAREA_EXAMINE:3\n", {{2, "AREA_EXAMINE:3"}}},
        {"empty file", "", {}},
    };
    for (const ExamineCase& c : cases) {
        auto texts = classic::readExamineTexts(c.text, classic::kItemExamineMarker);
        ASSERT_TRUE(texts.ok()) << c.name;
        EXPECT_EQ(*texts, c.expected) << c.name;
    }
}

TEST(ExamineTexts, AreaMarkerReadsAreaTexts)
{
    // With the area marker given, "ITEM_EXAMINE: 1" is no header and joins the door's description
    // like ordinary text.
    auto texts =
        classic::readExamineTexts("AREA_EXAMINE: 9\nA door.\nITEM_EXAMINE: 1\nno\n", classic::kAreaExamineMarker);
    ASSERT_TRUE(texts.ok());
    EXPECT_EQ(*texts, (ExamineTexts{{9, "A door. ITEM_EXAMINE: 1 no"}}));
}

} // namespace
} // namespace qm
