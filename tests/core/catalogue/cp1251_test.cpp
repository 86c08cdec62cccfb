// Project texts in Windows-1251: the code page's bytes, '?' for what it
// lacks, and text given back untouched when it is plain ASCII or not UTF-8.
#include "core/catalogue/cp1251.h"

#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>

namespace qm::core {
namespace {

// One character gives one byte, however many bytes it took in UTF-8.
TEST(Utf8ToCp1251, Conversions)
{
    struct Case {
        std::string_view name;
        std::string_view utf8;
        std::string_view expected;
    };
    // The four-byte character becomes a single question mark, as does the accented letter. U+FFFD
    // is not lost: it takes 0x98, the byte Windows-1251 leaves unassigned.
    const Case cases[] = {
        {"CyrillicWord", "\u041f\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"Euro", "\u20ac", "\x88"},
        {"Replacement", "\ufffd", "\x98"},
        {"CjkIsAQuestionMark", "a\u4e2db", "a?b"},
        {"YoAndUkrainian", "\u0401\u0451\u0490\u0491\u0456", "\xA8\xB8\xA5\xB4\xB3"},
        {"PunctuationAndNoBreakSpace", "\u2026\u2014\u00a0\u00bb\u2116", "\x85\x97\xA0\xBB\xB9"},
        {"LatinWithAccentsIsNotThere", "\u00e9", "?"},
        {"FourByteCharacter", "x\U0001F600", "x?"},
        {"AsciiPrefixKept", "abc \u0416", "abc \xC6"},
    };
    // The converted texts are views into this arena, so it must outlive the comparisons.
    std::pmr::monotonic_buffer_resource arena;
    for (const Case& c : cases) {
        const Result<std::string_view> out = utf8ToCp1251(arena, c.utf8);
        ASSERT_TRUE(out.ok()) << c.name;
        EXPECT_EQ(*out, c.expected) << c.name;
    }
}

// Text that needs no conversion, or cannot be read as UTF-8, is returned as the caller's own view,
// which then lives no longer than the caller's buffer.
TEST(Utf8ToCp1251, AsciiAndInvalidTextComeBackUncopied)
{
    struct Case {
        std::string_view text;
        bool ascii; // needs no memory at all
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xC0\x80", false},         // overlong NUL
        {"\xE0\x80\x80", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate half
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xD0", false},             // cut short
        {"\u041f\x80", false},       // a stray continuation byte after a valid character
        {"ok \xFF", false},
    };
    std::pmr::monotonic_buffer_resource arena;
    for (const Case& c : cases) {
        // With the null resource any allocation fails, so the ASCII cases prove that none is made.
        // Invalid text may allocate before the bad byte is found.
        std::pmr::memory_resource& memory = c.ascii ? *std::pmr::null_memory_resource() : arena;
        const Result<std::string_view> out = utf8ToCp1251(memory, c.text);
        ASSERT_TRUE(out.ok());
        // Compares addresses, since equal contents would not tell a copy from the original.
        EXPECT_EQ(out->data(), c.text.data());
        EXPECT_EQ(out->size(), c.text.size());
    }
    EXPECT_EQ(utf8ToCp1251(*std::pmr::null_memory_resource(), "\u0416").error(), Error::OutOfMemory);
}

// Looks for a code point behind each of the 128 upper bytes, so a hole in the mapping fails with
// the byte printed in hex.
TEST(Utf8ToCp1251, EveryCodePageByteRoundTrips)
{
    std::pmr::monotonic_buffer_resource arena;
    // A wider counter than the byte itself: an 8-bit one would wrap from 0xFF to 0 and never end
    // the loop.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        std::optional<char32_t> codePoint;
        for (char32_t cp = 0x80; cp <= 0xFFFF && !codePoint; ++cp)
            if (cp1251Byte(cp) == static_cast<uint8_t>(byte)) codePoint = cp;
        ASSERT_TRUE(codePoint.has_value()) << std::hex << byte;
    }
}

} // namespace
} // namespace qm::core
