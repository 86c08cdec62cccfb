// The AI components a fighter takes from its Abilities row when it morphs:
// those the row still lists stay as they are, those it no longer lists go,
// the ones it lacks are attached once each with the row's settings, and
// names that are no fighter component are logged and passed over; and the
// spawn event that enlisting raises.
#include "battle/rules/battle_steps.h"
#include "battle/rules/timeline_parts.h"

#include "combat/strike/fighter_rig.h"
#include "core/creation/fighter_setup.h"
#include "rules/rows/row_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::FighterRig;

// Checks how a fighter's AI components follow its Abilities row. The MorphComponents fixture
// publishes a row for the orc, runs selectAiComponents and compares the components marked as set
// up by the AI; publishing a second row and running it again plays the part of a morph. The last
// test uses a project of its own and enlists a fighter through spawnFighter, with the engine's
// rules on and then off.
constexpr std::string_view kMorphProject = R"(
component Brain for fighter { param int wits = 1; }
component Claws for fighter { param int bite = 1; }
component Trinket for item { }
fighter f_orc { hp = 10; }
)";

class MorphComponents : public ::testing::Test {
protected:
    FighterRig rig{kMorphProject};
    battle::TimelineParts parts;
    // Built from parts, which therefore has to be declared before it.
    battle::Steps steps{parts, nullptr};
    std::vector<rows::AbilitiesRow> abilities;
    std::vector<std::vector<rows::AbilityScript>> scripts;
    std::vector<rows::ScriptSetting> settings;

    // The orc's Abilities row lists these components.
    void listForOrc(std::vector<rows::AbilityScript> listed)
    {
        // The row only views its list of scripts, so the list is kept in this member. Earlier
        // lists stay in place too: when the outer vector grows, the inner ones are moved and their
        // elements keep their addresses.
        scripts.push_back(std::move(listed));
        rows::AbilitiesRow row;
        row.fighter.name = "f_orc";
        row.scripts = scripts.back();
        abilities.assign(1, row);
        rows::RulesRecord record;
        // The record takes a raw pointer and a number of rows, not of bytes. The rows live in a
        // member so that the pointer still holds after this function returns.
        record.lists[static_cast<size_t>(rows::StyleSlot::Abilities)] = {
            reinterpret_cast<const std::byte*>(abilities.data()), static_cast<uint32_t>(abilities.size())};
        rig.blocks.rules.publish(record);
    }

    // Names, in attachment order, only the components whose aiSetup is set; others on the fighter
    // are passed over.
    std::vector<std::string> setUpComponents(const Object& fighter) const
    {
        std::vector<std::string> names;
        for (const Object* component : fighter.components)
            if (component->aiSetup != 0) names.emplace_back(component->name);
        return names;
    }
};

TEST_F(MorphComponents, ListedTwiceAttachesOnceWithTheRowsSettings)
{
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {0, 0});
    Object& fighter = rig.objectOf(orc);
    rows::ScriptSetting wits;
    wits.name = "wits";
    wits.kind = rows::ScriptSetting::Int;
    wits.intValue = 7;
    settings.assign(1, wits);
    // Brain comes first with wits 7 and then without settings. One Brain with wits 7 must remain,
    // so the repeat neither adds a second nor puts back the default of 1. Trinket exists but is
    // made for items, and Nope does not exist; each gets its own log line and the call still
    // succeeds.
    listForOrc({{"Brain", settings}, {"Brain", {}}, {"Trinket", {}}, {"Nope", {}}});
    // The call goes through the world's service pointer here, while the next test calls the steps
    // directly.
    rig.world.tickServices.battle = &steps;

    ASSERT_TRUE(rig.world.tickServices.battle->selectAiComponents(rig.world, fighter).ok());
    EXPECT_EQ(setUpComponents(fighter), (std::vector<std::string>{"Brain"}));
    EXPECT_EQ(rig.takeLog(), "  f_orc: Trinket is not for fighter\n  f_orc: no component Nope\n");
    for (const Object* component : fighter.components) {
        if (component->name == "Brain") {
            EXPECT_EQ(testing::BlockWorld::var(*component, "wits"), "7");
        }
    }
}

