// The per-tick ageing of the World's effect lists: each list's countdowns,
// moves and removals, the emitters and projectiles that follow their owner's
// model points, the references to gone objects, the screen shake, counts
// beyond the fixed capacities, and every draw of the shared generator in one
// update over all lists.
#include "level/sim/effect_updates.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"
#include "level/model_fakes.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace qm {
namespace {

using level::effects::updateEffects;

// Tolerance for values that pass through trigonometry, an angle wrap or many added steps. Where
// the arithmetic is short, the tests use EXPECT_FLOAT_EQ, which allows 4 ULPs, or exact equality.
constexpr float kNear = 1e-4f;

// Fields that are not arguments keep SpriteEffect's defaults. The tests build two kinds with it: a
// nonzero frame count for a sprite that plays its frames, and a count of 0 with a pulse for one
// that brightens and fades.
SpriteEffect plainSprite(float speed, uint32_t frameCount, int32_t startDelay = 0, float pulse = 0.0f)
{
    SpriteEffect sprite;
    sprite.speed = speed;
    sprite.frameCount = frameCount;
    sprite.startDelay = startDelay;
    sprite.pulse = pulse;
    return sprite;
}

// The two numbers run one after the other: the start countdown first, then the life. A null object
// is accepted and stands for an attachment that hangs on nothing.
Attachment heldAttachment(Object* object, uint32_t startCountdown, uint32_t life)
{
    Attachment attachment;
    attachment.object = object;
    attachment.startCountdown = startCountdown;
    attachment.life = life;
    return attachment;
}

// GoogleTest builds a new fixture for each test, so the lists start out fresh. Members are
// initialised in declaration order: the harness must stay above the two references, which bind to
// the world inside it.
class EffectUpdatesTest : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;
    EffectLists& lists = world.effects;

    // The generator is one global shared by the whole process. Without the seed, a test's draws
    // would depend on which tests ran before it.
    void SetUp() override { crt_rand::global.seed(1); }

    // One call of updateEffects is one tick, so the counts passed here read directly as ticks in
    // the expectations.
    void update(int times = 1)
    {
        for (int i = 0; i < times; ++i) updateEffects(world);
    }

