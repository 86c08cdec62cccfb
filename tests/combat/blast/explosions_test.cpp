// Explosions: a barrel blows up once, counts as a kill, shows its explosion
// when its object or its blast weapon says so, and queues its blast credited
// to its last attacker; blasts queue by order key, equal keys in order; a
// chain of barrels goes off one blast every 15 ticks.
#include "combat/blast/blast_scene.h"

#include "combat/blast/explosions.h"
#include "core/objects/host.h"
#include "script/runtime/hook_families.h"
#include "level/sim/world_tick.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlastScene;

// Exploding the barrel twice and checking once means each count below also proves that the second
// call changed nothing. The hero joins first and gets index 0, which is why a credit needs its own
// flag: 0 is a real fighter.
TEST(Explosions, ABarrelBlowsUpOnceCountsAKillAndQueuesItsBlastForItsLastAttacker)
{
    BlastScene blast;
    Object* level = blast.scene.actor("B1", {{"enemies_killed", Value::ofFloat(2.0f)}});
    blast.world.currentLevel = level;
    Object* weapon = blast.weapon("barrel_blast", battle::kExplodingBlastId);
    blast.hero("hero", 0, 0);
    // The barrel names its weapon in capitals, yet the queued strike must point at the weapon made
    // above, so the lookup ignores case.
    const uint16_t barrel = blast.barrel("barrel", 2, 1, "BARREL_BLAST");
    BattleFighter& fighter = blast.battle.fighters[barrel];
    fighter.footprint = 2;
    // With 8 tiles to a row, tile (2,1) is cell 1*8+2 = 10. A footprint of 2 adds 11 beside it and
    // 18 and 19 in the next row. The explosion must give back the whole square.
    for (const size_t cell : {size_t{11}, size_t{18}, size_t{19}}) blast.battle.occupancy[cell] = barrel;
    fighter.lastAttacker = 0;
    fighter.hasLastAttacker = 1;

    for (int round = 0; round < 2; ++round) ASSERT_TRUE(battle::explode(blast.battle, blast.world, barrel).ok());

    EXPECT_EQ(fighter.removed, 1);
    for (const size_t cell : {size_t{10}, size_t{11}, size_t{18}, size_t{19}})
        EXPECT_EQ(blast.battle.occupancy[cell], kNoFighter) << cell;
    EXPECT_EQ(blast.battle.occupancy[0], 0) << "the hero stays";
    EXPECT_EQ(fighter.object->host->deleted & 1, 1);
    EXPECT_EQ(fighter.object->enabled, 0);
    const VarSlot* kills = getVar<"enemies_killed">(*level);
    ASSERT_NE(kills, nullptr);
    EXPECT_EQ(kills->value.tag, ValueTag::Float) << "the kind is kept";
    EXPECT_EQ(varInt<"enemies_killed">(*level), 3) << "once, though a neutral blew up";
    EXPECT_EQ(blast.log, "  barrel explodes (explosion)\n");
    ASSERT_EQ(blast.blasts.points.size(), 1u);
    // The point is the middle of the barrel's own tile, (2+0.5, 1+0.5), not the middle of its 2x2
    // footprint, which would be (3,2).
    EXPECT_FLOAT_EQ(blast.blasts.points[0][0], 2.5f);
    EXPECT_FLOAT_EQ(blast.blasts.points[0][1], 1.5f);
    ASSERT_EQ(blast.world.sound.sounds.size(), 1u);
    EXPECT_EQ(blast.world.sound.sounds[0].name, "granat");
    EXPECT_EQ(blast.world.sound.sounds[0].positional, 1);

    ASSERT_EQ(blast.battle.delayedStrikes.size(), 1u);
    const DelayedStrike& queued = blast.battle.delayedStrikes[0];
    EXPECT_EQ(queued.weapon, weapon);
    // The key is the weapon's place in the object list, so blasts of different weapons are ordered
    // by that list.
    EXPECT_EQ(queued.orderKey, battle::objectListPosition(blast.world, weapon));
    EXPECT_NE(queued.orderKey, 0u);
    EXPECT_EQ(queued.target, (std::array<int32_t, 2>{2, 1}));
    EXPECT_EQ(queued.countdown, battle::kBlastDelayTicks);
    EXPECT_EQ(queued.attacker, barrel);
    EXPECT_EQ(queued.creditedFighter, 0);
    EXPECT_EQ(queued.credit, 1);
}

