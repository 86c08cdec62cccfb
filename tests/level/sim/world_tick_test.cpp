// The world tick's steps on a small World with stand-in battle, texts and
// blasts that record what they are asked.
#include "level/sim/world_tick.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "script/runtime/hook_families.h"
#include "script/values/text_writer.h"
#include "script/traits/traits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

// Who the strike being resolved credits, as the battle state holds it.
struct Credit {
    uint16_t fighter = 0;
    uint8_t present = 0;
    uint8_t extra = 0;
    friend bool operator==(const Credit&, const Credit&) = default;
};

// Copies the three credit fields out of the battle, so that their values during an attack can be
// compared with those left after the tick.
Credit creditOf(const BattleState& battle)
{
    return {battle.creditedAttacker, battle.hasCreditedAttacker, battle.creditedExtra};
}

// Takes the place of the battle's own steps. It counts ticks, records each attack and then hands
// over to onAttack, through which a test can change the strike list or return an error while the
// tick is still walking that list.
class RecordingBattle final : public BattleSteps {
public:
    uint32_t ticks = 0;
    std::vector<uint64_t> firedKeys;  // the order key of each strike, as the attack sees it
    // When this is empty, an attack simply succeeds.
    std::function<Status(BattleState&)> onAttack;
    Credit seen;

    Status tick(BattleState&, World&) override
    {
        ++ticks;
        return success();
    }
    Status attack(BattleState& battle, World&, uint16_t attacker, Object*, const StrikeTarget& target,
                  StrikeRoll* roll, bool secondShot) override
    {
        // A delayed strike arrives without a roll, is no second shot and has a chance of 100. This
        // is checked for every strike fired in these tests.
        EXPECT_EQ(roll, nullptr);
        EXPECT_FALSE(secondShot);
        // Recorded before onAttack runs, so inside the callback a size of 1 means that the first
        // strike is being resolved.
        firedKeys.push_back(attacker);
        seen = creditOf(battle);
        EXPECT_EQ(target.chance, 100);
        return onAttack ? onAttack(battle) : success();
    }
    Status selectAiComponents(World&, Object&) override { return success(); }
};

// A text lives as many steps as its tick count says.
class CountingTexts final : public TextMotion {
public:
    // True means the text is finished. A delay of 2 gives false and then true, and a delay of 0
    // finishes at once without being counted below zero.
    bool step(TextEffect& text) override { return text.delay == 0 || --text.delay == 0; }
};

class RecordingBlasts final : public Blasts {
public:
    std::vector<std::array<float, 3>> spawned;
    void spawnExplosion(World&, float x, float y, float z) override { spawned.push_back({x, y, z}); }
};

class RecordingPanel final : public ExperiencePanel {
public:
    std::vector<std::pair<std::string, int32_t>> opened;
    void open(World&, std::string_view name, int32_t amount, float, float) override
    {
        opened.emplace_back(name, amount);
    }
};

class WorldTickTest : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    RecordingBattle battle;
    CountingTexts texts;
    RecordingBlasts blasts;
    RecordingPanel panel;

    // The world keeps only the addresses of these members, so a test can read the records directly
    // after a tick.
    void SetUp() override { world.tickServices = {&battle, &texts, &blasts, &panel}; }

    // Sets up an active battle with no tile burning. It leaves delayed strikes and fire phases
    // alone, so a test that starts several battles clears the strikes itself.
    void startBattle(uint32_t columns, uint32_t rows)
    {
        world.battle.active = 1;
        world.battle.columns = columns;
        world.battle.rows = rows;
        // The product is formed in size_t, so large grids do not wrap in 32 bits.
        world.battle.fireMap.assign(size_t{columns} * rows, 0);
    }

    // Strikes keyed by the attacker index, so the record shows which fired.
    void addStrike(uint16_t key, int32_t countdown)
    {
        DelayedStrike strike;
        strike.orderKey = key;
        strike.attacker = key;
        strike.countdown = countdown;
        world.battle.delayedStrikes.push_back(strike);
    }

    // The remaining countdowns in list order, which shows both what is left and whether the order
    // was kept.
    std::vector<int32_t> countdowns() const
    {
        std::vector<int32_t> out;
        for (const DelayedStrike& strike : world.battle.delayedStrikes) out.push_back(strike.countdown);
        return out;
    }
};

