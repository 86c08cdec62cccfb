/*
 * Runs short texts through texts::parseKeyValues and checks the map of ids to texts that comes
 * back: which lines give an entry, which blanks survive and which entry wins when an id repeats. A
 * line without a usable key is expected to be dropped while the parse as a whole still succeeds,
 * so the tests assert ok() before they look into the map. The values must be views into the parsed
 * bytes, which therefore have to outlive the map.
 */
#include "loaders/texts/string_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace qm {
namespace {

struct TextCase {
    const char* text;
    int32_t id;
    std::optional<std::string_view> value;  // none: the id is absent
};

TEST(StringTable, ParsesLinesIntoIdsAndTexts)
{
    const TextCase cases[] = {
        {"12 = Hello", 12, " Hello"},
        {"12=Hello", 12, "Hello"},
        {"//5=x", 5, std::nullopt},
        {"  // 5=x", 5, std::nullopt},
        {"1_000=x", 1000, "x"},
        {"-5=x", -5, "x"},
        {"+8=x", 8, "x"},
        {"7=", 7, ""},
        {"3=a\r\n", 3, "a"},
        {"3=a\r", 3, "a"},
        {" \t 4 \t=v  \t", 4, "v"},
        {"9=a=b", 9, "a=b"},
        {"2147483647=max", 2147483647, "max"},
        {"-2147483648=min", INT32_MIN, "min"},
        {"1=a\n1=b", 1, "b"},
        {"1=a\n\n\n2=b", 2, "b"},
        {"no equals here\n6=six", 6, "six"},
        {"6=six\nno equals here", 6, "six"},
        {"6=six\n6 no equals", 6, "six"},
        {"6=\t tabbed", 6, "\t tabbed"},
        {"_1=x", 1, std::nullopt},
        {"1_=x", 1, std::nullopt},
        {"0x10=x", 16, std::nullopt},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto map = texts::parseKeyValues(std::string_view(c.text));
        ASSERT_TRUE(map.ok());
        // The map is keyed by uint32_t, so a negative id is looked up by its wrapped value: -5
        // becomes 4294967291.
        const auto it = map->find(static_cast<uint32_t>(c.id));
        if (!c.value) {
            EXPECT_EQ(it, map->end());
            continue;
        }
        ASSERT_NE(it, map->end());
        EXPECT_EQ(it->second, *c.value);
    }
}

TEST(StringTable, SkipsLinesWhoseKeyIsNoI32)
{
    // 2147483648 and -2147483649 lie one step outside the int32 range; the table above accepts
    // both limits themselves.
    const char* const lines[] = {"abc=x", "=x", " =x", "99999999999=x", "2147483648=x", "-2147483649=x",
                                 "1 2=x", "+=x", "-=x", "//", "/", "1"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const auto map = texts::parseKeyValues(std::string_view(line));
        ASSERT_TRUE(map.ok());
        EXPECT_TRUE(map->empty());
    }
}

TEST(StringTable, TextsPointIntoTheParsedBytes)
{
    const std::string text = "// header\r\n100=first\r\n200=second\r\n950=2";
    const auto map = texts::parseKeyValues(std::string_view(text));
    ASSERT_TRUE(map.ok());
    ASSERT_EQ(map->size(), 3u);
    for (const auto& [id, value] : *map) {
        EXPECT_GE(value.data(), text.data());
        // The last line has no line break, so its value may end exactly at the end of the text;
        // hence "not greater" instead of "less".
        EXPECT_LE(value.data() + value.size(), text.data() + text.size());
    }
    EXPECT_EQ(map->at(950), "2");
}

TEST(StringTable, EmptyTextGivesAnEmptyMap)
{
    const auto map = texts::parseKeyValues(std::string_view());
    ASSERT_TRUE(map.ok());
    EXPECT_TRUE(map->empty());
}

} // namespace
} // namespace qm