TEST(Explosions, WhetherTheExplosionShowsAndTheBlastFollows)
{
    struct Row {
        const char* name;
        bool engineRules;
        // An empty optional leaves the variable unset. With the engine's rules that differs from
        // 0: unset lets the weapon decide, 0 turns the explosion off.
        std::optional<int32_t> ownExplodable;
        std::optional<int32_t> weaponExplodable;
        int32_t weaponId;
        bool weaponNamed;
        const char* logLine;
        size_t strikes;
    };
    // Without the engine's rules the blast weapon's id decides: 1002 shows the explosion, 7 does
    // not, and the barrel's own flag is not read. With them the barrel's flag comes first, so 0 on
    // the barrel beats 1 on the weapon; the weapon's flag counts when the barrel has none, and the
    // id no longer matters. The strike depends on finding the weapon, not on whether the explosion
    // shows.
    const Row rows[] = {
        {"classic id 1002", false, std::nullopt, std::nullopt, 1002, true, "  b explodes (explosion)\n", 1},
        {"another classic id", false, std::nullopt, std::nullopt, 7, true, "  b explodes\n", 1},
        {"own flag read only with the engine's rules", false, 0, std::nullopt, 1002, true,
         "  b explodes (explosion)\n", 1},
        {"own flag off", true, 0, 1, 1002, true, "  b explodes\n", 1},
        {"own flag on", true, 1, std::nullopt, 7, true, "  b explodes (explosion)\n", 1},
        {"weapon's flag", true, std::nullopt, 1, 7, true, "  b explodes (explosion)\n", 1},
        {"engine rules ignore the classic id", true, std::nullopt, std::nullopt, 1002, true, "  b explodes\n", 1},
        {"no blast weapon: no strike", false, std::nullopt, std::nullopt, 1002, false, "  b explodes\n", 0},
    };
    for (const Row& row : rows) {
        BlastScene blast;
        blast.scene.harness.rules.setProjectRules(row.engineRules);
        Object* weapon = blast.weapon("boom", row.weaponId);
        if (row.weaponExplodable) blast.scene.setVar(*weapon, "explodable", Value::ofInt(*row.weaponExplodable));
        const uint16_t barrel = blast.barrel("b", 1, 1, row.weaponNamed ? "boom" : "nothing_named_so");
        if (row.ownExplodable)
            blast.scene.setVar(*blast.battle.fighters[barrel].object, "explodable", Value::ofInt(*row.ownExplodable));
        ASSERT_TRUE(battle::explode(blast.battle, blast.world, barrel).ok()) << row.name;
        EXPECT_EQ(blast.log, row.logLine) << row.name;
        EXPECT_EQ(blast.blasts.points.size(), std::string_view(row.logLine).ends_with("(explosion)\n") ? 1u : 0u)
            << row.name;
        EXPECT_EQ(blast.battle.delayedStrikes.size(), row.strikes) << row.name;
    }
}

TEST(Explosions, DelayedStrikesQueueByOrderKeyAndEqualKeysInTheirOrder)
{
    BlastScene blast;
    // The position of each key is stored as the attacker, so the final order can be read back: key
    // 0 (4), the two 3s (1, 3), the two 5s (0, 2), then 9 (5).
    const uint32_t keys[] = {5, 3, 5, 3, 0, 9};
    for (uint16_t i = 0; i < std::size(keys); ++i) {
        DelayedStrike strike;
        strike.orderKey = keys[i];
        strike.attacker = i;
        ASSERT_TRUE(battle::queueDelayedStrike(blast.battle, strike).ok());
    }
    std::vector<uint16_t> order;
    uint64_t lastSequence = 0;
    for (const DelayedStrike& strike : blast.battle.delayedStrikes) {
        order.push_back(strike.attacker);
        if (strike.orderKey == 3 || strike.orderKey == 5) {
            // Attackers 1 and 0 are the first queued of the keys 3 and 5. Each sets the sequence
            // that its later twin, 3 or 2, must exceed.
            if (strike.attacker == 1 || strike.attacker == 0) lastSequence = strike.sequence;
            else EXPECT_GT(strike.sequence, lastSequence);
        }
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{4, 1, 3, 0, 2, 5}));
}

