// The interface text keys, the text maps' lookups and a hero's display name.
#include "core/catalogue/ui_text_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::core {
namespace {

// Keys match whole and without regard to ASCII case.
TEST(UiTextKeys, IdOfKey)
{
    // not_defined has the id 0, so a caller must test for a value and not for a number other than
    // zero. The byte 0xD3 is a capital S with its top bit set: folding case carelessly could take
    // it for the letter and find "use".
    const std::pair<std::string_view, std::optional<uint32_t>> cases[] = {
        {"Use", 4},           {"USE", 4},           {"use", 4},   {"use ", std::nullopt}, {"us", std::nullopt},
        {"", std::nullopt},   {"MENU_NEW_GAME", 300}, {"sys_no_hw_scaling", 915}, {"language", 950},
        {"not_defined", 0},   {"exp", 578},         {"resist_flammable", 808}, {"u\xd3" "e", std::nullopt},
        {"USE\x80", std::nullopt},
    };
    for (const auto& [key, id] : cases) EXPECT_EQ(uiTexts::idOfKey(key), id) << key;
}

// Sets drop duplicates, so a set as large as the table shows that no key and no id occurs twice.
TEST(UiTextKeys, TheTableHasEveryKeyOnceAndLeavesTheGaps)
{
    EXPECT_EQ(uiTexts::keys().size(), 142u);
    std::set<std::string_view> keys;
    std::set<uint32_t> ids;
    for (const UiTextKey& entry : uiTexts::keys()) {
        keys.insert(entry.key);
        ids.insert(entry.id);
        // Looks up each key of the table through the search itself, which would show an entry the
        // search cannot reach.
        EXPECT_EQ(uiTexts::idOfKey(entry.key), entry.id) << entry.key;
    }
    EXPECT_EQ(keys.size(), 142u);
    EXPECT_EQ(ids.size(), 142u);
    for (const uint32_t gap : {318u, 357u, 358u, 359u, 534u, 549u, 558u, 559u, 903u}) EXPECT_EQ(ids.count(gap), 0u);
}

// Three states are kept apart: no entry, an entry with a null text, and an entry with an empty
// text. The first two give the default; the empty text is returned as it is. A null map behaves
// like an empty one.
TEST(TextMaps, GetAndGetOr)
{
    TextMap map;
    map.put(1, "one");
    map.putSlice(2, TextSlice{});
    map.put(3, "");
    EXPECT_EQ(textMap::getOr(&map, 1, "d"), "one");
    EXPECT_EQ(textMap::getOr(&map, 2, "d"), "d"); // a null text counts as missing
    EXPECT_EQ(textMap::get(&map, 2).data, nullptr);
    EXPECT_EQ(textMap::getOr(&map, 3, "d"), "");
    EXPECT_EQ(textMap::getOr(&map, 4, "d"), "d");
    EXPECT_EQ(textMap::getOr(nullptr, 1, "d"), "d");
    EXPECT_EQ(textMap::get(nullptr, 1).size, 0u);
    const TextMap empty;
    EXPECT_EQ(textMap::getOr(&empty, 1, "d"), "d");
}

// The flag in the object decides. When it is set, the name comes from the texts by number, and
// "Not Defined" stands in if the text, or the whole map, is missing. When it is clear, or there is
// no object, the object name passed in is shown, even though the map has a text for 7.
TEST(TextMaps, HeroDisplayName)
{
    TextMap map;
    map.put(7, "Anna");
    map.putSlice(8, TextSlice{});
    const TextMap empty;
    struct Case {
        const TextMap* texts;
        std::optional<NamedObject> object;
        std::string_view expected;
    };
    const Case cases[] = {
        {&map, NamedObject{true, 7}, "Anna"},
        {&map, NamedObject{true, 8}, "Not Defined"},
        {&map, NamedObject{true, 9}, "Not Defined"},
        {&empty, NamedObject{true, 7}, "Not Defined"},
        {nullptr, NamedObject{true, 7}, "Not Defined"},
        {&map, NamedObject{false, 7}, "anna_obj"},
        {&map, std::nullopt, "anna_obj"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::heroDisplayName(c.texts, "anna_obj", c.object), c.expected);
}

} // namespace
} // namespace qm::core
