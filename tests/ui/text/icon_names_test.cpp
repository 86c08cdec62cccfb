// The icon names: an object's own "icon" text, and the skill icon the
// weapon rows give for a classic id, keyed by the world's first weapon of
// that id while the engine's rules are on.
#include "ui/text/icon_names.h"

#include "core/world_harness.h"
#include "rules/rules_harness.h"

#include "core/objects/object_vars.h"
#include "rules/loading/row_store.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Two lookups are run in small worlds built for the purpose. One reads the icon from an object's
// own variable; the other starts from a class id and finds a SkillIcon row, either by the number
// or through the name of a weapon in the world. Both answer an empty string when nothing fits. For
// the second, the rows are read and published and the objects made before the lookup is called.
TEST(IconNames, AnObjectsIconVariable)
{
    testing::WorldHarness harness;
    Class* named = harness.makeClass("named", {{"icon", TypeKind::String}});
    Class* numbered = harness.makeClass("numbered", {{"icon", TypeKind::Int}});
    Object* coin = harness.make("coin", HostKind::Item, named);
    getVar<"icon">(*coin)->value = Value::ofString("coin_icon");
    Object* counted = harness.make("counted", HostKind::Item, numbered);
    getVar<"icon">(*counted)->value = Value::ofInt(7);
    Object* plain = harness.make("plain", HostKind::Item);
    EXPECT_EQ(ui::iconName(*coin), "coin_icon");
    EXPECT_EQ(ui::iconName(*counted), "") << "a number is no icon name";
    EXPECT_EQ(ui::iconName(*plain), "");
}

TEST(IconNames, WeaponRowsOfAClassicId)
{
    // No object has id 20, so that row is found by its number alone. Id 21 has no row of its own
    // and depends on the weapon's name, which counts only under the engine's rules.
    const struct {
        const char* what;
        bool engineRules;
        uint32_t id;
        std::string_view icon;
    } cases[] = {
        {"by the id alone", true, 20, "by_id"},
        {"by the name of the world's first weapon of the id", true, 21, "by_name"},
        {"with the engine's rules off the name counts nothing", false, 21, ""},
        {"no row for the id", true, 22, ""},
    };
    for (const auto& c : cases) {
        testing::WorldHarness harness;
        testing::RowCalls calls(R"(
            SkillIcon(weapon = 20, icon = "by_id");
            SkillIcon(weapon = "blaster", icon = "by_name");
        )");
        // The store and the read contexts work in the arena of the parsed calls, which therefore
        // has to outlive them.
        rows::RowStore store(calls.arena);
        for (const CallExpr* call : calls.calls) {
            rows::ReadContext context{calls.arena};
            ASSERT_TRUE(store.addLookupRow(*call, context).ok()) << c.what;
        }
        harness.rules.setProjectRules(c.engineRules);
        ASSERT_TRUE(harness.rules.publishLookup(store.lookupTables()).ok()) << c.what;
        Class* weapon = harness.makeClass("weapon", {{"classic_id", TypeKind::Int}});
        // An item with the same id is made first and has to be passed over, as it is no weapon.
        // The second weapon, made later, must not win either. Neither name has a row, so picking
        // one of them would give an empty icon instead of "by_name".
        Object* other = harness.make("other", HostKind::Item, weapon);
        getVar<"classic_id">(*other)->value = Value::ofInt(21);
        Object* blaster = harness.make("blaster", HostKind::Weapon, weapon);
        getVar<"classic_id">(*blaster)->value = Value::ofInt(21);
        Object* later = harness.make("later", HostKind::Weapon, weapon);
        getVar<"classic_id">(*later)->value = Value::ofInt(21);
        EXPECT_EQ(ui::weaponRowOfClass(harness.world, c.id), c.icon) << c.what;
    }
}

} // namespace
} // namespace qm
