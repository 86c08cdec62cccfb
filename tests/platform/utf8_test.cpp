/*
 * Checks the UTF-8 decoder by walking whole strings: a decode call reports validity, code point
 * and length, and the next one starts that many bytes further. The cuts are then compared with
 * tables that cover well-formed, truncated and malformed text.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

struct Piece {
    char32_t codePoint; // 0 for an invalid piece
    size_t length;
};

// The text cut into characters and invalid pieces, as a drawing loop walks it.
std::vector<Piece> pieces(std::string_view text)
{
    std::vector<Piece> out;
    // The offset moves by the length decode returns, so the loop ends only if an invalid piece
    // takes at least one byte too.
    for (size_t at = 0; at < text.size();) {
        const utf8::Decoded d = utf8::decode(text, at);
        out.push_back({d.valid ? d.codePoint : 0, d.length});
        at += d.length;
    }
    return out;
}

struct Utf8Case {
    const char* name;
    std::string text;
    std::vector<Piece> expected;
};

TEST(Utf8, TextSplitsIntoCharactersAndInvalidPieces)
{
    // Literals such as "\x80" "A" are split because a hex escape takes in all the hex digits after
    // it, and A is one.
    const Utf8Case cases[] = {
        {"ascii", "Hi", {{U'H', 1}, {U'i', 1}}},
        {"two bytes", "\xC3\xA9", {{U'\u00E9', 2}}},
        {"three bytes", "\xE2\x82\xAC", {{U'\u20AC', 3}}},
        {"four bytes", "\xF0\x9F\x98\x80", {{U'\U0001F600', 4}}},
        {"highest", "\xF4\x8F\xBF\xBF", {{U'\U0010FFFF', 4}}},
        {"lone continuation", "\x80" "A", {{0, 1}, {U'A', 1}}},
        {"cut sequence is one piece", "\xE2\x82" "A", {{0, 2}, {U'A', 1}}},
        {"cut at the end", "\xF0\x9F\x98", {{0, 3}}},
        {"overlong two bytes", "\xC0\xAF", {{0, 1}, {0, 1}}},
        {"overlong three bytes", "\xE0\x80\xAF", {{0, 1}, {0, 1}, {0, 1}}},
        {"surrogate", "\xED\xA0\x80", {{0, 1}, {0, 1}, {0, 1}}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"never a lead", "\xFF\xFE", {{0, 1}, {0, 1}}},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Piece> got = pieces(c.text);
        // ASSERT, since the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].codePoint, c.expected[i].codePoint) << i;
            EXPECT_EQ(got[i].length, c.expected[i].length) << i;
        }
    }
}

TEST(Utf8, NothingIsTakenPastTheEnd)
{
    // An offset equal to the size is allowed and gives length 0.
    const utf8::Decoded d = utf8::decode(std::string_view("A"), 1);
    EXPECT_FALSE(d.valid);
    EXPECT_EQ(d.length, 0u);
}

} // namespace
} // namespace qm
