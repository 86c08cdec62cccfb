/*
 * Checks that a path too wide for its room loses characters from the front and gains an ellipsis.
 * One test walks a table of widths, broken bytes and buffer sizes; the other shows that letter
 * spacing uses up room. The expected results follow from the fixed measure, in which a character
 * is 7 wide.
 */
#include "launcher/layout/path_cut.h"

#include "launcher/layout/fixed_measure.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qm::launcher::layout {
namespace {

using testing::FixedMeasure;

std::string ellipsisAnd(std::string_view end) { return std::string(kEllipsis).append(end); }

TEST(PathCut, KeepsTheEndThatFitsBehindAnEllipsis)
{
    const std::string longPath = "/home/player/" + std::string(570, 'x') + "/Harrowdeep/game";
    struct Case {
        std::string what;
        std::string text;
        float room;
        size_t scratch;
        std::string shown;
    };
    // 430 holds 61 characters of 7, so the ellipsis leaves 60 for the path. Where no shortened
    // form can be made, the whole text comes back: at 10 the ellipsis fits, but one more character
    // needs 14. The split literal before "d" keeps that letter out of the hex escape.
    const std::vector<Case> cases = {
        {"a path that fits shows whole", "/games/hd", 63, 1100, "/games/hd"},
        {"the first end that fits, an ellipsis counting one", "/games/hd", 56, 1100, ellipsisAnd("ames/hd")},
        {"a 600-byte path in a 430 box", longPath, 430, 1100, ellipsisAnd(longPath.substr(longPath.size() - 60))},
        {"no room from a previous frame", "/games/hd", 0, 1100, "/games/hd"},
        {"room for nothing but the ellipsis", "/games/hd", 10, 1100, "/games/hd"},
        {"an empty text", "", 10, 1100, ""},
        {"a shortened text too long for the scratch", longPath, 430, 40, longPath},
        {"cuts fall between whole characters", "/\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B/hd", 49,
         1100, ellipsisAnd("\xD0\xB3\xD1\x80\xD1\x8B/hd")},
        {"a broken piece is one character", "/a\xE2\x82/bc\xFF" "d", 42, 1100, ellipsisAnd("/bc\xFF" "d")},
    };
    const FixedMeasure measure;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> scratch(c.scratch);
        const std::string_view shown = cutPathStart(c.text, c.room, measure, TextConfig{}, scratch);
        EXPECT_EQ(shown, c.shown);
        // Text returned whole may be wider than the room, so only a cut result is measured.
        if (shown != c.text) {
            EXPECT_LE(measure.measure(shown, TextConfig{}).width, c.room);
        }
    }
}

TEST(PathCut, CountsTheLetterSpacing)
{
    const FixedMeasure measure;
    TextConfig config;
    config.letterSpacing = 1;
    std::array<char, 64> scratch{};
    // "…" + "cdef" is 5 characters: 35 + 4 of spacing.
    EXPECT_EQ(cutPathStart("abcdef", 39, measure, config, scratch), ellipsisAnd("cdef"));
    // Five characters need 39, so one more goes: four take 28 + 3 = 31.
    EXPECT_EQ(cutPathStart("abcdef", 38.9f, measure, config, scratch), ellipsisAnd("def"));
}

} // namespace
} // namespace qm::launcher::layout
