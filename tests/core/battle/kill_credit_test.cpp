// Which kills give the kill bonus and a kill record.
#include "core/battle_scene.h"

#include "core/battle/battle_queries.h"
#include "script/traits/traits.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Puts one fighter into a new battle for each table row and compares givesKillCredit() with the
// expected answer. Heroes, fighters that are movable or explodable, and objects with the
// NoKillCredit trait bit give no credit. Side alone does not settle it: a fixed neutral obstacle
// counts, a neutral box does not.
TEST(KillCredit, EveryFighterButHeroesBoxesBarrelsAndMarkedOnes)
{
    const struct {
        std::string_view name;
        BattleSide side;
        uint8_t movable, explodable;
        bool marked, credit;
    } cases[] = {
        {"an enemy", BattleSide::Enemy, 0, 0, false, true},
        {"a hero", BattleSide::Hero, 0, 0, false, false},
        {"a civilian", BattleSide::Civilian, 0, 0, false, true},
        {"a fixed obstacle", BattleSide::Neutral, 0, 0, false, true},
        {"a box", BattleSide::Neutral, 1, 0, false, false},
        {"a barrel", BattleSide::Neutral, 0, 1, false, false},
        {"an enemy that can be pushed", BattleSide::Enemy, 1, 0, false, false},
        {"a marked enemy", BattleSide::Enemy, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        testing::BattleScene scene;
        scene.startBattle();
        Object* object = scene.actor("victim");
        if (c.marked) object->traitMask.set(*traits::bitOf("NoKillCredit"));
        // A reference to the battle's own entry, so the two flags set below reach the fighter
        // stored there.
        BattleFighter& fighter = scene.fighter(*object, c.side, 0, 0);
        fighter.movable = c.movable;
        fighter.explodable = c.explodable;
        EXPECT_EQ(core::givesKillCredit(fighter), c.credit) << c.name;
    }
}

} // namespace
} // namespace qm
