// The bottom bar's hover texts: a button's hint by its row's key, the hand
// item's label, a party member's name, and the quick-list entry under the
// pointer.
#include "core/world_harness.h"

#include "fixtures/kv_writer.h"
#include "rules/lookups/rules_state.h"
#include "ui/hud/button_rules.h"

#include "core/catalogue/text_map.h"
#include "core/catalogue/ui_text_keys.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "ui/hud/hints.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

// Sets only the two fields a hint lookup reads in these tests, the button's code and its text key;
// the rest of the row keeps its defaults, so no case here depends on a rectangle or a shutter.
rows::PanelPlaceRow hintRow(uint8_t button, std::string_view hint)
{
    rows::PanelPlaceRow row;
    row.button = button;
    row.hint = hint;
    return row;
}

// A hero "Hero" selected, with items named after `names` in its backpack
// (classic ids 1, 2, ...) and one in its hand when asked.
struct HintWorld {
    testing::WorldHarness harness;
    Object* hero = nullptr;

    // The hero comes first and is selected by name; the items then name the same "Hero" as owner.
    // Without items in `inHand` the hand stays empty, which the hand button's fallback case needs.
    explicit HintWorld(std::vector<std::string_view> backpack, std::string_view inHand = {})
    {
        hero = harness.make("Hero", HostKind::Actor);
        harness.world.selectedHero = "Hero";
        int32_t id = 1;
        // Ids follow the order of the list from 1, so {"medkit", "bandage", "salve"} become 1, 2
        // and 3. The quick-list test relies on this when it gives a text to id 2 alone.
        for (const std::string_view name : backpack) add(name, inventory::kBackpack, id++);
        // 90 keeps the held item's id apart from the short backpack lists used here.
        if (!inHand.empty()) add(inHand, inventory::kInHand, 90);
    }
    // Makes a class of its own for each item, named like the item, because the variables set below
    // have to be declared on the class first. The owner is a string and must spell the hero's name
    // exactly.
    void add(std::string_view name, int32_t place, int32_t id)
    {
        Class* cls = harness.makeClass(name, {{"owner", TypeKind::Other}, {"place", TypeKind::Int},
                                              {"classic_id", TypeKind::Int}, {"kind", TypeKind::Int},
                                              {"count", TypeKind::Int}});
        Object* item = harness.make(name, HostKind::Item, cls);
        objectVars::owner(*item)->value = Value::ofString("Hero");
        objectVars::setPlace(*item, place);
        (void)setVarInt<"classic_id">(*item, id);
        (void)setVarInt<"kind">(*item, 20);
        // One of each item, so that no entry stands for a stack.
        objectVars::setCount(*item, 1);
    }
};