TEST_F(WorldTickTest, FadeEasesByATenthAndStopsAtTheTarget)
{
    struct Row {
        float level, target;
        int ticks;
        float expected;
    };
    // The step is a tenth of the full range, not of the distance left: nine ticks from 0 give 0.9.
    // A shorter rest is taken in one go, so 0.5 lands on 0.55 instead of passing it, and further
    // ticks stay on the target.
    const Row rows[] = {
        {0.0f, 1.0f, 9, 0.9f}, {0.0f, 1.0f, 10, 1.0f}, {0.0f, 1.0f, 12, 1.0f},
        {1.0f, 0.0f, 10, 0.0f}, {0.5f, 0.55f, 1, 0.55f}, {0.3f, 0.3f, 3, 0.3f},
    };
    for (const Row& row : rows) {
        world.play.screen.fadeLevel = row.level;
        world.play.screen.fadeTarget = row.target;
        for (int i = 0; i < row.ticks; ++i) ASSERT_TRUE(level::tick(world).ok());
        // The tolerance covers the rounding that builds up when 0.1f is added several times.
        EXPECT_NEAR(world.play.screen.fadeLevel, row.expected, 1e-5f) << row.level << " to " << row.target;
    }
}

TEST_F(WorldTickTest, ExperiencePanelHoldsEverythingButTheBattleTexts)
{
    startBattle(4, 4);
    // Cell 5 of a grid four columns wide is row 1, column 1. The phases use rows of kFirePhaseSide
    // instead, hence the index kFirePhaseSide + 1 below.
    world.battle.fireMap[5] = 1;
    world.battle.textEffects.push_back({.delay = 2});
    world.battle.textEffects.push_back({.delay = 1});
    world.battle.delayedSound = {"hit", 2, 1};
    addStrike(1, 1);
    world.flags.experienceWindowOpen = 1;

    ASSERT_TRUE(level::tick(world).ok());
    // The texts still move while the panel is open: the one with delay 1 is gone and the other
    // went from 2 to 1. The battle tick, the sound, the strike and the fire must stand exactly
    // where they were.
    EXPECT_EQ(world.battle.textEffects.size(), 1u);
    EXPECT_EQ(world.battle.textEffects[0].delay, 1);
    EXPECT_EQ(battle.ticks, 0u);
    EXPECT_EQ(world.battle.delayedSound.countdown, 2u);
    EXPECT_EQ(countdowns(), std::vector<int32_t>{1});
    EXPECT_EQ(world.battle.fireFlicker[kFirePhaseSide + 1], 0);

    // With the panel closed the same state moves on at once, so the strike with countdown 1 fires
    // in this very tick.
    world.flags.experienceWindowOpen = 0;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(battle.ticks, 1u);
    EXPECT_TRUE(world.battle.delayedStrikes.empty());
    EXPECT_NE(world.battle.fireFlicker[kFirePhaseSide + 1], 0);
}

TEST_F(WorldTickTest, NoBattleStepWhileASceneRuns)
{
    startBattle(2, 2);
    // A running scriptlet holds back the battle tick although the battle itself is active.
    world.play.scriptlet.active = 1;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(battle.ticks, 0u);
}

TEST_F(WorldTickTest, DelayedBattleSoundCountsDownThenQueues)
{
    startBattle(1, 1);
    // A countdown of 1 takes two ticks: the first brings it to 0 in silence, and the second queues
    // the sound and clears the request.
    world.battle.delayedSound = {"clang", 1, 1};
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_TRUE(world.sound.sounds.empty());
    ASSERT_TRUE(level::tick(world).ok());
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    EXPECT_EQ(world.sound.sounds[0].name, "clang");
    EXPECT_EQ(world.sound.sounds[0].positional, 0);
    EXPECT_EQ(world.battle.delayedSound.pending, 0);
    EXPECT_TRUE(world.battle.delayedSound.name.empty());
}

