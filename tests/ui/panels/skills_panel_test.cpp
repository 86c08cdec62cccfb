// The skills panel lists a hero's skills of a level above 0 whose weapon
// class has an icon, in the order learned.
#include "ui/panels/skills_panel.h"

#include "core/world_harness.h"
#include "rules/rules_harness.h"

#include "core/objects/host.h"
#include "rules/loading/row_store.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

TEST(SkillsPanel, ListedSkills)
{
    qm::testing::WorldHarness harness;
    qm::testing::RowCalls calls(R"(
        SkillIcon(weapon = 20, icon = "sword");
        SkillIcon(weapon = 21, icon = "bow");
        SkillIcon(weapon = 23, icon = "axe");
    )");
    rows::RowStore store(calls.arena);
    for (const CallExpr* call : calls.calls) {
        rows::ReadContext context{calls.arena};
        ASSERT_TRUE(store.addLookupRow(*call, context).ok());
    }
    harness.rules.setProjectRules(true);
    ASSERT_TRUE(harness.rules.publishLookup(store.lookupTables()).ok());
    Object* hero = harness.make("Traveller", HostKind::Actor);
    // 22 has no icon, 23 no level; 21 then 20 as learned.
    for (const WeaponSkill skill : {WeaponSkill{21, 3, 0}, WeaponSkill{22, 2, 0}, WeaponSkill{23, 0, 0},
                                    WeaponSkill{20, 1, 0}})
        ASSERT_TRUE(hero->host->weaponSkills.push(harness.world.runtime.worldArena(), skill).ok());
    const std::vector<SkillRow> rows = skillRows(harness.world, *hero);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].icon, "bow");
    EXPECT_EQ(rows[0].level, 3);
    EXPECT_EQ(rows[1].icon, "sword");
}

} // namespace
} // namespace qm::ui
