// The pointer label of a hero's item: its name, and the healing of medicine
// or the hero's level with a weapon as the second text in its colour.
#include "core/world_harness.h"

#include "core/catalogue/text_map.h"
#include "core/objects/object_vars.h"
#include "ui/items/item_label.h"
#include "ui/state/ui_resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

TEST(ItemLabel, NameAndSecondTextByKind)
{
    const ui::Colour cyan{0, 255, 255};
    const ui::Colour yellow{255, 255, 0};
    const ui::Colour untouched{1, 2, 3};
    const std::string tooLong(40, 'h');
    struct Row {
        std::string_view what;
        HostKind kind;
        int32_t itemKind;
        int32_t hp;
        std::vector<std::pair<uint32_t, std::string_view>> texts;  // none at all: no map
        bool withMap;
        std::vector<WeaponSkill> skills;
        std::optional<std::string_view> name;
        std::string_view second;
        ui::Colour colour;
    };
    const std::vector<Row> rows = {
        {"no texts map: no name, the label alone", HostKind::Item, 20, 25, {}, false, {}, std::nullopt, "old",
         untouched},
        {"medicine with its text", HostKind::Item, 20, 25, {{9, "Medkit"}, {576, "hp"}}, true, {}, "Medkit",
         " +25hp", cyan},
        {"medicine taking health, the default unit", HostKind::Item, 20, -5, {{1, "x"}}, true, {}, "gear",
         " +-5HP", cyan},
        {"a weapon the hero practised", HostKind::Weapon, 0, 0, {{577, "lvl "}}, true, {{4, 1, 0}, {9, 3, 2}},
         "gear", " lvl 3", yellow},
        {"a weapon without an entry counts level 1", HostKind::Weapon, 0, 0, {{1, "x"}}, true, {{4, 2, 0}}, "gear",
         " Lv.1", yellow},
        {"an entry of level 0 gives no second text", HostKind::Weapon, 0, 0, {{1, "x"}}, true, {{9, 0, 5}}, "gear",
         "", untouched},
        {"a plain item", HostKind::Item, 0, 0, {{1, "x"}}, true, {}, "gear", "", untouched},
        {"a second text over 32 bytes stays empty", HostKind::Item, 20, 1, {{576, tooLong}}, true, {}, "gear", "",
         untouched},
    };
    for (const Row& row : rows) {
        testing::WorldHarness harness;
        Object* hero = harness.make("Hero", HostKind::Actor);
        for (const WeaponSkill& skill : row.skills)
            ASSERT_TRUE(hero->host->weaponSkills.push(harness.world.runtime.worldArena(), skill).ok());
        Class* cls = harness.makeClass("gear", {{"classic_id", TypeKind::Int}, {"kind", TypeKind::Int}, {"hp", TypeKind::Int}});
        Object* item = harness.make("gear", row.kind, cls);
        (void)setVarInt<"classic_id">(*item, 9);
        (void)setVarInt<"kind">(*item, row.itemKind);
        (void)setVarInt<"hp">(*item, row.hp);
        core::TextMap texts;
        for (const auto& [id, text] : row.texts) texts.put(id, text);
        ui::UiResources resources;
        const std::string_view old = "old";
        std::copy(old.begin(), old.end(), resources.label.secondText.begin());
        resources.label.secondLength = old.size();
        resources.label.secondColour = untouched;
        const std::optional<std::string_view> name =
            ui::heroStatsLabel(resources, *hero, *item, row.withMap ? &texts : nullptr);
        EXPECT_EQ(name, row.name) << row.what;
        EXPECT_EQ(resources.label.second(), row.second) << row.what;
        EXPECT_EQ(resources.label.secondColour, row.colour) << row.what;
    }
}

} // namespace
} // namespace qm
