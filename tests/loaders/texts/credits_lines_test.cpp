/*
 * Splits credits texts with splitCreditsLines and compares the text, colon flag and font of each
 * resulting line with a table. The language number picks the starting font, and a '#' line with a
 * digit produces no line of its own but sets the font for those that follow. The other cases pin
 * down trimming and how line feeds are counted.
 */
#include "loaders/texts/credits_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::classic {
namespace {

// Owns its text and has an equality operator, so whole vectors can be compared in one check.
struct Line {
    std::string text;
    bool hasColon;
    uint8_t font;
    bool operator==(const Line&) const = default;
};

TEST(CreditsLines, FontLinesSwitchTheFontOfTheLinesAfterThem)
{
    struct Case {
        const char* name;
        std::string text;
        uint8_t language;
        std::vector<Line> expected;
    };
    // In the first case "#2" sets font 2 and vanishes, "Lead: Someone" takes that font, and the
    // final feed leaves one empty line, also in font 2.
    const Case cases[] = {
        {"font line, a role and the final feed", "#2\nLead: Someone\n", 0,
         {{"Lead: Someone", true, 2}, {"", false, 2}}},
        {"language 0 starts at font 1", "Thanks", 0, {{"Thanks", false, 1}}},
        {"the language picks the first font", "Thanks", 3, {{"Thanks", false, 3}}},
        {"#x is an ordinary line", "#x\nname", 4, {{"#x", false, 4}, {"name", false, 4}}},
        {"a lone # is an ordinary line", "#", 1, {{"#", false, 1}}},
        {"font line trimmed, rest ignored", " \t#7 big\r\nA", 1, {{"A", false, 7}}},
        {"trim tabs, spaces and carriage returns", "\t Art : B \r", 1, {{"Art : B", true, 1}}},
        {"empty text is one empty line", "", 2, {{"", false, 2}}},
        {"n feeds give n + 1 lines", "\n\n", 1, {{"", false, 1}, {"", false, 1}, {"", false, 1}}},
        {"#0 is font 0", "#0\nx", 5, {{"x", false, 0}}},
    };
    for (const Case& c : cases) {
        const auto lines = splitCreditsLines(c.text, c.language);
        ASSERT_TRUE(lines.ok()) << c.name;
        std::vector<Line> got;
        for (const CreditsLine& line : *lines) got.push_back({std::string(line.text), line.hasColon, line.font});
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

} // namespace
} // namespace qm::classic
