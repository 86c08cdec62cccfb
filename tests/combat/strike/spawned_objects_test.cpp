// Objects a battle spawns: named by the world's spawn counter, made through
// the archetype hook, set up and placed.
#include "core/battle_scene.h"

#include "combat/strike/spawned_objects.h"
#include "core/classes/world_objects.h"
#include "core/objects/object_vars.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Makes only "ft_time_bomb.ss", an actor with x, y and z.
Result<Object*> bombsOnly(World& world, std::string_view name, std::string_view archetype, const ClassRecord& record)
{
    if (archetype != "ft_time_bomb.ss") return static_cast<Object*>(nullptr);
    QM_TRY_ASSIGN(Class* const cls, world.runtime.makeClass(name, nullptr));
    QM_TRY_ASSIGN(Object* const object, world::createObject(world, name, cls, record));
    for (const std::string_view axis : {"x", "y", "z"})
        (void)object->putVar(world.runtime.worldArena(), axis, VarSlot{Value::ofFloat(0.0f), TypeKind::Float});
    return object;
}

TEST(SpawnedObjects, TakeTheSpawnCounterAndStandWhereAsked)
{
    testing::BattleScene scene;
    scene.world.archetypeResolver = &bombsOnly;
    ClassRecord record;
    record.initForExtension(".ss");
    record.skillValue = 2;  // an engine value the new object starts with
    const Result<Object*> first = battle::spawnObject(scene.world, "TimeBomb", "ft_time_bomb.ss", record, {1, 2, 3});
    const Result<Object*> second = battle::spawnObject(scene.world, "TimeBomb", "ft_time_bomb.ss", record, {4, 5, 6});
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_NE(*first, nullptr);
    ASSERT_NE(*second, nullptr);
    EXPECT_EQ((*first)->name, "TimeBomb1");
    EXPECT_EQ((*second)->name, "TimeBomb2");
    EXPECT_EQ((*first)->host->skillValue, 2);
    EXPECT_EQ((*first)->host->actor.placed, 1);
    const objectVars::Position at = objectVars::position(**second);
    EXPECT_EQ(at.x, 4.0f);
    EXPECT_EQ(at.y, 5.0f);
    EXPECT_EQ(at.z, 6.0f);
    EXPECT_EQ(scene.recorder.lines, (std::vector<std::string>{"TimeBomb1 picks an idle", "TimeBomb2 picks an idle"}));

    // Nothing of that archetype: none, the counter still raised.
    log::Capture capture;
    const Result<Object*> none = battle::spawnObject(scene.world, "Decoy", "ft_distractor.ss", record, {0, 0, 0});
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, nullptr);
    EXPECT_EQ(scene.world.battle.spawnCounter, 3u);
    EXPECT_EQ(capture.text(), "warning: Decoy3: ft_distractor.ss: no such archetype\n");

    // The name field holds 32 bytes: 30 and "4" fit, 31 and "10" do not.
    const std::string base(30, 'b');
    const Result<Object*> fits = battle::spawnObject(scene.world, base, "ft_time_bomb.ss", record, {0, 0, 0});
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ((*fits)->name, base + "4");
    scene.world.battle.spawnCounter = 9;
    const Result<Object*> tooLong = battle::spawnObject(scene.world, base + "b", "ft_time_bomb.ss", record, {0, 0, 0});
    EXPECT_EQ(tooLong.error(), Error::NoSpaceLeft);
}

} // namespace
} // namespace qm