TEST_F(WorldTickTest, FirePhasesComeFromTheSharedGeneratorAndStayWhileBurning)
{
    startBattle(40, 40);
    std::fill(world.battle.fireMap.begin(), world.battle.fireMap.end(), 1);
    world.battle.fireMap[1] = 0;  // row 0, column 1
    // The tick draws from the global generator. A second generator with the same seed predicts the
    // draws, which works only if both are asked in the same order and equally often.
    crt_rand::global.seed(77);
    crt_rand::Lcg expected;
    expected.seed(77);

    ASSERT_TRUE(level::tick(world).ok());
    for (uint32_t cell = 0; cell < kFirePhaseSide * kFirePhaseSide; ++cell) {
        const uint8_t phase = world.battle.fireFlicker[cell];
        // A tile that does not burn has phase 0 and uses up no draw. The loop therefore goes on
        // before asking the expected generator, otherwise every later cell would be off by one
        // draw.
        if (cell == 1) {
            EXPECT_EQ(phase, 0);
            continue;
        }
        // The remainder lies in 0 to 30 and the added 1 moves it to 1 to 31, which keeps 0 free
        // for tiles without fire.
        EXPECT_EQ(phase, expected.next() % 31 + 1) << cell;
        ASSERT_GE(phase, 1);
        ASSERT_LE(phase, 31);
    }
    const auto kept = world.battle.fireFlicker;
    // An unchanged generator state proves that the second tick drew nothing, which comparing
    // phases alone could not show.
    const uint32_t drawn = crt_rand::global.state;
    world.battle.fireMap[0] = 0;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(crt_rand::global.state, drawn) << "burning tiles keep their phase";
    EXPECT_EQ(world.battle.fireFlicker[0], 0);
    // Starts at cell 2, because cell 0 has just gone out and cell 1 never burned.
    EXPECT_TRUE(std::equal(kept.begin() + 2, kept.end(), world.battle.fireFlicker.begin() + 2));
}

TEST_F(WorldTickTest, FirePhasesOnlyInsideTheGrid)
{
    startBattle(3, 2);
    std::fill(world.battle.fireMap.begin(), world.battle.fireMap.end(), 1);
    ASSERT_TRUE(level::tick(world).ok());
    // Goes over the whole phase square and not just the 3 × 2 grid, so a phase written outside the
    // battle map is noticed too.
    for (uint32_t row = 0; row < kFirePhaseSide; ++row)
        for (uint32_t column = 0; column < kFirePhaseSide; ++column)
            EXPECT_EQ(world.battle.fireFlicker[row * kFirePhaseSide + column] != 0, row < 2 && column < 3);
}

TEST_F(WorldTickTest, DelayedStrikesFireWhenTheirCountdownRunsOut)
{
    struct Strike {
        uint16_t key;
        int32_t countdown;
    };
    struct Row {
        const char* name;
        std::vector<Strike> strikes;
        std::vector<uint64_t> fired;
        std::vector<int32_t> left;
    };
    // The countdown drops first and the strike fires when it is then zero or less. In the list
    // order row 3, 1, 1, 2 become 2, 0, 0, 1, so strikes 2 and 3 fire in that order and 2 and 1
    // are left.
    const Row rows[] = {
        {"one tick", {{1, 1}}, {1}, {}},
        {"zero and below fire at once", {{1, 0}, {2, -4}}, {1, 2}, {}},
        {"list order", {{1, 3}, {2, 1}, {3, 1}, {4, 2}}, {2, 3}, {2, 1}},
        {"none due", {{1, 5}}, {}, {4}},
    };
    for (const Row& row : rows) {
        // The rows share one fixture, so strikes and records of the row before have to go first.
        world.battle.delayedStrikes.clear();
        battle.firedKeys.clear();
        startBattle(1, 1);
        for (const Strike& strike : row.strikes) addStrike(strike.key, strike.countdown);
        ASSERT_TRUE(level::tick(world).ok()) << row.name;
        EXPECT_EQ(battle.firedKeys, row.fired) << row.name;
        EXPECT_EQ(countdowns(), row.left) << row.name;
    }
}

