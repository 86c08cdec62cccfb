// A weapon's class number as its "class" variable gives it, whatever the
// variable holds, and the class row that number finds.
#include "core/battle_scene.h"
#include "rules/lookups/weapon_class.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(WeaponClassVariable, EveryValueKindGivesTheNumber)
{
    struct Case {
        const char* what;
        Value value;
        std::string_view name;
        bool rolls;
    };
    const Case cases[] = {
        {"text with blanks", Value::ofString(" 14 "), "shotgun", true},
        {"a float", Value::ofFloat(4.9f), "flame_thrower", false},
        {"a bool", Value::ofBool(true), "pistol", true},
        {"not a number", Value::ofString("fourteen"), "", false},
    };
    for (const Case& c : cases) {
        testing::BattleScene scene;
        Object* weapon = scene.actor("weapon", {{"class", c.value}});
        rows::WeaponClassRow row;
        rules::weaponClass(scene.world.rules, row, static_cast<uint32_t>(varInt<"class">(*weapon)));
        EXPECT_EQ(row.name, c.name) << c.what;
        EXPECT_EQ(row.rollsToHit, c.rolls) << c.what;
    }
}

} // namespace
} // namespace qm