TEST_F(MorphComponents, AMorphKeepsWhatTheRowStillListsAndDropsTheRest)
{
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {0, 0});
    Object& fighter = rig.objectOf(orc);
    listForOrc({{"Brain", {}}, {"Claws", {}}});
    ASSERT_TRUE(steps.selectAiComponents(rig.world, fighter).ok());
    ASSERT_EQ(setUpComponents(fighter), (std::vector<std::string>{"Brain", "Claws"}));
    // The address is remembered because the name alone could not tell a kept Brain from one
    // removed and attached anew, which would have lost its state.
    const Object* brain = nullptr;
    for (const Object* component : fighter.components)
        if (component->name == "Brain") brain = component;

    // The new form lists the brain only: the claws go, the brain is the same object.
    listForOrc({{"Brain", {}}});
    ASSERT_TRUE(steps.selectAiComponents(rig.world, fighter).ok());
    EXPECT_EQ(setUpComponents(fighter), (std::vector<std::string>{"Brain"}));
    bool same = false;
    for (const Object* component : fighter.components) same = same || component == brain;
    EXPECT_TRUE(same);
    // Dropping the claws is an ordinary result and logs nothing.
    EXPECT_EQ(rig.takeLog(), "");
}

// Enlisting raises Fighter.OnSpawn once on each new fighter under the
// engine's rules only; under the classic rules no AI component is attached
// either.
TEST(SpawnEvent, RaisedOnEachNewFighterUnderTheEngineRulesOnly)
{
    // Counter is attached by the fighter's own definition and is there under both sets of rules.
    // Brain is not, so it can only come from the Abilities row.
    constexpr std::string_view kProject = R"(
component Counter for fighter { var int spawned; fn OnSpawn() { spawned += 1; } }
component Brain for fighter { }
fighter f_orc { hp = 10; attach Counter(); }
)";
    for (const bool engineRules : {true, false}) {
        FighterRig rig{kProject};
        LevelGrid grid;
        grid.width = 8;
        grid.height = 2;
        // One cell for each tile, 8 by 2.
        grid.cells.assign(16, 0);
        grid.xSize = 10.0f;
        grid.ySize = 10.0f;
        rig.world.geometry.grid = grid;
        rig.blocks.rules.setProjectRules(engineRules);
        // Static, because the row views this array instead of holding a copy.
        static constexpr std::array<rows::AbilityScript, 1> kBrain{rows::AbilityScript{"Brain", {}}};
        std::vector<rows::AbilitiesRow> abilities(1);
        abilities[0].fighter.name = "f_orc";
        abilities[0].scripts = kBrain;
        rows::RulesRecord record;
        record.lists[static_cast<size_t>(rows::StyleSlot::Abilities)] = {
            reinterpret_cast<const std::byte*>(abilities.data()), static_cast<uint32_t>(abilities.size())};
        rig.blocks.rules.publish(record);
        Object& orc = *rig.object("fighter f_orc");
        // The orc needs its walking range, footprint and position before it is enlisted. With
        // tiles of 10 units, x 25 and y 5 fall in the middle of a tile, not on an edge between
        // two.
        for (const auto& [name, value] : {std::pair{"walk_range", Value::ofInt(4)},
                                          {"footprint_tiles", Value::ofInt(1)},
                                          {"x", Value::ofFloat(25.0f)},
                                          {"y", Value::ofFloat(5.0f)}})
            ASSERT_TRUE(orc.putVar(rig.world.runtime.worldArena(), name,
                                   VarSlot{value, testing::BattleScene::kindOf(value)}).ok());
        orc.host->actor.placed = 1;

        // The second round finds the orc already enlisted: the list must stay at one fighter and
        // OnSpawn must not run again, or the counter would read 2.
        for (int round = 0; round < 2; ++round) ASSERT_TRUE(world::spawnFighter(rig.battle, rig.world).ok());
        ASSERT_EQ(rig.battle.fighters.size(), 1u) << engineRules;
        // Tells a Counter that is absent from one that was never raised, which reads 0.
        std::string spawned = "missing";
        bool brain = false;
        for (const Object* component : orc.components) {
            if (component->name == "Counter") spawned = testing::BlockWorld::var(*component, "spawned");
            brain = brain || component->name == "Brain";
        }
        EXPECT_EQ(spawned, engineRules ? "1" : "0") << engineRules;
        EXPECT_EQ(brain, engineRules) << engineRules;
    }
}

} // namespace
} // namespace qm