TEST_F(WorldTickTest, StrikesAddedOrRemovedByAnAttackAreWalkedOnce)
{
    startBattle(1, 1);
    addStrike(1, 1);
    addStrike(2, 1);
    addStrike(3, 5);
    addStrike(4, 1);
    battle.onAttack = [&](BattleState& state) {
        // The list is changed during the first attack alone; later attacks pass through.
        if (battle.firedKeys.size() != 1) return success();
        state.delayedStrikes.erase(state.delayedStrikes.begin());  // the second strike goes
        DelayedStrike added;
        // This strike is given no sequence number, and with a countdown of 1 it is counted down
        // and fired in the tick that added it. The next test shows that a newly numbered strike
        // waits instead.
        added.orderKey = added.attacker = 5;
        added.countdown = 1;
        state.delayedStrikes.push_back(added);
        return success();
    };
    ASSERT_TRUE(level::tick(world).ok());
    // Strike 1 had already left the list when its attack ran, so erasing the front removed strike
    // 2. Strikes 4 and 5 still fire, and strike 3 went from 5 to 4, counted down once despite the
    // shifted positions.
    EXPECT_EQ(battle.firedKeys, (std::vector<uint64_t>{1, 4, 5}));
    EXPECT_EQ(countdowns(), std::vector<int32_t>{4});
}

TEST_F(WorldTickTest, EqualKeysDueTogetherFireInOneTickAndAChainedStrikeWaitsItsWholeCountdown)
{
    startBattle(1, 1);
    // Each queued strike takes the next sequence number, which tells strikes with equal order keys
    // apart. The attacker index differs as well, so the record shows which one fired.
    const auto queue = [&](uint32_t key, uint16_t attacker, int32_t countdown) {
        DelayedStrike strike;
        strike.orderKey = key;
        strike.sequence = ++world.battle.delayedSequence;
        strike.attacker = attacker;
        strike.countdown = countdown;
        world.battle.delayedStrikes.push_back(strike);
    };
    queue(7, 1, 1);
    queue(7, 2, 1);
    queue(7, 3, 2);
    battle.onAttack = [&](BattleState&) {
        if (battle.firedKeys.size() == 1) queue(7, 9, 2);  // queued by the first blast, after the others
        return success();
    };
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(battle.firedKeys, (std::vector<uint64_t>{1, 2}));
    // Strike 3 went from 2 to 1, but strike 9, queued during this tick, still has its full 2. It
    // therefore needs two more ticks and fires one tick after strike 3.
    EXPECT_EQ(countdowns(), (std::vector<int32_t>{1, 2}));
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(battle.firedKeys, (std::vector<uint64_t>{1, 2, 3}));
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(battle.firedKeys, (std::vector<uint64_t>{1, 2, 3, 9}));
}

TEST_F(WorldTickTest, FiredStrikeLogsCreditsAndSetsTheCurrentStrike)
{
    startBattle(1, 1);
    world.battle.fighters.resize(2);
    world.battle.fighters[1].side = BattleSide::Enemy;
    std::string log;
    StringWriter writer(log);
    world.battle.battleLog = &writer;
    // The first log line reads 1234, so the counter is raised before the strikes are resolved.
    world.tickCounter = 1233;
    Object* weapon = harness.make("Bomb\x01", HostKind::Weapon);
    struct Row {
        uint16_t credited;
        uint8_t credit;
        int32_t heroGain, enemyGain;
    };
    // Experience needs both a set credit and a fighter who is not on the enemy side. The first row
    // meets both and gains 5; the second credits the enemy and the third has no credit.
    const Row rows[] = {{0, 1, 5, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}};
    for (const Row& row : rows) {
        // Cleared for each row, so that the values below are the gain of one strike and not a sum.
        world.battle.fighters[0].strikeExperience = world.battle.fighters[1].strikeExperience = 0;
        DelayedStrike strike;
        strike.weapon = weapon;
        strike.countdown = 1;
        strike.creditedFighter = row.credited;
        strike.credit = row.credit;
        strike.extra = 7;
        world.battle.delayedStrikes.push_back(strike);
        ASSERT_TRUE(level::tick(world).ok());
        EXPECT_EQ(world.battle.fighters[0].strikeExperience, row.heroGain);
        EXPECT_EQ(world.battle.fighters[1].strikeExperience, row.enemyGain);
        // While the attack runs, the battle holds the strike's credit unchanged, even in the row
        // where the credit flag is 0.
        EXPECT_EQ(battle.seen, (Credit{row.credited, row.credit, 7}));
        // After the tick the credit is back to its default, so a later attack cannot inherit it.
        EXPECT_EQ(creditOf(world.battle), Credit{});
    }
    EXPECT_EQ(log, "  tick 1234: blast Bomb\\x01\n  tick 1235: blast Bomb\\x01\n  tick 1236: blast Bomb\\x01\n");
    // The writer is local to this test while the world belongs to the fixture, so the pointer is
    // dropped before the writer goes out of scope.
    world.battle.battleLog = nullptr;
}