    // Makes an actor at (100, 50, 10) turned by a quarter circle. Its class has to declare these
    // five variables, because the lines below write through the accessors' results without a null
    // check. The mesh name is the key under which a test must register its model.
    Object* actor(std::string_view name)
    {
        Class* cls = harness.makeClass(std::string(name) + "_class", {{"x", TypeKind::Float},
                                                                      {"y", TypeKind::Float},
                                                                      {"z", TypeKind::Float},
                                                                      {"angle", TypeKind::Float},
                                                                      {"mesh", TypeKind::String}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        objectVars::setPosition(*object, 100.0f, 50.0f, 10.0f);
        objectVars::mesh(*object)->value = Value::ofString("strider");
        objectVars::angle(*object)->value = Value::ofFloat(std::numbers::pi_v<float> / 2.0f);
        return object;
    }
};

// The life is lowered first and the flash goes in the same update in which it reaches 0: 3 becomes
// 2, then 1, and the third update removes it.
TEST_F(EffectUpdatesTest, AFlashOfLifeThreeIsSeenInTwoUpdatesAndGoneInTheThird)
{
    effectLists::addFlash(lists.flashes, {{1.0f, 2.0f, 3.0f}, 1.0f, 0.5f, 0.25f, 80.0f, 3}, false);
    update();
    ASSERT_EQ(lists.flashes.size(), 1u);
    EXPECT_EQ(lists.flashes[0].life, 2u);
    update();
    ASSERT_EQ(lists.flashes.size(), 1u);
    EXPECT_EQ(lists.flashes[0].life, 1u);
    update();
    EXPECT_TRUE(lists.flashes.empty());
}

TEST_F(EffectUpdatesTest, FlashesAreCappedBySixteenOrSixtyFourUnderTheEngineRules)
{
    struct Case {
        bool engineRules;
        size_t kept;
    };
    // 70 flashes exceed both caps. The life doubles as a serial number, so a last entry of 15 or
    // 63 shows which flashes were kept, not just how many.
    for (const Case c : {Case{false, 16}, Case{true, 64}}) {
        lists.flashes.clear();
        for (uint32_t i = 0; i < 70; ++i) effectLists::addFlash(lists.flashes, {{}, 0, 0, 0, 1.0f, i}, c.engineRules);
        ASSERT_EQ(lists.flashes.size(), c.kept);
        EXPECT_EQ(lists.flashes.back().life, c.kept - 1);  // the first ones stay, the rest are dropped
    }
}

TEST_F(EffectUpdatesTest, CloudsStopAtTheirRulesCapacity)
{
    struct Case {
        bool engineRules;
        uint32_t limit;
        uint32_t written;  // a producer's count, beyond the array for the last row
        uint32_t points;
    };
    // A cloud gains one point a tick up to the smaller of its own limit and the cap of the rules:
    // a limit of 500 ends at 100 or at 400, a limit of 30 at 30. A count that already stands at
    // 1000 is neither raised nor cut back.
    const Case cases[] = {{false, 500, 0, 100}, {true, 500, 0, 400}, {true, 30, 0, 30}, {true, 5000, 1000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        world.rules.setProjectRules(c.engineRules);
        lists.clouds.clear();
        CloudPuff cloud;
        cloud.life = 1000;
        cloud.pointLimit = c.limit;
        cloud.pointCount = c.written;
        cloud.rangeX = 50;
        lists.clouds.push_back(cloud);
        // 600 ticks are more than the highest cap of 400 and fewer than the life of 1000, so the
        // cloud has stopped growing but is still in the list, with 1000 - 600 = 400 ticks left.
        update(600);
        ASSERT_EQ(lists.clouds.size(), 1u);
        EXPECT_EQ(lists.clouds[0].pointCount, c.points);
        EXPECT_EQ(lists.clouds[0].life, 400u);
    }
}

TEST_F(EffectUpdatesTest, ACloudWaitsOutItsDelayAndEndsWithItsLife)
{
    CloudPuff cloud;
    cloud.delay = 2;
    cloud.life = 3;
    cloud.pointLimit = 10;
    cloud.base = {5.0f, 6.0f, 7.0f};
    lists.clouds.push_back(cloud);
    // The delay is used up before the life starts to count. If both ran together, a life of 3
    // would be over on the third update, and the cloud has to survive the fourth.
    update(2);
    EXPECT_EQ(lists.clouds[0].pointCount, 0u);
    update(2);
    ASSERT_EQ(lists.clouds.size(), 1u);
    EXPECT_EQ(lists.clouds[0].pointCount, 2u);
    EXPECT_FLOAT_EQ(lists.clouds[0].points[1].z, 7.0f);  // ranges of 0 give the base point, drawing nothing
    // The fifth update is the third one after the delay. It takes the life from 1 to 0 and removes
    // the cloud.
    update();
    EXPECT_TRUE(lists.clouds.empty());
}

TEST_F(EffectUpdatesTest, AMorphGlowLightsASparkEveryFourthTickUntilAllTen)
{
    MorphGlow glow;
    // Long enough that the glow cannot end within the 45 ticks of the loop.
    glow.countdown = 100;
    glow.pulseStep = -0.3f;
    lists.morphs.push_back(glow);
    const auto active = [&] {
        return std::ranges::count_if(lists.morphs[0].sparks, [](const MorphSpark& s) { return s.active != 0; });
    };
    for (int tick = 1; tick <= 45; ++tick) {
        update();
        // Sparks light on ticks 1, 5, 9 and so on. The integer division gives (4 + 3) / 4 = 1 on
        // tick 4 and (5 + 3) / 4 = 2 on tick 5; the tenth lights on tick 37, and from there the
        // minimum holds the expectation at 10.
        EXPECT_EQ(active(), std::min((tick + 3) / 4, 10)) << tick;
    }
    // The pulse bounces between "morf_gr" and 1; the intensity stops at 255.
    EXPECT_GE(lists.morphs[0].pulse, 0.6f);
    EXPECT_LE(lists.morphs[0].pulse, 1.0f);
    // The default step is 14 a tick, so 45 ticks would add up to 630. The limit is met on tick 19,
    // where 18 * 14 = 252 would go on to 266.
    EXPECT_EQ(lists.morphs[0].intensity, 255u);
    EXPECT_FLOAT_EQ(lists.morphs[0].time, 45.0f);
}

// The countdown is tested before it is lowered. The first update uses up the delay, the second
// takes the countdown from 1 to 0 and keeps the glow, and the third finds it below one and removes
// it.
TEST_F(EffectUpdatesTest, AMorphGlowEndsOnceItsCountdownWasBelowOne)
{
    MorphGlow glow;
    glow.delay = 1;
    glow.countdown = 1;
    MorphSpark& spark = glow.sparks[0];
    spark.angle = 6.0f;
    spark.angularSpeed = 0.5f;
    spark.radialSpeed = 1.0f;
    glow.radialAcceleration = 0.5f;
    lists.morphs.push_back(glow);
    update(2);
    ASSERT_EQ(lists.morphs.size(), 1u);
    // The spark turns during the delay tick too: two steps of 0.5 take the angle from 6 to 7,
    // which wraps by one full turn to about 0.717.
    EXPECT_NEAR(lists.morphs[0].sparks[0].angle, 6.0f + 1.0f - 6.2831855f, kNear);
    // The radius grows by the old radial speed before the acceleration is added: 1.0, then 1.5,
    // together 2.5. The other order would give 1.5 + 2.0 = 3.5.
    EXPECT_FLOAT_EQ(lists.morphs[0].sparks[0].radius, 2.5f);
    // One step of 14 after two updates: unlike the spark's motion, the intensity waits until the
    // delay is over.
    EXPECT_EQ(lists.morphs[0].intensity, 14u);
    update();
    EXPECT_TRUE(lists.morphs.empty());
}

TEST_F(EffectUpdatesTest, ABallisticFlightOfOneSecondEndsOnItsThirtiethTick)
{
    Projectile projectile;
    projectile.arc = true;
    projectile.t = 1.0f;
    projectile.start = {10.0f, 20.0f, 5.0f};
    projectile.dir = {0.6f, 0.8f, 0.0f};
    projectile.vh = 100.0f;
    projectile.vz = 400.0f;
    projectile.k = 2.0f;
    lists.projectiles.push_back(projectile);
    // A tick is a thirtieth of a second, so after 29 of them the flight time is still below the
    // duration t of 1.
    update(29);
    ASSERT_EQ(lists.projectiles.size(), 1u);
    EXPECT_FALSE(lists.projectiles[0].done);
    update();
    ASSERT_EQ(lists.projectiles.size(), 1u);
    const Projectile& landed = lists.projectiles[0];
    // Landing marks the record as done but leaves it in the list for the rest of the tick, so the
    // end position can still be read. The next update removes it.
    EXPECT_TRUE(landed.done);
    // The flight time is a running sum of float steps, and thirty of them come to slightly more
    // than 1. Computing it as ticks / 30 would give a different last bit.
    EXPECT_FLOAT_EQ(landed.flight, 1.0000004f);
    EXPECT_FLOAT_EQ(landed.pos.x, 10.0f + 2.0f * 100.0f * 0.6f);
    EXPECT_FLOAT_EQ(landed.pos.y, 20.0f + 2.0f * 100.0f * 0.8f);
    // Height is the rise minus the fall, both scaled by k: (400 - 350) * 2 = 100 above the start
    // height of 5. The horizontal part is scaled by the same k, giving x = 130 and y = 180.
    EXPECT_FLOAT_EQ(landed.pos.z, 5.0f + (400.0f - 0.5f * 700.0f) * 2.0f);
    update();
    EXPECT_TRUE(lists.projectiles.empty());
}

TEST_F(EffectUpdatesTest, AStraightFlightLandsOrEndsAtItsTarget)
{
    struct Case {
        uint8_t lands;
        size_t afterward;
    };
    // Both cases share one fixture, so projectiles and flashes are cleared first; a light left by
    // the first case would upset the count of flashes in the second.
    for (const Case c : {Case{1, 1}, Case{0, 0}}) {
        lists.projectiles.clear();
        lists.flashes.clear();
        Projectile projectile;
        projectile.dir = {1.0f, 0.0f, 0.0f};
        projectile.target = {25.0f, 0.0f, 0.0f};
        projectile.speed = 4.0f;
        projectile.maxSpeed = 6.0f;
        projectile.accel = 1.0f;
        projectile.accelDelay = 1;
        projectile.lying = c.lands != 0;
        projectile.lightRange = 30.0f;
        projectile.lightRgb = {1.0f, 0.5f, 0.25f};
        lists.projectiles.push_back(projectile);
        // Steps of 4 (age 0 is before the delay), then 4, 5, 6: at 19; then 25 reaches the target.
        update(4);
        ASSERT_EQ(lists.projectiles.size(), 1u);
        EXPECT_FLOAT_EQ(lists.projectiles[0].pos.x, 19.0f);
        // The speed has stopped at maxSpeed. The next step of 6 therefore goes from 19 exactly to
        // the target at 25.
        EXPECT_FLOAT_EQ(lists.projectiles[0].speed, 6.0f);
        update();
        EXPECT_FLOAT_EQ(lists.projectiles[0].pos.x, 25.0f);
        // Reaching the target sets one of two flags: a lying projectile becomes landed and stays
        // in the list, another becomes done and is removed by the following update.
        EXPECT_EQ(lists.projectiles[0].landed, c.lands);
        EXPECT_EQ(lists.projectiles[0].done, c.lands == 0);
        // Its light of life 1 stands where it moved to this tick.
        ASSERT_EQ(lists.flashes.size(), 1u);
        EXPECT_FLOAT_EQ(lists.flashes[0].position.x, 25.0f);
        EXPECT_EQ(lists.flashes[0].life, 1u);
        update();
        EXPECT_EQ(lists.projectiles.size(), c.afterward);
    }
}

TEST_F(EffectUpdatesTest, ATumblingProjectileAimsAtItsTargetWhenItsLaunchCountdownEnds)
{
    Projectile projectile;
    projectile.charge = true;
    // Two held ticks. The direction is worked out when this countdown runs out, so the test can
    // leave dir unset.
    projectile.hold = 2;
    projectile.pos = {0.0f, 0.0f, 0.0f};
    projectile.target = {0.0f, 30.0f, 40.0f};
    projectile.tumbleStep = {0.15f, 0.25f};
    projectile.lightRgb = {0.0f, 0.0f, 0.0f};
    projectile.speed = 1.0f;
    lists.projectiles.push_back(projectile);
    update(2);
    const Projectile& p = lists.projectiles[0];
    // The way to the target is (0, 30, 40) with a length of 50, so the unit direction is (0, 0.6,
    // 0.8).
    EXPECT_FLOAT_EQ(p.dir.y, 0.6f);
    EXPECT_FLOAT_EQ(p.dir.z, 0.8f);
    // 0.15, then 0.3 clamped to 0.2: the second frame counter turns; 0.25
    // clamped at once, then back by 0.25.
    EXPECT_FLOAT_EQ(p.tumble[0], 0.2f);
    EXPECT_EQ(p.tumbleFrames[1], 1u);
    EXPECT_EQ(p.tumbleFrames[0], 0u);
    EXPECT_FLOAT_EQ(p.tumble[1], -0.05f);
    // While a charging projectile is held, its light brightens by a thirtieth a tick, here from
    // black over two ticks.
    EXPECT_NEAR(p.lightRgb.z, 2 * 0.033333335f, kNear);
}

TEST_F(EffectUpdatesTest, AProjectileWritesItsTrailWithTheHeadMovingBack)
{
    Projectile projectile;
    projectile.id = 7;
    // The link makes the projectile feed a trail, and the trail is found by its projectileId,
    // which has to equal the id set above.
    projectile.trailLink = 1;
    projectile.dir = {1.0f, 0.0f, 0.0f};
    projectile.target = {1000.0f, 0.0f, 0.0f};
    projectile.speed = 10.0f;
    projectile.trailBack = 2.0f;
    projectile.trailAs = 1.5f;
    lists.projectiles.push_back(projectile);
    AfterImage trail;
    trail.projectileId = 7;
    trail.capacity = 2;
    lists.afterImages.push_back(trail);
    update(3);  // at 10, 20, 30: each point 2 × 1.5 behind
    const AfterImage& written = lists.afterImages[0];
    // The ring has 32 slots and the head steps down before a point is stored: from 0 it wraps to
    // 31, then 30 and 29. The newest point is thus at the head, with older ones at rising indices.
    EXPECT_EQ(written.head, 29);
    EXPECT_EQ(written.count, 2);  // up to the capacity
    // The offset is trailBack * trailAs = 3 against the direction of flight, so the position 10 of
    // the first tick is stored as 7.
    EXPECT_FLOAT_EQ(written.ring[31].x, 7.0f);
    EXPECT_FLOAT_EQ(written.ring[30].x, 17.0f);
    EXPECT_FLOAT_EQ(written.ring[29].x, 27.0f);
    EXPECT_FLOAT_EQ(written.last.x, 27.0f);
    // Still 1 after three ticks: a write by the projectile starts the idle age again, and the
    // trail's own ageing then adds one.
    EXPECT_EQ(written.idleAge, 1u);
}

TEST_F(EffectUpdatesTest, ATrailWhoseProjectileVanishedGoesOnTheThirtyFifthTick)
{
    Projectile projectile;
    projectile.id = 3;
    projectile.trailLink = 1;
    projectile.dir = {1.0f, 0.0f, 0.0f};
    projectile.target = {1000.0f, 0.0f, 0.0f};
    lists.projectiles.push_back(projectile);
    AfterImage trail;
    trail.projectileId = 3;
    lists.afterImages.push_back(trail);
    update();
    // Clearing the list directly skips the projectile's normal end, so nothing marks the trail as
    // finished. It has to end through its idle age instead of its fade.
    lists.projectiles.clear();  // gone without finishing
    // The trail outlasts 34 updates without a new point and goes on the next one. These two counts
    // pin the limit from both sides.
    update(34);
    EXPECT_EQ(lists.afterImages.size(), 1u);
    update();
    EXPECT_TRUE(lists.afterImages.empty());
}

TEST_F(EffectUpdatesTest, AFinishedTrailFadesOverItsCapacity)
{
    AfterImage trail;
    trail.ownerFinished = 1;
    // A finished trail fades on effect ticks that are multiples of its interval. With an interval
    // of 2 and a capacity of 3, the fades fall on ticks 2, 4 and 6, and the third one ends the
    // trail.
    trail.interval = 2;
    trail.capacity = 3;
    trail.idleAge = 9;
    trail.last = {4.0f, 5.0f, 6.0f};
    lists.afterImages.push_back(trail);
    update(5);  // effect ticks 2 and 4 fade
    ASSERT_EQ(lists.afterImages.size(), 1u);
    EXPECT_EQ(lists.afterImages[0].fadeCount, 2u);
    EXPECT_EQ(lists.afterImages[0].idleAge, 0u);
    // A fade step stores the last known point again at the moving head, so two steps fill slots 31
    // and 30. The trail shrinks toward the place where its projectile ended.
    EXPECT_FLOAT_EQ(lists.afterImages[0].ring[30].y, 5.0f);
    update();
    EXPECT_TRUE(lists.afterImages.empty());
}

// Three sprites age side by side: one with speed 0, one that ends at its frame count, and one with
// no frames that waits a tick and then pulses. Removals shift the indices, so the pulsing sprite
// is at 2 at first and at 1 later.
TEST_F(EffectUpdatesTest, ExplosionSpritesAnimateOrFade)
{
    lists.sprites.push_back(plainSprite(0.0f, 1));
    lists.sprites.push_back(plainSprite(0.5f, 1));
    lists.sprites.push_back(plainSprite(0.0f, 0, 1, 0.5f));
    update();
    ASSERT_EQ(lists.sprites.size(), 3u);
    EXPECT_FLOAT_EQ(lists.sprites[0].frame, 0.01f);  // a frame rate of 0 still moves on
    EXPECT_FLOAT_EQ(lists.sprites[1].frame, 0.5f);
    EXPECT_FLOAT_EQ(lists.sprites[2].intensity, 0.0f);
    update();  // the second reaches its frame count
    ASSERT_EQ(lists.sprites.size(), 2u);
    // The pulsing sprite, moved up by the removal, has taken its first step of 0.5 after the one
    // tick of delay.
    EXPECT_FLOAT_EQ(lists.sprites[1].intensity, 0.5f);
    update(2);  // 1, 1.5: fading out from there
    EXPECT_TRUE(lists.sprites[1].pulseDown);
    // Reaching 0 does not remove the sprite in the same update. It is still counted below and goes
    // on the next one.
    update(3);  // 1, 0.5, 0
    ASSERT_EQ(lists.sprites.size(), 2u);
    update();
    ASSERT_EQ(lists.sprites.size(), 1u);
    // Eight updates have run in this test, each adding the minimum step of 0.01.
    EXPECT_NEAR(lists.sprites[0].frame, 0.08f, kNear);
}

TEST_F(EffectUpdatesTest, AnEmitterWithoutSpreadSpawnsAtItsVelocityOneFewerThanItsLife)
{
    Emitter emitter(&world.worldAllocator);
    emitter.life = 4;
    // The limit and the particle lifetime are far above what four ticks can reach, so the
    // emitter's life alone decides how many particles appear.
    emitter.spawnLimit = 100;
    emitter.particleLifetime = 100;
    emitter.start = {1.0f, 2.0f, 3.0f};
    emitter.velocity = {0.5f, -0.25f, 2.0f};
    lists.emitters.push_back(std::move(emitter));
    const uint32_t before = crt_rand::global.state;
    update(4);
    // With a spread of 0 the velocity is copied without drawing. An unneeded draw would shift the
    // random values of whatever draws next.
    EXPECT_EQ(crt_rand::global.state, before);
    const Emitter& spawned = lists.emitters[0];
    // The first three updates spawn one particle each. The fourth finds the life used up and
    // spawns none, but the emitter stays while it still has particles.
    ASSERT_EQ(spawned.particles.size(), 3u);
    EXPECT_EQ(spawned.spawned, 3u);
    for (const EmitterParticle& particle : spawned.particles) {
        EXPECT_EQ(particle.velocity.x, 0.5f);
        EXPECT_EQ(particle.velocity.y, -0.25f);
        EXPECT_EQ(particle.velocity.z, 2.0f);
    }
    // A particle moves in the tick in which it is spawned, so the first one has made four moves of
    // 2 from z = 3 and has an age of 4.
    EXPECT_FLOAT_EQ(spawned.particles[0].position.z, 3.0f + 4 * 2.0f);
    EXPECT_EQ(spawned.particles[0].age, 4u);
}

TEST_F(EffectUpdatesTest, EmitterParticlesFallSlowAndAgeOut)
{
    Emitter emitter;
    emitter.life = 2;
    emitter.spawnLimit = 1;
    emitter.particleLifetime = 3;
    emitter.gravity = 1.0f;
    emitter.drag = 0.5f;
    emitter.velocity = {4.0f, 0.0f, 0.0f};
    lists.emitters.push_back(std::move(emitter));
    update(2);
    ASSERT_EQ(lists.emitters.size(), 1u);
    const EmitterParticle& particle = lists.emitters[0].particles[0];
    // Position moves by the velocity from before this tick's drag: 4 on the first tick, then 4 *
    // 0.5 = 2 on the second.
    EXPECT_FLOAT_EQ(particle.position.x, 4.0f + 2.0f);
    // Gravity is subtracted before drag is applied: (0 - 1) * 0.5 = -0.5 after one tick, then
    // (-0.5 - 1) * 0.5 = -0.75.
    EXPECT_FLOAT_EQ(particle.velocity.z, (-1.0f * 0.5f - 1.0f) * 0.5f);
    update();  // the particle's third tick: it and then the emitter go
    EXPECT_TRUE(lists.emitters.empty());
}

TEST_F(EffectUpdatesTest, AnEmitterFollowsItsOwnersModelPoints)
{
    testing::MemoryModels memory;
    // The key must match the mesh name that actor() gives its objects, or the model points cannot
    // be found.
    memory.models["strider"] = fixtures::actorModel();
    ModelCache cache{memory.source()};
    // The world keeps a raw pointer to a cache that is local to this test.
    world.modelCache = &cache;
    Object* owner = actor("bearer");
    Emitter emitter;
    emitter.owner = owner;
    emitter.firstPoint = effectName("hand_r");
    emitter.secondPoint = effectName("hand_l");
    emitter.turnAngle = std::numbers::pi_v<float> / 2.0f;
    emitter.startOffset = 10.0f;
    emitter.speed = 3.0f;
    // The delay keeps the emitters from spawning in this update, yet their start and velocity are
    // worked out all the same.
    emitter.delay = 5;
    lists.emitters.push_back(emitter);
    Emitter fromFixed = emitter;
    // Without a second point, the line runs from the fixed point to the first point instead of
    // between two model points.
    fromFixed.secondPoint = {};
    fromFixed.fixedPoint = {100.15f, 40.0f, 10.375f};
    fromFixed.turnAngle = 0.0f;
    lists.emitters.push_back(fromFixed);
    Emitter disabled = emitter;
    lists.emitters.push_back(disabled);
    Emitter missing = emitter;
    missing.secondPoint = effectName("foot");
    lists.emitters.push_back(missing);
    Object* other = actor("idle");
    other->enabled = 0;
    // The disabled emitter is the third one pushed, hence the index 2. Its new owner has the same
    // mesh, so being disabled is what sets it apart from the first emitter.
    lists.emitters[2].owner = other;
    Projectile projectile;
    projectile.source = owner;
    projectile.hold = 3;
    projectile.holdLinkNames = {effectName("hand_r"), effectName("hand_l")};
    lists.projectiles.push_back(projectile);
    update();
    // From the right hand (100.15, 50, 10.375) toward the left: -x, turned a quarter to -y.
    EXPECT_NEAR(lists.emitters[0].start.x, 100.15f, kNear);
    // The start lies startOffset = 10 along the turned direction: 50 - 10 = 40. The velocity takes
    // the same direction with a length of 3.
    EXPECT_NEAR(lists.emitters[0].start.y, 40.0f, kNear);
    EXPECT_NEAR(lists.emitters[0].velocity.y, -3.0f, kNear);
    EXPECT_NEAR(lists.emitters[0].velocity.x, 0.0f, kNear);
    // From the fixed point toward the right hand: +y.
    EXPECT_NEAR(lists.emitters[1].start.y, 50.0f, kNear);
    EXPECT_NEAR(lists.emitters[1].velocity.y, 3.0f, kNear);
    // A disabled owner and a point name the model lacks have the same result: start and velocity
    // keep their initial zeros.
    for (const size_t left : {2u, 3u}) {
        EXPECT_EQ(lists.emitters[left].velocity.y, 0.0f) << left;
        EXPECT_EQ(lists.emitters[left].start.x, 0.0f) << left;
    }
    // A held projectile with two link names sits midway between them. The right hand is at x =
    // 100.15, and the middle of both hands falls on the actor's own x of 100.
    EXPECT_NEAR(lists.projectiles[0].pos.x, 100.0f, kNear);
    EXPECT_NEAR(lists.projectiles[0].pos.z, 10.375f, kNear);
    // The fixture's world outlives the local cache, so the pointer has to be cleared before the
    // cache is destroyed.
    world.modelCache = nullptr;
}

// What happens depends on the list. Attachments and morph glows go with their object, emitters and
// projectiles stay with a null reference, and a timed sprite decides by its flags. Both a deleted
// host and an actor that has faded away count as gone.
TEST_F(EffectUpdatesTest, GoneObjectsAreDroppedOrLetGo)
{
    Object* deleted = harness.make("deleted", HostKind::Item);
    deleted->host->deleted = 1;
    Object* faded = actor("faded");
    faded->host->actor.fadedAway = 1;
    Object* present = actor("present");
    struct Case {
        uint32_t flags;
        bool removed;
    };
    const Case cases[] = {{0, false}, {kTimedSpriteDropWithObject, true},
                          {kTimedSpriteDropWithObject | kTimedSpriteKeepWithoutObject, false}};
    // Pairs each gone object with a present one under the same flags, so a removal can be put down
    // to the object and not to the flags. Six sprites go in; the expected list lacks the deleted
    // object's sprite from the second case.
    for (const Case& c : cases) {
        lists.timedSprites.push_back({deleted, 100, 0, 1, c.flags});
        lists.timedSprites.push_back({present, 100, 0, 1, c.flags});
    }
    lists.attachments.push_back(heldAttachment(faded, 0, 50));
    lists.attachments.push_back(heldAttachment(present, 0, 50));
    lists.morphs.push_back({.object = deleted, .countdown = 50});
    lists.morphs.push_back({.object = present, .countdown = 50});
    Emitter emitter;
    emitter.owner = faded;
    // The lives and countdowns in this test are long, so nothing can leave its list in this one
    // update by running out.
    emitter.life = 50;
    lists.emitters.push_back(emitter);
    Projectile projectile;
    projectile.source = deleted;
    projectile.hold = 5;
    lists.projectiles.push_back(projectile);
    update();
    ASSERT_EQ(lists.timedSprites.size(), 5u);
    EXPECT_EQ(lists.timedSprites[0].object, nullptr);
    EXPECT_EQ(lists.timedSprites[1].object, present);
    EXPECT_EQ(lists.timedSprites[2].object, present);
    EXPECT_EQ(lists.timedSprites[3].object, nullptr);
    // The flags identify this entry as the one from the third case: with both flags set, keeping
    // wins over dropping, and the object reference is cleared.
    EXPECT_EQ(lists.timedSprites[3].flags, cases[2].flags);
    ASSERT_EQ(lists.attachments.size(), 1u);
    EXPECT_EQ(lists.attachments[0].object, present);
    ASSERT_EQ(lists.morphs.size(), 1u);
    EXPECT_EQ(lists.morphs[0].object, present);
    ASSERT_EQ(lists.emitters.size(), 1u);
    EXPECT_EQ(lists.emitters[0].owner, nullptr);
    ASSERT_EQ(lists.projectiles.size(), 1u);
    EXPECT_EQ(lists.projectiles[0].source, nullptr);
}

// The lists differ in when they let go of an entry. A timer ends in the update in which its
// countdown reaches 0, while an attachment at life 0 stays until the following update.
TEST_F(EffectUpdatesTest, CountdownListsTickAndEnd)
{
    lists.timedSprites.push_back({nullptr, 1, 0, 2, 0});  // waits a tick, shows frame 1, then ends
    lists.attachments.push_back(heldAttachment(nullptr, 2, 1));  // starts at effect tick 2, lives 1 more
    lists.timers.push_back({0, 2});
    lists.timers.push_back({0, 0});  // runs on
    update(2);
    EXPECT_EQ(lists.timedSprites[0].frame, 1u);
    ASSERT_EQ(lists.attachments.size(), 1u);
    // The start tick is taken from the effect tick at which the start countdown ran out, here the
    // second.
    EXPECT_EQ(lists.attachments[0].startTick, 2u);
    ASSERT_EQ(lists.timers.size(), 1u);
    EXPECT_EQ(lists.timers[0].age, 2u);
    update();
    EXPECT_TRUE(lists.timedSprites.empty());
    EXPECT_EQ(lists.attachments[0].life, 0u);
    update();
    EXPECT_TRUE(lists.attachments.empty());
    EXPECT_EQ(lists.effectTick, 4u);
}

TEST_F(EffectUpdatesTest, AnimatedValuesStepBoundWrapTurnAndEnd)
{
    AnimatedValue entry;
    entry.countdown = 6;
    // Comparisons with NaN are false, so a NaN minimum never holds the value back and the channel
    // has no lower bound.
    constexpr float kUnbounded = std::numeric_limits<float>::quiet_NaN();
    entry.channels[0] = {.value = 0.0f, .step = 0.5f, .minimum = kUnbounded, .maximum = 1.0f};
    entry.channels[1] = {.value = 0.0f, .step = 3.0f, .minimum = 0.0f, .maximum = 100.0f, .wrapPeriod = 5.0f,
                         .reversalTick = 3};
    lists.animatedValues.push_back(entry);
    update(3);  // the countdown reaches 3: the second channel turns
    const AnimatedValue& stepped = lists.animatedValues[0];
    // Three steps of 0.5 would give 1.5; the maximum holds the value at 1.
    EXPECT_FLOAT_EQ(stepped.channels[0].value, 1.0f);
    EXPECT_FLOAT_EQ(stepped.channels[1].value, 4.0f);  // 3, 6 wraps to 1, 4
    // The step changes sign after it has been applied: the third tick still adds 3, and the fourth
    // is the first to subtract.
    EXPECT_FLOAT_EQ(stepped.channels[1].step, -3.0f);
    update(2);
    EXPECT_FLOAT_EQ(lists.animatedValues[0].channels[1].value, 0.0f);  // 1, then -2 held at the minimum
    update();
    EXPECT_TRUE(lists.animatedValues.empty());  // the countdown ran out

    // The list received a copy, so the local entry still has its starting values of 0 and can be
    // reused with new settings.
    entry.countdown = 50;
    entry.firstFloorOn = 1;
    // The floor applies to the first channel. One step gives -0.5, which is above -0.6; the second
    // gives -1.0, and the entry goes although its countdown has more than 40 ticks left.
    entry.firstFloor = -0.6f;
    entry.channels[0].step = -0.5f;
    lists.animatedValues.push_back(entry);
    update();
    EXPECT_EQ(lists.animatedValues.size(), 1u);
    update();
    EXPECT_TRUE(lists.animatedValues.empty());
}

TEST_F(EffectUpdatesTest, TheTunablesAreReadAsTheirKindsSay)
{
    struct Case {
        const char* name;
        tunables::Value morphStep;
        uint32_t intensity;  // after one update from 0
    };
    // The intensity starts at 0, so one update shows the step after conversion and after the
    // limits of 0 and 255. 1e12 overflows 32 bits but still counts as large and ends at 255,
    // whereas 1e30 does not fit 64 bits and reads as 0. A colour is no number, so the default of
    // 14 applies.
    const Case cases[] = {
        {"int", tunables::Value::ofInt(20), 20},
        {"negative", tunables::Value::ofInt(-5), 0},
        {"float truncated", tunables::Value::ofFloat(30.9f), 30},
        {"float past 32 bits", tunables::Value::ofFloat(1e12f), 255},
        {"float past 2^63 reads 0", tunables::Value::ofFloat(1e30f), 0},
        {"colour: the default", tunables::Value::ofColour(1, 2, 3), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world.rules.tunables().put("morf_add", c.morphStep).ok());
        // Replaces the list's contents with one new glow, so no intensity carries over from the
        // case before.
        lists.morphs.assign(1, {.countdown = 5});
        update();
        EXPECT_EQ(lists.morphs[0].intensity, c.intensity);
    }
    // The pulse's floor is a float; an int converts.
    ASSERT_TRUE(world.rules.tunables().put("morf_gr", tunables::Value::ofInt(1)).ok());
    lists.morphs.assign(1, {.pulse = 0.5f, .pulseStep = -0.4f, .countdown = 5});
    update();
    // 0.5 - 0.4 = 0.1 is below the floor of 1, so the pulse is set to the floor itself and its
    // step turns from -0.4 to 0.4.
    EXPECT_FLOAT_EQ(lists.morphs[0].pulse, 1.0f);
    EXPECT_FLOAT_EQ(lists.morphs[0].pulseStep, 0.4f);
}

TEST_F(EffectUpdatesTest, BurstParticlesFallLandRestAndEndTheBurst)
{
    // Sets the rest time explicitly so that the tick counts below do not depend on the tunable's
    // default.
    ASSERT_TRUE(world.rules.tunables().put("particle_rest_time", tunables::Value::ofInt(3)).ok());
    ParticleBurst burst;
    burst.count = 1;
    burst.particles[0].position = {0.0f, 0.0f, 1.0f};
    burst.particles[0].velocity = {2.0f, 0.0f, 0.5f};
    burst.particles[0].size = 1.0f;
    lists.particleBursts.push_back(burst);
    update();  // z 1 + 0.5 - 0.4 = 1.1, vz -0.3
    BurstParticle& particle = lists.particleBursts[0].particles[0];
    EXPECT_FLOAT_EQ(lists.particleBursts[0].particles[0].position.z, 1.1f);
    // The velocity loses 0.8 a tick while the position loses only half of that, 0.4, as in the
    // exact formula for constant acceleration over one tick.
    EXPECT_FLOAT_EQ(particle.velocity.z, 0.5f - 0.8f);
    EXPECT_FLOAT_EQ(particle.size, 0.98f);
    // The second tick leaves z at 0.4 with a velocity of -1.1. The third would reach 0.4 - 1.1 -
    // 0.4 = -1.1, so z is set to 0, and that landing tick already counts as the first of the rest.
    update(2);  // 1.1 - 0.3 - 0.4 = 0.4, then below 0: lands
    EXPECT_EQ(lists.particleBursts[0].particles[0].position.z, 0.0f);
    EXPECT_EQ(lists.particleBursts[0].particles[0].landed, 1u);
    EXPECT_EQ(lists.particleBursts[0].particles[0].rest[0], 1u);
    update(2);  // rests 2, 3: done
    EXPECT_TRUE(lists.particleBursts[0].particles[0].done);
    // The burst outlives its last particle by one update: the particle was done at the end of the
    // previous tick, and this one finds nothing left to move.
    update();
    EXPECT_TRUE(lists.particleBursts.empty());
}

// Each axis of a particle takes its own formula, bit for bit: signed zeros,
// subnormals, huge values and a NaN's payload come out as the one-axis
// arithmetic gives them, and no axis takes another's value.
TEST_F(EffectUpdatesTest, ParticlesMoveEachAxisBitForBit)
{
    const float subnormal = std::numeric_limits<float>::denorm_min() * 3.0f;
    // A quiet NaN with a recognisable payload, so that the result can be traced back to the axis
    // it came from.
    const float payload = std::bit_cast<float>(0x7fc01234u);
    struct Case {
        EffectPoint position;
        EffectPoint velocity;
    };
    // The z values are high enough that no burst particle reaches the ground in one tick, which
    // would replace its z with 0. The last row is huge but stays finite: -1e30 + 3e38 is below the
    // float maximum of about 3.4e38.
    const std::array<Case, 5> cases{{
        {{1.0f, -2.0f, 300.0f}, {0.5f, -0.25f, 3.0f}},
        {{-0.0f, 0.0f, 500.0f}, {-0.0f, -0.0f, 0.0f}},
        {{subnormal, -subnormal, 100.0f}, {subnormal, 0.0f, -subnormal}},
        {{payload, 7.0f, 50.0f}, {1.0f, payload, 2.0f}},
        {{1e30f, -1e30f, 1e30f}, {1e30f, 3e38f, -1e-30f}},
    }};
    constexpr float kGravity = 0.1f;
    constexpr float kDrag = 0.02f;
    Emitter emitter;
    emitter.life = 100;
    emitter.particleLifetime = 100;
    emitter.gravity = kGravity;
    emitter.drag = kDrag;
    ParticleBurst burst;
    burst.count = static_cast<uint8_t>(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // The starting age of 7 is neither 0 nor close to the lifetime of 100, so the later 8
        // shows a single step of ageing on an existing particle.
        emitter.particles.push_back({cases[i].position, cases[i].velocity, 7});
        burst.particles[i].position = cases[i].position;
        burst.particles[i].velocity = cases[i].velocity;
        // Different sizes let a mix-up between particles show in the shrink check.
        burst.particles[i].size = 2.5f + static_cast<float>(i);
    }
    lists.emitters.push_back(std::move(emitter));
    lists.particleBursts.push_back(burst);
    update();
    // Comparing floats with == would accept -0 for +0 and reject a NaN equal to itself, so the bit
    // patterns are compared instead.
    const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    const float keep = 1.0f - kDrag;
    for (size_t i = 0; i < cases.size(); ++i) {
        const EffectPoint p = cases[i].position;
        const EffectPoint v = cases[i].velocity;
        const EmitterParticle& emitted = lists.emitters[0].particles[i];
        EXPECT_EQ(bits(emitted.position.x), bits(p.x + v.x)) << i;
        EXPECT_EQ(bits(emitted.position.y), bits(p.y + v.y)) << i;
        EXPECT_EQ(bits(emitted.position.z), bits(p.z + v.z)) << i;
        EXPECT_EQ(bits(emitted.velocity.x), bits(v.x * keep)) << i;
        EXPECT_EQ(bits(emitted.velocity.y), bits(v.y * keep)) << i;
        EXPECT_EQ(bits(emitted.velocity.z), bits((v.z - kGravity) * keep)) << i;
        EXPECT_EQ(emitted.age, 8u) << i;
        const BurstParticle& thrown = lists.particleBursts[0].particles[i];
        EXPECT_EQ(bits(thrown.position.x), bits(p.x + v.x)) << i;
        EXPECT_EQ(bits(thrown.position.y), bits(p.y + v.y)) << i;
        // The brackets matter: float addition is not associative, so (p.z + v.z) - 0.4f can differ
        // from this in the last bit.
        EXPECT_EQ(bits(thrown.position.z), bits(p.z + (v.z - 0.4f))) << i;
        EXPECT_EQ(bits(thrown.velocity.x), bits(v.x)) << i;
        EXPECT_EQ(bits(thrown.velocity.y), bits(v.y)) << i;
        EXPECT_EQ(bits(thrown.velocity.z), bits(v.z - 0.8f)) << i;
        EXPECT_EQ(bits(thrown.size), bits((2.5f + static_cast<float>(i)) * 0.98f)) << i;
        EXPECT_EQ(thrown.landed, 0u) << i;
    }
}

TEST_F(EffectUpdatesTest, AShakeOfTwelveTicksUsesSixTwiceThenFour)
{
    // A second generator with the same seed replays the expected draws without touching the shared
    // one.
    crt_rand::Lcg expected;
    expected.seed(77);
    crt_rand::global.seed(77);
    world.play.camera.shakeTicks = 12;
    for (int tick = 0; tick < 12; ++tick) {
        update();
        // The bound follows the ticks that are left: 12 and 11 give 6, and from 10 downward it is
        // 4.
        const int bound = tick < 2 ? 6 : 4;
        // x is drawn before y. Swapping the two lines would exchange the values and break the
        // comparison.
        const float x = static_cast<float>(expected.next() % bound);
        const float y = static_cast<float>(expected.next() % bound);
        EXPECT_EQ(lists.shake.x, x) << tick;
        EXPECT_EQ(lists.shake.y, y) << tick;
    }
    EXPECT_EQ(world.play.camera.shakeTicks, 0u);
    update();
    EXPECT_EQ(lists.shake.x, 0.0f);
    EXPECT_EQ(lists.shake.y, 0.0f);
    // This also covers the thirteenth update: with no shake left, it zeroes the offset and draws
    // nothing.
    EXPECT_EQ(crt_rand::global.state, expected.state);
}

TEST_F(EffectUpdatesTest, CountsBeyondTheFixedCapacitiesStayInside)
{
    // Producers' counts past the arrays: the update reads and writes only
    // the records' own slots (the sanitizer would see anything else).
    ParticleBurst burst;
    burst.count = 255;
    for (BurstParticle& particle : burst.particles) particle.position.z = 50.0f;
    lists.particleBursts.push_back(burst);
    AfterImage trail;
    trail.head = 200;
    trail.capacity = 250;
    trail.count = 240;
    trail.ownerFinished = 1;
    trail.noiseAmplitude = 1.0f;
    trail.noiseScale = 1.0f;
    lists.afterImages.push_back(trail);
    CloudPuff cloud;
    cloud.life = 5;
    cloud.pointCount = 4000;
    cloud.pointLimit = 5000;
    lists.clouds.push_back(cloud);
    // A copy taken before the update. Advancing it by hand gives the state the shared generator
    // should reach.
    crt_rand::Lcg expected = crt_rand::global;
    update();
    for (int i = 0; i < 32 * 3; ++i) expected.next();  // the 32 ring slots shaken
    EXPECT_EQ(crt_rand::global.state, expected.state);
    // The particles start at rest, so one tick lowers them by the position term alone: 50 - 0.4 =
    // 49.6.
    for (const BurstParticle& particle : lists.particleBursts[0].particles) EXPECT_FLOAT_EQ(particle.position.z, 49.6f);
    const AfterImage& ring = lists.afterImages[0];
    // The head is first brought into the ring, 200 % 32 = 8, and then moves back by one slot to 7.
    // The count of 240 is cut to the ring's size of 32.
    EXPECT_EQ(ring.head, 200 % 32 - 1);
    EXPECT_EQ(ring.count, 32);
    EXPECT_EQ(lists.clouds[0].pointCount, 4000u);
}

// Every draw of the shared generator in one update over all twelve lists,
// in order: the cloud's point (z, x, y ranges), the trail's two slots (z, y,
// x each), the emitter's spread (x, y, z), the shake (x, y).
TEST_F(EffectUpdatesTest, OneUpdateOverAllListsDrawsInItsOrder)
{
    // The 14 draws split into 3 for the cloud, 6 for the trail, 3 for the emitter and 2 for the
    // shake. Changing the order in which the lists are updated, or adding a draw, moves values to
    // the wrong consumer.
    constexpr std::array<int, 14> kDraws = {4068,  213,   12761, 8758,  23056, 7717,  15274,
                                            24508, 4056,  13304, 19945, 16918, 24771, 3983};
    crt_rand::Lcg golden;
    golden.seed(1234);
    // Checks the table against the generator and also advances golden by exactly these 14 draws,
    // so its state can serve as the expected end state below.
    for (const int draw : kDraws) ASSERT_EQ(golden.next(), draw);
    crt_rand::global.seed(1234);

    Emitter emitter;
    emitter.life = 5;
    emitter.spawnLimit = 10;
    emitter.particleLifetime = 100;
    // A nonzero spread is what makes the emitter draw, three times for its one new particle.
    emitter.spread = 1.0f;
    emitter.velocity = {1.0f, 0.0f, 0.0f};
    lists.emitters.push_back(emitter);
    Projectile projectile;
    projectile.dir = {0.0f, 1.0f, 0.0f};
    projectile.target = {0.0f, 100.0f, 0.0f};
    projectile.speed = 1.0f;
    projectile.lightRange = 5.0f;
    lists.projectiles.push_back(projectile);
    lists.flashes.push_back({{}, 1, 1, 1, 10.0f, 2});
    lists.timedSprites.push_back({nullptr, 0, 0, 5, 0});
    CloudPuff cloud;
    cloud.life = 10;
    cloud.pointLimit = 50;
    cloud.rangeZ = 100;
    cloud.rangeX = 200;
    cloud.rangeY = 300;
    cloud.base = {1000.0f, 2000.0f, 3000.0f};
    cloud.scale = 2.0f;
    lists.clouds.push_back(cloud);
    lists.morphs.push_back({.countdown = 5});
    lists.animatedValues.push_back({.countdown = 10});
    AfterImage trail;
    trail.projectileId = 99;
    trail.capacity = 2;
    trail.noiseAmplitude = 0.5f;
    trail.noiseScale = 2.0f;
    lists.afterImages.push_back(trail);
    lists.sprites.push_back(plainSprite(1.0f, 4));
    lists.attachments.push_back(heldAttachment(nullptr, 0, 3));
    ParticleBurst burst;
    burst.count = 2;
    burst.particles[0].position.z = 10.0f;
    burst.particles[1].position.z = 10.0f;
    lists.particleBursts.push_back(burst);
    lists.timers.push_back({0, 5});
    // 11 is above 10, so the shake uses the bound of 6 in this tick.
    world.play.camera.shakeTicks = 11;

    update();
    EXPECT_EQ(crt_rand::global.state, golden.state);
    const CloudPuff& puffed = lists.clouds[0];
    ASSERT_EQ(puffed.pointCount, 1u);
    // With the table's numbers: 4068 % 100 = 68, so z = 3000 + 2 * 68 = 3136. In the same way x =
    // 1000 + 2 * 13 = 1026 and y = 2000 + 2 * 161 = 2322.
    EXPECT_FLOAT_EQ(puffed.points[0].z, 3000.0f + 2.0f * (kDraws[0] % 100));
    EXPECT_FLOAT_EQ(puffed.points[0].x, 1000.0f + 2.0f * (kDraws[1] % 200));
    EXPECT_FLOAT_EQ(puffed.points[0].y, 2000.0f + 2.0f * (kDraws[2] % 300));
    // The low byte of a draw, shifted to -128..127. The amplitude of 0.5 times the scale of 2 is
    // 1, so the offset equals this number: 8758 & 0xff = 54 gives -74 for the first slot's z.
    const auto noise = [&](size_t i) { return static_cast<float>((kDraws[i] & 0xff) - 128); };
    const AfterImage& shaken = lists.afterImages[0];
    for (size_t slot = 0; slot < 2; ++slot) {
        EXPECT_FLOAT_EQ(shaken.ring[slot].z, noise(3 + 3 * slot)) << slot;
        EXPECT_FLOAT_EQ(shaken.ring[slot].y, noise(4 + 3 * slot)) << slot;
        EXPECT_FLOAT_EQ(shaken.ring[slot].x, noise(5 + 3 * slot)) << slot;
    }
    // The slot after the capacity of 2 stays untouched, which also bounds the trail's share to six
    // draws.
    EXPECT_EQ(shaken.ring[2].x, 0.0f);
    // Maps a draw to -1..1 in steps of 0.001: 13304 % 2001 = 1298 gives 0.298, so the particle's x
    // velocity is 1.298.
    const auto spread = [&](size_t i) { return static_cast<float>(kDraws[i] % 2001) / 1000.0f - 1.0f; };
    ASSERT_EQ(lists.emitters[0].particles.size(), 1u);
    const EmitterParticle& spawned = lists.emitters[0].particles[0];
    EXPECT_FLOAT_EQ(spawned.velocity.x, 1.0f + spread(9));
    EXPECT_FLOAT_EQ(spawned.velocity.y, spread(10));
    EXPECT_FLOAT_EQ(spawned.velocity.z, spread(11));
    EXPECT_EQ(lists.shake.x, static_cast<float>(kDraws[12] % 6));
    EXPECT_EQ(lists.shake.y, static_cast<float>(kDraws[13] % 6));
    // The drawless lists moved on as well; the projectile's light joined the flashes.
    ASSERT_EQ(lists.flashes.size(), 2u);
    // The older flash has aged from 2 to 1, while the projectile's light was added after that
    // ageing and still has its full life of 1.
    EXPECT_EQ(lists.flashes[1].life, 1u);
    EXPECT_FLOAT_EQ(lists.projectiles[0].pos.y, 1.0f);
    EXPECT_EQ(lists.timedSprites[0].frame, 1u);
    EXPECT_EQ(lists.morphs[0].countdown, 4);
    EXPECT_EQ(lists.animatedValues[0].countdown, 9u);
    EXPECT_FLOAT_EQ(lists.sprites[0].frame, 1.0f);
    EXPECT_EQ(lists.attachments[0].life, 2u);
    EXPECT_FLOAT_EQ(lists.particleBursts[0].particles[1].position.z, 9.6f);
    EXPECT_EQ(lists.timers[0].countdown, 4u);
}

} // namespace
} // namespace qm