// Each case changes one condition of the lookup: what is hovered, whether it is enabled, whether a
// row and a text exist, and what the hand holds. Button 5 goes by its row to "hint_defend" and
// from there to "Stand fast"; every break in that chain must give no hint rather than an empty
// one.
TEST(HudHints, ButtonHints)
{
    core::TextMap texts;
    // The key's id is dereferenced unchecked, so both keys put here must be known to the key
    // table.
    texts.put(*core::uiTexts::idOfKey("hint_defend"), "Stand fast");
    texts.put(*core::uiTexts::idOfKey("hint_hand"), "The hand");
    core::TextMap none;
    // Code 6 has a key without an id and code 7 a key whose text is not put in the map above.
    // Codes 9 and 16 have no row at all, for the two cases that hover them.
    const std::vector<rows::PanelPlaceRow> rows{hintRow(5, "hint_defend"), hintRow(2, "hint_hand"),
                                                hintRow(6, "no_such_key"), hintRow(7, "hint_end_turn")};
    const struct {
        const char* what;
        std::optional<uint8_t> hovered;
        bool enabled;
        const core::TextMap* texts;
        std::string_view inHand;
        std::optional<std::string_view> hint;
    } cases[] = {
        {"a panel button's key", 5, true, &texts, {}, "Stand fast"},
        {"disabled", 5, false, &texts, {}, std::nullopt},
        {"nothing hovered", std::nullopt, true, &texts, {}, std::nullopt},
        {"a key that names no text", 6, true, &texts, {}, std::nullopt},
        {"a key the map lacks", 7, true, &texts, {}, std::nullopt},
        {"no row of the code", 9, true, &texts, {}, std::nullopt},
        {"an empty map", 5, true, &none, {}, std::nullopt},
        {"no map", 5, true, nullptr, {}, std::nullopt},
        {"the hand's item label", 2, true, &texts, "flask", "flask"},
        {"an empty hand falls back to the key", 2, true, &texts, {}, "The hand"},
        {"a party button past the party", 16, true, &texts, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that the flask of one case is not still in the hand in the
        // next.
        HintWorld world({}, c.inHand);
        UiResources resources;
        resources.bar.hoveredButton = c.hovered;
        // Starts from a length other than 0; otherwise the check below would pass even if the call
        // never touched the label.
        resources.label.secondLength = 3;
        const std::optional<std::string_view> hint =
            buttonHint(resources, world.harness.world, c.texts, rows, [&](uint8_t) { return c.enabled; });
        EXPECT_EQ(hint, c.hint) << c.what;
        // The case with an item in hand is left out of this check; only its returned hint is
        // compared.
        if (c.inHand.empty()) {
            EXPECT_EQ(resources.label.secondLength, 0u) << c.what << ": the second text is emptied";
        }
    }
}

// Each of the bar's built-in buttons hints with the sample game's own word
// for it: the panel rows' keys name texts its string table holds.
TEST(HudHints, TheSampleGameWordsEveryButtonsHint)
{
    core::TextMap texts;
    for (const auto& [id, text] : fixtures::sampleStringTable()) texts.put(static_cast<uint32_t>(id), text);
    rules::RulesState rules;
    // The span only views the rows, so what it views has to live until the loop ends.
    const std::span<const rows::PanelPlaceRow> rows = buttonRows(rules);
    const std::pair<uint8_t, std::string_view> hints[] = {
        {0, "Rucksack"}, {1, "Hand over"}, {2, "In the fist"}, {3, "Pouch"}, {4, "Shove"},
        {5, "Brace"},    {6, "Round"},     {7, "Pass the turn"}, {8, "Talents"}, {9, "Record"},
    };
    for (const auto& [button, word] : hints) {
        // No items: with an empty hand, button 2 must answer with its key's text, "In the fist",
        // and not with an item's label.
        HintWorld world({});
        UiResources resources;
        resources.bar.hoveredButton = button;
        EXPECT_EQ(buttonHint(resources, world.harness.world, &texts, rows, [](uint8_t) { return true; }), word)
            << int(button);
    }
}

// With the list unscrolled, y 200 lies in row 0, 260 in row 1 and 360 in row 3, by the bands
// checked in hud_numbers_test.cpp. Three items fill rows 0 to 2, so row 3 has nothing to name.
TEST(HudHints, QuickListRowHints)
{
    core::TextMap texts;
    // Only id 2 has a text. The bandage shows it, while the medkit, id 1, falls back to its own
    // name.
    texts.put(2, "Bandage");
    const struct {
        const char* what;
        uint8_t open;
        uint64_t scroll;
        float y;
        std::optional<std::string_view> hint;
    } cases[] = {
        {"row 0", 1, 0, 200.0f, "medkit"},
        {"row 1 by its classic text", 1, 0, 260.0f, "Bandage"},
        {"scrolled", 1, 1, 200.0f, "Bandage"},
        {"past the list", 1, 0, 360.0f, std::nullopt},
        {"closed", 0, 0, 200.0f, std::nullopt},
    };
    for (const auto& c : cases) {
        HintWorld world({"medkit", "bandage", "salve"});
        UiResources resources;
        // Scrolling by 1 moves entry 1 under the pointer that was on entry 0: y 200 then gives
        // "Bandage" instead of "medkit".
        resources.quickList = {c.open, c.scroll};
        EXPECT_EQ(quickListRowHint(resources, world.harness.world, &texts, 120.0f, c.y), c.hint) << c.what;
    }
    HintWorld nobody({"medkit"});
    // The list is open and the pointer is on row 0, but the selected name matches no object, so
    // there is no backpack to read and no hint.
    nobody.harness.world.selectedHero = "Nobody";
    UiResources resources;
    resources.quickList.open = 1;
    EXPECT_EQ(quickListRowHint(resources, nobody.harness.world, &texts, 120.0f, 200.0f), std::nullopt);
}

} // namespace
} // namespace qm::ui::hud