TEST_F(WorldTickTest, AFailedAttackEndsTheTick)
{
    startBattle(1, 1);
    addStrike(1, 1);
    addStrike(2, 1);
    battle.onAttack = [](BattleState&) -> Status { return Error::ScriptFault; };
    // A dialog line that would gain time in a later step of the tick; its clock shows below
    // whether that step was reached.
    world.play.dialog.lineShowing = 1;
    world.play.dialog.text.seconds = 1.0f;
    EXPECT_EQ(level::tick(world).error(), Error::ScriptFault);
    // The second strike was due as well, but the error of the first ends the walk before it.
    EXPECT_EQ(battle.firedKeys, std::vector<uint64_t>{1});
    // The credit is taken back on the error path too.
    EXPECT_EQ(creditOf(world.battle), Credit{});
    EXPECT_EQ(world.play.dialog.text.elapsed, 0.0) << "the later steps do not run";
}

TEST(StrikeLogLine, WritesControlBytesEscaped)
{
    struct Row {
        uint64_t tick;
        std::string_view weapon, line;
    };
    // Line feed and 0x7F become \x and two upper-case hex digits, so a weapon name cannot break
    // the log into extra lines. Bytes from 0x80 up pass unchanged, an empty name leaves the space
    // before the line end, and the last row prints the largest 64-bit tick.
    const Row rows[] = {
        {1234, "Grenade", "  tick 1234: blast Grenade\n"},
        {0, "", "  tick 0: blast \n"},
        {7, "a\nb\x7F", "  tick 7: blast a\\x0Ab\\x7F\n"},
        {18446744073709551615u, "\xC0\xE1", "  tick 18446744073709551615: blast \xC0\xE1\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(level::strikeLogLine(row.tick, row.weapon), row.line);
}

TEST_F(WorldTickTest, GameOverMusicOnceOnTheNinetiethTick)
{
    world.play.screen.gameOver = 1;
    // After 89 ticks nothing may be queued yet; the next tick is the ninetieth.
    for (int i = 0; i < 89; ++i) ASSERT_TRUE(level::tick(world).ok());
    EXPECT_TRUE(world.sound.music.empty());
    ASSERT_TRUE(level::tick(world).ok());
    ASSERT_EQ(world.sound.music.size(), 1u);
    EXPECT_EQ(world.sound.music[0].name, "gameover");
    EXPECT_EQ(world.sound.music[0].playOnce, 1);
    // The tick does not empty the music queue, so a second request would raise its size above 1.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(world.sound.music.size(), 1u);
}

TEST_F(WorldTickTest, BobbingSetsTheDrawHeight)
{
    Object* actor = harness.make("Floater", HostKind::Actor);
    ActorState& state = actor->host->actor;
    state.bobAmplitude = 2.0f;
    // A quarter turn, where the sine is 1, so the height equals the amplitude of 2.
    state.bobPhase = 1.5707964f;
    state.bobStep = 0.5f;
    ASSERT_TRUE(level::tick(world).ok());
    // The height comes from the phase before it advances. With the advanced phase of about 2.07 it
    // would be near 1.76.
    EXPECT_NEAR(state.drawOffset[2], 2.0f, 1e-5f);
    EXPECT_NEAR(state.bobPhase, 2.0707964f, 1e-5f);
}

TEST_F(WorldTickTest, CarriedActorFollowsItsHolder)
{
    // The two classes differ in the type of angle: a float for the holder and an int for the
    // carried actor, which decides how the angle is stored.
    Class* holderClass = harness.makeClass("Holder", {{"x", TypeKind::Float}, {"y", TypeKind::Float},
                                                       {"z", TypeKind::Float}, {"angle", TypeKind::Float}});
    Class* carriedClass = harness.makeClass("Carried", {{"x", TypeKind::Float}, {"y", TypeKind::Float},
                                                         {"z", TypeKind::Float}, {"angle", TypeKind::Int}});
    Object* holder = harness.make("Holder", HostKind::Actor, holderClass);
    Object* carried = harness.make("Carried", HostKind::Actor, carriedClass);
    objectVars::setPosition(*holder, 100.0f, 50.0f, 10.0f);
    holder->host->actor.drawOffset = {1.0f, 2.0f, 3.0f};
    ActorState& state = carried->host->actor;
    state.holder = holder;
    state.carryForward = 2.0f;
    state.carryUp = 5.0f;
    // Stored into the int angle this becomes 1, not 2.
    state.carryAngle = 1.9f;
    ASSERT_TRUE(level::tick(world).ok());

    // The offsets are scaled by 3.6. Forward 2 moves the actor 7.2 along negative y, to 42.8, and
    // up 5 lifts it by 18, to 28.
    const float size = 24.0f * 0.15f;  // no model, no level actor scale
    const objectVars::Position at = objectVars::position(*carried);
    EXPECT_NEAR(at.x, 100.0f, 1e-3f);
    EXPECT_NEAR(at.y, 50.0f - 2.0f * size, 1e-3f);
    EXPECT_NEAR(at.z, 10.0f + 5.0f * size, 1e-3f);
    EXPECT_EQ(objectVars::angle(*carried)->value.classicInt(), 1) << "an int angle is truncated";
    // The holder's draw offset is taken over as well, so both are shifted alike on the picture.
    EXPECT_EQ(state.drawOffset, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
}

TEST_F(WorldTickTest, ExplosionWaitsForItsFlyingProjectile)
{
    Projectile flying;
    flying.id = 7;
    flying.target = {1000.0f, 0.0f, 0.0f};  // at speed 0 it never arrives
    world.effects.projectiles.push_back(flying);
    // The first value is the id of the projectile to wait for. Projectile 7 is still flying, while
    // no projectile has the id 8, so the second explosion goes off at once.
    world.tickEffects.explosions.push_back({7, 10.0f, 20.0f, 5.0f});
    world.tickEffects.explosions.push_back({8, 1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(level::tick(world).ok());
    ASSERT_EQ(blasts.spawned.size(), 1u);
    EXPECT_EQ(blasts.spawned[0], (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    const SoundRequest& sound = world.sound.sounds[0];
    EXPECT_EQ(sound.name, "granat");
    EXPECT_EQ(sound.positional, 1);
    // The sound is placed on the picture, not in the world: x and y are turned by 30 degrees and
    // the height is taken off y. For (1, 2, 3) that gives about -0.134 and -0.544.
    EXPECT_NEAR(sound.x, 1.0f * 0.8660254f - 2.0f * 0.5f, 1e-5f);
    EXPECT_NEAR(sound.y, (2.0f * 0.8660254f + 0.5f - 3.0f) / 1.4121f, 1e-5f);

    // Landing is enough to release the explosion; the projectile's record is still in the list
    // when the tick starts.
    world.effects.projectiles[0].landed = 1;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(blasts.spawned.size(), 2u);
    EXPECT_TRUE(world.tickEffects.explosions.empty());
}

TEST_F(WorldTickTest, DelayedSoundsAndWorldTexts)
{
    // The last value is the countdown. At 0 the sound is queued in the first tick and at 1 in the
    // second, and position and the positional flag are carried over.
    world.sound.delayed.push_back({"now", 3.0f, 4.0f, 1, 0});
    world.sound.delayed.push_back({"later", 0, 0, 0, 1});
    world.tickEffects.texts.push_back({.delay = 2});
    ASSERT_TRUE(level::tick(world).ok());
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    EXPECT_EQ(world.sound.sounds[0].name, "now");
    EXPECT_EQ(world.sound.sounds[0].x, 3.0f);
    EXPECT_EQ(world.sound.sounds[0].positional, 1);
    EXPECT_EQ(world.tickEffects.texts.size(), 1u);
    // The second tick empties both lists: the sound's countdown has run out and the text has used
    // up its delay of 2.
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(world.sound.sounds.size(), 2u);
    EXPECT_TRUE(world.sound.delayed.empty());
    EXPECT_TRUE(world.tickEffects.texts.empty());
}

TEST_F(WorldTickTest, DialogPagesTurnAfterTheirDuration)
{
    DialogState& dialog = world.play.dialog;
    dialog.lineShowing = 1;
    dialog.text.seconds = 0.2f;
    dialog.text.pageCount = 2;
    dialog.text.pageSeconds[0] = 0.1f;
    dialog.text.pageSeconds[1] = 0.05f;
    // The page after each tick. The first page turns on the fourth tick and the shorter second one
    // two ticks later. Page 2 equals the page count, which ends the line.
    const uint32_t expectedPages[] = {0, 0, 0, 1, 1, 2};
    for (const uint32_t page : expectedPages) {
        ASSERT_TRUE(level::tick(world).ok());
        EXPECT_EQ(dialog.text.currentPage, page);
    }
    EXPECT_EQ(dialog.lineShowing, 0);
}

TEST_F(WorldTickTest, ItemClocksRunWhileAnAnimationIsSet)
{
    Object* playing = harness.make("Lamp", HostKind::Item);
    Object* still = harness.make("Key", HostKind::Item);
    Object* actor = harness.make("Man", HostKind::Actor);
    // An item's clock gains 1 per tick as long as an animation name is set, so lamp and key differ
    // in nothing but the name.
    playing->host->actor.animationName = "glow";
    actor->host->actor.animationName = "walk";
    actor->enabled = 0;  // the object update runs an enabled actor's own clock
    ASSERT_TRUE(level::tick(world).ok());
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(playing->host->actor.animationTime, 2.0f);
    EXPECT_EQ(still->host->actor.animationTime, 0.0f);
    EXPECT_EQ(actor->host->actor.animationTime, 0.0f);
}

TEST_F(WorldTickTest, ActorAnswersAreMirroredWithoutHandlers)
{
    Object* actor = harness.make("Man", HostKind::Actor);
    ASSERT_TRUE(level::tick(world).ok());
    // With nothing attached that could answer, both questions count as yes.
    EXPECT_EQ(actor->host->actor.canBePushed, 1);
    EXPECT_EQ(actor->host->actor.canBeSelected, 1);
}

TEST_F(WorldTickTest, AFailingCanPushEndsTheTick)
{
    Object* actor = harness.make("Man", HostKind::Actor);
    const TraitMethod& canPush = traits::hookMethod<"Fighter.CanPush">();
    // Static because the class keeps a pointer to it.
    static Ability breaker{"breaker", {}, 0};
    Class* componentClass = harness.makeClass("breaker");
    componentClass->nativeComponent = &breaker;
    // The trait bit marks the component as answering Fighter.CanPush; without it the event would
    // have no reason to call the component.
    componentClass->traitMask.set(static_cast<uint32_t>(canPush.bit));
    Object* component = *Object::make(world.runtime.worldArena(), "breaker", componentClass);
    ASSERT_TRUE(actor->attach(world.runtime.worldArena(), *component).ok());
    // Takes over the calls to native components and fails with an error that is not a script
    // fault.
    world.runtime.nativeComponentCall = [](Runtime&, Object&, uint8_t, std::string_view,
                                           std::span<const Value>) {
        return CallResult{Value::ofInt(0), false, Error::OutOfMemory};
    };
    // Script faults of a handler are warned about and passed over by the
    // event; what reaches the tick ends it.
    EXPECT_EQ(level::tick(world).error(), Error::OutOfMemory);
    EXPECT_EQ(actor->host->actor.canBeSelected, 0) << "the second answer is not asked";
}

TEST_F(WorldTickTest, ActorListSkipsObjectsWithoutAHost)
{
    Object* first = harness.make("First", HostKind::Actor);
    harness.make("Item", HostKind::Item);
    // Registered with the runtime like the others but without a host, so the list must check for
    // the host before it reads the kind.
    Object* bare = *Object::make(world.runtime.worldArena(), "Bare", harness.makeClass("Bare"));
    ASSERT_TRUE(world.runtime.registerObject(*bare).ok());
    Object* second = harness.make("Second", HostKind::Actor);
    level::refreshActorList(world);
    EXPECT_EQ(world.actors, (std::pmr::vector<Object*>{first, second}));
    // Refreshing again rebuilds the list instead of adding to it, so the size stays at 2.
    level::refreshActorList(world);
    EXPECT_EQ(world.actors.size(), 2u);
}

TEST_F(WorldTickTest, ActingHeroIsReleasedOnceAllHasSettled)
{
    Object* hero = harness.make("Hero", HostKind::Actor);
    world.actingHero = hero;
    // An open container window keeps the hero although the hero itself is idle.
    world.containerWindowOpen = 1;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(world.actingHero, hero);
    world.containerWindowOpen = 0;
    // Now the window is closed and the hero's own waiting is what holds the release back.
    hero->host->actor.waitTicks = 3;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(world.actingHero, hero);
    hero->host->actor.waitTicks = 0;
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(world.actingHero, nullptr);
}

TEST(ActorIdle, EveryPendingThingKeepsAnActorBusy)
{
    struct Row {
        const char* name;
        std::function<void(ActorState&)> set;
        bool idle;
    };
    // A wait counts only at the value 1, and not when the animation is interrupted, asynchronous
    // or paused. A walk is pending while the index is below the length, so 2 of 3 is busy and 3 of
    // 3 is done.
    const Row rows[] = {
        {"fresh", [](ActorState&) {}, true},
        {"waits for its animation", [](ActorState& a) { a.waitForAnimation = 1; }, false},
        {"interrupted animation", [](ActorState& a) { a.waitForAnimation = a.interrupted = 1; }, true},
        {"asynchronous animation", [](ActorState& a) { a.waitForAnimation = a.asynchronous = 1; }, true},
        {"paused animation", [](ActorState& a) { a.waitForAnimation = a.paused = 1; }, true},
        {"other wait value", [](ActorState& a) { a.waitForAnimation = 2; }, true},
        {"walking", [](ActorState& a) { a.pathLength = 3, a.pathIndex = 2; }, false},
        {"walk done", [](ActorState& a) { a.pathLength = a.pathIndex = 3; }, true},
        {"queued action",
         [](ActorState& a) {
             // The queued action lives in this arena and is still looked at after the lambda has
             // returned, so the arena has to outlive the call.
             static std::pmr::monotonic_buffer_resource arena;
             (void)a.actions.push(arena, ActorAction{});
         },
         false},
        {"waiting", [](ActorState& a) { a.waitTicks = 1; }, false},
        {"turning", [](ActorState& a) { a.turning = 1; }, false},
    };
    for (const Row& row : rows) {
        // A fresh state for each row, so that one row's setting cannot make the next one busy.
        ActorState state;
        row.set(state);
        EXPECT_EQ(isIdle(state), row.idle) << row.name;
    }
}

TEST_F(WorldTickTest, ExperienceGainsShowOneMemberAFrame)
{
    // The hero flag is set in the class record before the object is made, which makes the actor
    // count as a member.
    const auto hero = [](ClassRecord& record) { record.heroFlags = 1; };
    Object* first = harness.make("Anna", HostKind::Actor, nullptr, hero);
    Object* second = harness.make("Boris", HostKind::Actor, nullptr, hero);
    first->host->actor.pendingExperience = 40;
    second->host->actor.pendingExperience = 15;
    level::ExperienceDisplay display;
    display.musicPlaying = true;
    display.currentMusic = "theme";

    // The first call serves Anna alone. It opens her panel, raises the flag that holds the battle,
    // remembers the current music and queues the panel's music and slide sound.
    level::showExperienceGains(world, display);
    ASSERT_EQ(panel.opened.size(), 1u);
    EXPECT_EQ(panel.opened[0], (std::pair<std::string, int32_t>{"Anna", 40}));
    EXPECT_EQ(world.flags.experienceWindowOpen, 1);
    EXPECT_EQ(display.savedMusic, "theme");
    ASSERT_EQ(world.sound.music.size(), 1u);
    EXPECT_EQ(world.sound.music[0].name, "upgradeparameters");
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    EXPECT_EQ(world.sound.sounds[0].name, "battle_menuslide_in");

    display.panelShowsAmount = true;
    level::showExperienceGains(world, display);
    EXPECT_EQ(panel.opened.size(), 1u) << "the second member waits while the panel shows";

    // The amount is no longer shown, so Boris gets his turn. The panel's music has ended too,
    // which lets the remembered theme be queued again.
    display.panelShowsAmount = false;
    display.musicPlaying = false;
    level::showExperienceGains(world, display);
    ASSERT_EQ(panel.opened.size(), 2u);
    EXPECT_EQ(panel.opened[1], (std::pair<std::string, int32_t>{"Boris", 15}));
    // Nothing drains the queue here, so index 1 is the request that followed the panel's music. It
    // is not a play-once request, so the theme loops again.
    EXPECT_EQ(world.sound.music[1].name, "theme");
    EXPECT_EQ(world.sound.music[1].playOnce, 0);
    EXPECT_EQ(second->host->actor.pendingExperience, 0);
}

} // namespace
} // namespace qm