// The strike of a blast as the attack would deal it: every explodable
// fighter on the tile or next to it is hit by the credited attacker and
// blows up.
class ChainBattle final : public BattleSteps {
public:
    struct Fired {
        uint64_t tick;
        uint16_t credited;
        uint8_t hasCredit;
    };
    std::vector<Fired> fired;

    Status tick(BattleState&, World&) override { return success(); }
    // The credit is read from the battle state, so the caller has to set it before this call. Each
    // barrel hit receives that credit before it explodes, because explode passes the last attacker
    // on to the blast it queues. That blast comes back here on a later tick, so the chain does not
    // recurse.
    Status attack(BattleState& battle, World& world, uint16_t, Object*, const StrikeTarget& target, StrikeRoll*,
                  bool) override
    {
        fired.push_back({world.tickCounter, battle.creditedAttacker, battle.hasCreditedAttacker});
        for (uint16_t index = 0; index < battle.fighters.size(); ++index) {
            BattleFighter& fighter = battle.fighters[index];
            // A barrel that blew up is marked removed, so the one at the centre of the blast is
            // not hit by its own strike.
            if (fighter.removed || !fighter.explodable) continue;
            if (std::abs(fighter.tile[0] - target.tile[0]) > 1 || std::abs(fighter.tile[1] - target.tile[1]) > 1)
                continue;
            fighter.lastAttacker = static_cast<int16_t>(battle.creditedAttacker);
            fighter.hasLastAttacker = battle.hasCreditedAttacker;
            QM_TRY(battle::explode(battle, world, index));
        }
        return success();
    }
    Status selectAiComponents(World&, Object&) override { return success(); }
};

TEST(Explosions, AChainOfBarrelsFiresOneBlastEvery15TicksCreditedToTheFirstAttacker)
{
    BlastScene blast;
    ChainBattle chain;
    blast.world.tickServices.battle = &chain;
    blast.weapon("barrel_blast", battle::kExplodingBlastId);
    // Joins first so that the hero gets index 1 and a credit that fell back to 0 would show.
    blast.hero("enemy", 0, 3);
    const uint16_t hero = blast.hero("hero", 0, 0);
    // The barrels get indices 2, 3 and 4, and a blast reaches one tile: column 2 sets off column
    // 3, which sets off column 4. The fighters at column 0 are out of reach.
    for (int32_t column = 2; column <= 4; ++column) blast.barrel("barrel", column, 1, "barrel_blast");
    BattleFighter& first = blast.battle.fighters[2];
    first.lastAttacker = static_cast<int16_t>(hero);
    first.hasLastAttacker = 1;
    ASSERT_TRUE(battle::explode(blast.battle, blast.world, 2).ok());
    const uint64_t struck = blast.world.tickCounter;
    // Three blasts 15 ticks apart are over within 45 ticks; running 80 leaves room for an unwanted
    // fourth to show.
    for (int tick = 0; tick < 80; ++tick) ASSERT_TRUE(level::tick(blast.world).ok());
    ASSERT_EQ(chain.fired.size(), 3u);
    for (size_t i = 0; i < chain.fired.size(); ++i) {
        EXPECT_EQ(chain.fired[i].credited, hero) << i;
        EXPECT_EQ(chain.fired[i].hasCredit, 1) << i;
        if (i > 0) {
            EXPECT_EQ(chain.fired[i].tick - chain.fired[i - 1].tick, 15u) << i;
        }
    }
    // The first explosion is set off outside a tick, so its wait is given just an upper bound.
    EXPECT_LE(chain.fired[0].tick - struck, 15u);
    EXPECT_EQ(blast.log, "  barrel explodes (explosion)\n  tick " + std::to_string(chain.fired[0].tick) +
                             ": blast barrel_blast\n  barrel explodes (explosion)\n  tick " +
                             std::to_string(chain.fired[1].tick) +
                             ": blast barrel_blast\n  barrel explodes (explosion)\n  tick " +
                             std::to_string(chain.fired[2].tick) + ": blast barrel_blast\n");
    EXPECT_EQ(blast.battle.fighters[0].strikeExperience, 0) << "an enemy is not a hero";
    EXPECT_EQ(blast.battle.fighters[hero].strikeExperience, 15) << "each credited blast gives a hero 5";
}

} // namespace
} // namespace qm
