// Effect parts turned into records: the targets of beams, emitters and
// ribbons, each kind's record, the flash cap, the cloud's draws of the
// shared generator and the bounds on counts read from rows.
#include "fx/spawn/spawn_items.h"

#include "core/camera/projection.h"
#include "crt_rand/crt_rand.h"
#include "fx/spawn/beam_targets.h"
#include "fx/spawn/fx_world.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qm {
namespace {

using rows::constantAdjust;
using rows::EffectPart;
using rows::EffectPartKind;

// Spawns effect parts into a test world and checks the records they leave in its effect lists,
// delayed sounds and camera. A test fills in only the part fields it cares about, passes the parts
// through spawn to effects::spawnItems, and reads the lists back; the other expected values are
// defaults of the part or of its record. The lists grow from call to call, so a test that spawns
// more than once clears the list first. Beams, ribbons and emitters aimed at a zone also need the
// running attack that chainScene sets up.
constexpr float kClose = 1e-3f;
// Level scale of the test world. Row distances are multiplied by it, so 100 in a part becomes 15
// in the world.
constexpr float kScale = 0.15f;

// Zero offsets in `from` start the beam at the attacker's own position. The delay given here is
// the one of the beam's look; a chain carries its own link delay in the ChainSpec.
EffectPart beamPart(rows::Placement to, uint32_t delay = 0)
{
    rows::BeamPart part;
    part.b.effect = "LStrike";
    part.b.left = 20;
    part.b.delay = delay;
    part.from = rows::Placement{rows::AdjustVec3{constantAdjust(0), constantAdjust(0), constantAdjust(0)}};
    part.to = to;
    return {EffectPartKind::Beam, part};
}

class SpawnItemsTest : public ::testing::Test {
public:
    testing::FxWorld fx;
    World& world = fx.world;
    EffectLists& lists = world.effects;

    // The generator is shared by the whole process, so seeding it keeps one test's draws from
    // changing the next.
    void SetUp() override { crt_rand::global.seed(1); }

    // `at` is the point that target placements such as TargetLift are measured from; left out, it
    // is the origin.
    void spawn(std::span<const EffectPart> parts, Object& attacker, EffectPoint at = {})
    {
        effects::spawnItems(world, attacker, parts, at, nullptr);
    }

    // Four fighters standing in cell order at x = 300, 100, 400 and 200.
    Object* chainScene()
    {
        Object* attacker = fx.actor("caster", {0.0f, 0.0f, 0.0f});
        std::vector<Object*> standing;
        for (const float x : {300.0f, 100.0f, 400.0f, 200.0f})
            standing.push_back(fx.actor("fighter" + std::to_string(standing.size()), {x, 0.0f, 0.0f}));
        fx.attackOver(*attacker, standing);
        return attacker;
    }
};

TEST_F(SpawnItemsTest, AChainLinksTheZonesFightersNearestFirstWithItsLinkDelay)
{
    struct Case {
        uint32_t limit;
        std::vector<std::pair<float, float>> links;  // from x, to x
        std::vector<uint32_t> delays;
    };
    // Each link starts where the one before it ended, the first at the attacker, and waits 5 ticks
    // more than the last. A limit of 0 means no limit, and a limit above the number of fighters
    // links them all.
    const Case cases[] = {
        {0, {{0, 100}, {100, 200}, {200, 300}, {300, 400}}, {0, 5, 10, 15}},
        {2, {{0, 100}, {100, 200}}, {0, 5}},
        {4, {{0, 100}, {100, 200}, {200, 300}, {300, 400}}, {0, 5, 10, 15}},
        {5, {{0, 100}, {100, 200}, {200, 300}, {300, 400}}, {0, 5, 10, 15}},  // above the count: all
    };
    Object* attacker = chainScene();
    for (const Case& c : cases) {
        lists.beams.clear();
        const std::array parts = {beamPart(rows::Placement{rows::ChainSpec{0.0f, c.limit, 5}}, 0)};
        spawn(parts, *attacker);
        // The size must be fatal when wrong, because the loop below indexes the beams by the
        // expected count.
        ASSERT_EQ(lists.beams.size(), c.links.size()) << c.limit;
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_FLOAT_EQ(lists.beams[i].start.x, c.links[i].first) << c.limit << " " << i;
            EXPECT_FLOAT_EQ(lists.beams[i].end.x, c.links[i].second) << c.limit << " " << i;
            EXPECT_EQ(lists.beams[i].startDelay, c.delays[i]) << c.limit << " " << i;
        }
    }
}

TEST_F(SpawnItemsTest, EachHitTakesEveryFighterOfTheZoneRaisedByItsHeightAndNothingOutsideABattle)
{
    Object* attacker = chainScene();
    const std::array parts = {beamPart(rows::Placement{rows::EachHitLift{100.0f}}, 3)};
    spawn(parts, *attacker);
    ASSERT_EQ(lists.beams.size(), 4u);
    const float xs[] = {300.0f, 100.0f, 400.0f, 200.0f};  // cell order
    // Unlike a chain, every beam starts at the attacker, keeps the order of the cells and has the
    // same delay of 3. The height is scaled too: 100 * 0.15 = 15.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(lists.beams[i].start.x, 0.0f);
        EXPECT_FLOAT_EQ(lists.beams[i].end.x, xs[i]);
        EXPECT_NEAR(lists.beams[i].end.z, 100.0f * kScale, kClose);
        EXPECT_EQ(lists.beams[i].startDelay, 3u);
    }

    lists.beams.clear();
    // Only the flag is cleared; the fighters, the occupancy and the action stay filled in. The
    // empty lists below thus show that an inactive battle has no targets, whatever data it still
    // holds.
    world.battle.active = 0;
    rows::RibbonPart ribbon;
    ribbon.to = rows::Placement{rows::EachHitLift{0.0f}};
    rows::EmitterPart emitter;
    emitter.aim = rows::Placement{rows::ChainSpec{}};
    const std::array outside = {beamPart(rows::Placement{rows::EachHitLift{0.0f}}), EffectPart{EffectPartKind::Ribbon, ribbon},
                                EffectPart{EffectPartKind::Emitter, emitter}};
    spawn(outside, *attacker);
    EXPECT_TRUE(lists.beams.empty());
    EXPECT_TRUE(lists.ribbons.empty());
    EXPECT_TRUE(lists.emitters.empty());
}

TEST_F(SpawnItemsTest, TheSeventeenthFlashIsDroppedTheSixtyFifthUnderTheEngineRules)
{
    rows::LightPart light;
    light.range = 350;
    light.ticks = 3;
    Object* attacker = fx.actor("gunner", {});
    for (const auto& [engineRules, kept] : {std::pair{false, size_t{16}}, std::pair{true, size_t{64}}}) {
        lists.flashes.clear();
        world.rules.setProjectRules(engineRules);
        // One part more than the cap goes into a single call, so the limit has to hold within a
        // part list and not only between calls.
        const std::vector<EffectPart> parts(kept + 1, EffectPart{EffectPartKind::Light, light});
        spawn(parts, *attacker);
        EXPECT_EQ(lists.flashes.size(), kept);
    }
}

TEST_F(SpawnItemsTest, ACloudAdvancesTheSharedGeneratorByItsDrawCount)
{
    Object* attacker = fx.actor("gasser", {});
    // The counts cover no draw, one draw, an ordinary number and the largest uint32_t.
    for (const uint32_t draws : {0u, 1u, 11u, 4294967295u}) {
        lists.clouds.clear();
        rows::CloudPart cloud;
        cloud.at = rows::Placement{rows::TargetLift{130.0f}};
        cloud.c.effect = "gas2";
        cloud.c.fadeIn = 15;
        cloud.c.fadeOut = 30;
        cloud.c.ticks = 5;
        cloud.randDraws = draws;
        crt_rand::global.seed(99);
        // A private generator with the same seed shows where the shared one must stand afterwards.
        // Comparing the states catches one draw too many or too few, even with a count of 0.
        crt_rand::Lcg drawn;
        drawn.seed(99);
        drawn.jump(draws);
        const std::array parts = {EffectPart{EffectPartKind::Cloud, cloud}};
        spawn(parts, *attacker, {10.0f, 20.0f, 30.0f});
        EXPECT_EQ(crt_rand::global.state, drawn.state) << draws;
        ASSERT_EQ(lists.clouds.size(), 1u);
        const CloudPuff& puff = lists.clouds[0];
        EXPECT_EQ(puff.sprite.view(), "gas2");
        EXPECT_NEAR(puff.point.z, 30.0f + 130.0f * kScale, kClose);
        // The life is the whole course of the puff: 15 ticks of fade in, 5 of hold and 30 of fade
        // out.
        EXPECT_EQ(puff.life, 50u);
        EXPECT_EQ(puff.total, 30u);
        EXPECT_FLOAT_EQ(puff.size, 780.0f);
    }
    crt_rand::global.seed(5);
    crt_rand::Lcg eleven;
    eleven.seed(5);
    // The loop above trusts jump on both sides; here eleven single draws are made instead, which
    // ties the draw count to real calls of next.
    for (int i = 0; i < 11; ++i) (void)eleven.next();
    rows::CloudPart cloud;
    cloud.randDraws = 11;
    const std::array parts = {EffectPart{EffectPartKind::Cloud, cloud}};
    spawn(parts, *attacker);
    EXPECT_EQ(crt_rand::global.next(), eleven.next());
}

TEST_F(SpawnItemsTest, AnAttachHoldsTheModelAtTheHoldPointFromTheCurrentEffectTick)
{
    ASSERT_TRUE(world.rules.tunables().put("flash_time", tunables::Value::ofInt(7)).ok());
    Object* attacker = fx.actor("gunner", {});
    lists.effectTick = 41;
    rows::AttachPart attach;
    attach.effect = "nitro";
    attach.link = "two_hands";
    attach.offset = {1.0f, 2.0f, 3.0f};
    attach.rot = rows::AttachRotation{rows::Vec3{0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f}};
    // The duration is a sum of terms and a constant. The tunable set above replaces the fallback
    // of 5, so the life is 7 + 0.
    attach.ticks = {.terms = {{.name = "flash_time", .fallback = 5, .present = true}}, .constant = 0};
    const std::array parts = {EffectPart{EffectPartKind::Attach, attach}};
    spawn(parts, *attacker);
    ASSERT_EQ(lists.attachments.size(), 1u);
    const Attachment& held = lists.attachments[0];
    EXPECT_EQ(held.object, attacker);
    EXPECT_EQ(held.model.view(), "nitro");
    // The part names neither a second model nor a scale, so \"chaingun\" and 0.5 are defaults.
    EXPECT_EQ(held.secondModel.view(), "chaingun");
    EXPECT_EQ(held.holdPoint.view(), "two_hands");
    EXPECT_EQ(held.startTick, 41u);
    EXPECT_EQ(held.life, 7u);
    EXPECT_FLOAT_EQ(held.scale, 0.5f);
    // A quarter turn about z: x goes to y; the offset is the last column.
    const std::array<float, 12> want{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
    for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(held.pose[i], want[i], kClose) << i;
}

TEST_F(SpawnItemsTest, ALightSitsAheadOfTheAttackerInItsColourTunable)
{
    Object* attacker = fx.actor("gunner", {100.0f, 0.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f);
    // `at` is relative to the attacker: 200 ahead, 0 aside, 400 up. Facing along plus y from x =
    // 100, that gives (100, 30, 60).
    rows::LightPart light;
    light.at = {tunables::tunedAdjust("shot_light_displacement", 200), constantAdjust(0),
                tunables::tunedAdjust("shot_light_level", 400)};
    light.range = 350;
    light.ticks = 3;
    struct Case {
        bool colourSet;
        bool rangeAs;
        std::array<float, 3> colour;
        float radius;
    };
    // The order of the cases matters: the colour tunable stays in the table once it is put, so the
    // case that expects the default colour has to run first. rangeAs decides whether the range is
    // scaled, giving 52.5 instead of 350.
    for (const Case c : {Case{false, false, {1.0f, 128 / 255.0f, 64 / 255.0f}, 350.0f},
                         Case{true, true, {0.0f, 1.0f, 51 / 255.0f}, 350.0f * kScale}}) {
        lists.flashes.clear();
        if (c.colourSet) {
            ASSERT_TRUE(world.rules.tunables().put("shot_light_color", tunables::Value::ofColour(0, 255, 51)).ok());
        }
        light.rangeAs = c.rangeAs;
        const std::array parts = {EffectPart{EffectPartKind::Light, light}};
        spawn(parts, *attacker);
        ASSERT_EQ(lists.flashes.size(), 1u);
        const Flash& lit = lists.flashes[0];
        EXPECT_NEAR(lit.position.x, 100.0f, kClose);
        EXPECT_NEAR(lit.position.y, 200.0f * kScale, kClose);
        EXPECT_NEAR(lit.position.z, 400.0f * kScale, kClose);
        EXPECT_FLOAT_EQ(lit.red, c.colour[0]);
        EXPECT_FLOAT_EQ(lit.green, c.colour[1]);
        EXPECT_FLOAT_EQ(lit.blue, c.colour[2]);
        EXPECT_FLOAT_EQ(lit.radius, c.radius);
        EXPECT_EQ(lit.life, 3u);
    }
}

TEST_F(SpawnItemsTest, SoundsWaitInTheDelayedListAndAShakeReplacesTheLast)
{
    Object* attacker = fx.actor("gunner", {100.0f, 0.0f, 0.0f});
    // The old shake is longer than the new one, so the 12 expected below rules out both keeping
    // the larger value and adding the two to 42.
    world.play.camera.shakeTicks = 30;
    const std::array parts = {EffectPart{EffectPartKind::Sound, rows::SoundPart{"boom", 4}},
                              EffectPart{EffectPartKind::Shake, rows::IntSum{{}, 12}},
                              EffectPart{EffectPartKind::Code, rows::EffectCode::Ion}};
    spawn(parts, *attacker);
    ASSERT_EQ(world.sound.delayed.size(), 1u);
    const DelayedSound& waiting = world.sound.delayed[0];
    EXPECT_EQ(waiting.name, "boom");
    EXPECT_EQ(waiting.countdown, 4u);
    EXPECT_EQ(waiting.positional, 1u);
    // The sound waits at the attacker's place in the picture, not in the world, so the expected
    // position comes from the same projection.
    const PicturePoint at = projection::projectObject(world, *attacker);
    EXPECT_FLOAT_EQ(waiting.x, at.x);
    EXPECT_FLOAT_EQ(waiting.y, at.y);
    EXPECT_EQ(world.play.camera.shakeTicks, 12u);
}

TEST_F(SpawnItemsTest, CountsReadFromRowsAreBoundedWhereSpawned)
{
    Object* attacker = fx.actor("flamer", {});
    rows::EmitterPart emitter;
    emitter.at = rows::Placement{rows::AdjustVec3{constantAdjust(0), constantAdjust(0), constantAdjust(0)}};
    emitter.aim = rows::Placement{rows::TargetLift{0.0f}};
    // Each of these values is outside what the record can hold or should hold. In C++ the
    // conversion of NaN or of -4 to an unsigned integer is undefined, so the bounds have to be
    // applied while the values are still floats.
    emitter.max = constantAdjust(5000.0f);
    emitter.timer = constantAdjust(std::numeric_limits<float>::quiet_NaN());
    emitter.life = constantAdjust(-4.0f);
    rows::RibbonPart ribbon;
    ribbon.from = emitter.at;
    ribbon.to = emitter.aim;
    ribbon.look.maxPoints = 100000;
    const std::array parts = {EffectPart{EffectPartKind::Emitter, emitter}, EffectPart{EffectPartKind::Ribbon, ribbon}};
    spawn(parts, *attacker, {1000.0f, 0.0f, 0.0f});
    ASSERT_EQ(lists.emitters.size(), 1u);
    // The part's `timer` becomes the life of the emitter and its `life` becomes the lifetime of a
    // particle. 5000 is cut to 180, and NaN and -4 both end as 0.
    EXPECT_EQ(lists.emitters[0].spawnLimit, 180u);
    EXPECT_EQ(lists.emitters[0].life, 0);
    EXPECT_EQ(lists.emitters[0].particleLifetime, 0u);
    ASSERT_EQ(lists.ribbons.size(), 1u);
    // The look's 100000 points are cut to 400, which bounds how far the point list of one ribbon
    // can grow.
    EXPECT_EQ(lists.ribbons[0].pointLimit, 400u);
}

TEST_F(SpawnItemsTest, AnEmitterAimsFromItsSourceTowardItsTarget)
{
    Object* attacker = fx.actor("flamer", {0.0f, 0.0f, 0.0f});
    rows::EmitterPart emitter;
    emitter.at = rows::Placement{rows::AdjustVec3{constantAdjust(0), constantAdjust(0), constantAdjust(0)}};
    emitter.aim = rows::Placement{rows::TargetLift{0.0f}};
    emitter.ahead = constantAdjust(100.0f);
    emitter.speed = constantAdjust(20.0f);
    emitter.timer = constantAdjust(90.0f);
    emitter.link = "two_hands";
    emitter.rot = -0.8f;
    emitter.holdsAttack = true;
    rows::EmitterLook look;
    look.sprite = "flame3";
    emitter.look = look;
    const std::array parts = {EffectPart{EffectPartKind::Emitter, emitter}};
    // The target is 500 away along plus y, but only its direction counts: the start lies 100 *
    // 0.15 = 15 along it and the velocity is 20 * 0.15 = 3.
    spawn(parts, *attacker, {0.0f, 500.0f, 0.0f});
    ASSERT_EQ(lists.emitters.size(), 1u);
    const Emitter& made = lists.emitters[0];
    EXPECT_EQ(made.owner, attacker);
    EXPECT_EQ(made.firstPoint.view(), "two_hands");
    EXPECT_FLOAT_EQ(made.turnAngle, -0.8f);
    EXPECT_NEAR(made.start.y, 100.0f * kScale, kClose);
    EXPECT_NEAR(made.velocity.y, 20.0f * kScale, kClose);
    EXPECT_EQ(made.life, 90);
    // The limit of 74, the particle lifetime of 16 and the channel value of 8 are not set by the
    // part; they are defaults that a change to the part or its look would move.
    EXPECT_EQ(made.spawnLimit, 74u);
    EXPECT_EQ(made.particleLifetime, 16u);
    EXPECT_EQ(made.sprite.view(), "flame3");
    EXPECT_EQ(made.ownChannels, 1u);
    EXPECT_FLOAT_EQ(made.channels[0].value, 8.0f);
    EXPECT_EQ(made.holdsAttack, 1u);
}

TEST_F(SpawnItemsTest, AMeshAndARibbonTakeTheirLooks)
{
    Object* attacker = fx.actor("caster", {0.0f, 0.0f, 0.0f});
    rows::MeshPart mesh;
    mesh.at = rows::Placement{rows::TargetLift{10.0f}};
    mesh.s.material = "glow";
    rows::RibbonPart ribbon;
    ribbon.from = rows::Placement{rows::TowardSpec{constantAdjust(120.0f), constantAdjust(450.0f)}};
    ribbon.to = rows::Placement{rows::TargetLift{0.0f}};
    ribbon.delay = 2;
    const std::array parts = {EffectPart{EffectPartKind::Mesh, mesh}, EffectPart{EffectPartKind::Ribbon, ribbon}};
    spawn(parts, *attacker, {1000.0f, 0.0f, 0.0f});
    ASSERT_EQ(lists.meshEffects.size(), 1u);
    const MeshEffect& shown = lists.meshEffects[0];
    // Of the look only the material is set, so the model, size, countdown and channel ticks
    // checked here are defaults.
    EXPECT_EQ(shown.model.view(), "beam");
    EXPECT_EQ(shown.colorRow.view(), "glow");
    EXPECT_NEAR(shown.point.z, 10.0f * kScale, kClose);
    EXPECT_FLOAT_EQ(shown.size, 8.0f);
    EXPECT_EQ(shown.countdown, 200u);
    EXPECT_EQ(shown.alphaFloorOn, 1u);
    EXPECT_EQ(shown.channels[1].reversalTick, 60u);
    ASSERT_EQ(lists.ribbons.size(), 1u);
    const Ribbon& band = lists.ribbons[0];
    EXPECT_EQ(band.sprite.view(), "blaster");
    // A new ribbon holds just its starting point: 120 * 0.15 = 18 toward the target and 450 * 0.15
    // = 67.5 up.
    EXPECT_EQ(band.pointCount, 1u);
    EXPECT_NEAR(band.points[0].x, 120.0f * kScale, kClose);
    EXPECT_NEAR(band.points[0].z, 450.0f * kScale, kClose);
    EXPECT_NEAR(band.driftStep, 60.0f * kScale, kClose);
    EXPECT_EQ(band.colorDelay, 2u);
    EXPECT_EQ(band.life, 120u);
    // The ends are 982 apart on the floor, so 900 is a loose lower bound rather than the exact
    // reach.
    EXPECT_GT(band.reach, 900.0f);
}

TEST_F(SpawnItemsTest, ABitmapShowsAtTheMuzzleOrAtThePointInItsColour)
{
    ASSERT_TRUE(world.rules.tunables().put("smoke_rgb", tunables::Value::ofColour(51, 102, 255)).ok());
    Object* attacker = fx.actor("gunner", {100.0f, 0.0f, 0.0f});
    rows::BitmapPart muzzle;
    muzzle.b.effect = "smoke2";
    muzzle.b.frames = 12;
    muzzle.b.rgb = {0.5f, 0.25f, 1.0f};
    muzzle.at = rows::BitmapAnchor::Muzzle;
    // No such tunable is put in the table, so the fallback of 200 is used, and as a sprite size it
    // is not scaled by the level.
    muzzle.size = tunables::tunedAdjust("attack_dartgun_smoke_scale", 200);
    rows::BitmapPart atPoint;
    atPoint.b.effect = "KulaExpl";
    atPoint.b.size = 40;
    atPoint.b.delay = 3;
    atPoint.lift = 100;
    atPoint.rgb = tunables::ColorAdjust{"smoke_rgb", {255, 255, 255}};
    rows::BitmapPart tooLong;
    // One byte more than an effect name can keep. The part is dropped whole rather than shown
    // under a shortened name, and the two parts before it still spawn.
    const std::string longName(kEffectNameCapacity + 1, 's');
    tooLong.b.effect = longName;
    const std::array parts = {EffectPart{EffectPartKind::Bitmap, muzzle}, EffectPart{EffectPartKind::Bitmap, atPoint},
                              EffectPart{EffectPartKind::Bitmap, tooLong}};
    spawn(parts, *attacker, {10.0f, 20.0f, 30.0f});
    ASSERT_EQ(lists.sprites.size(), 2u) << "a name too long to keep shows nothing";
    const SpriteEffect& smoke = lists.sprites[0];
    EXPECT_EQ(smoke.sprite.view(), "smoke2");
    // The muzzle is the launch point of the attacker, not the point passed to spawn: (100 + 33,
    // -1.5, 79.5).
    EXPECT_NEAR(smoke.point.x, 100.0f + 220.0f * kScale, kClose);
    EXPECT_NEAR(smoke.point.y, -10.0f * kScale, kClose);
    EXPECT_NEAR(smoke.point.z, 530.0f * kScale, kClose);
    EXPECT_FLOAT_EQ(smoke.size, 200.0f);
    EXPECT_EQ(smoke.frameCount, 12u);
    EXPECT_FLOAT_EQ(smoke.red, 0.5f);
    EXPECT_FLOAT_EQ(smoke.green, 0.25f);
    const SpriteEffect& ball = lists.sprites[1];
    EXPECT_EQ(ball.sprite.view(), "KulaExpl");
    EXPECT_NEAR(ball.point.x, 10.0f, kClose);
    EXPECT_NEAR(ball.point.z, 30.0f + 100.0f * kScale, kClose);
    EXPECT_FLOAT_EQ(ball.size, 40.0f);
    EXPECT_EQ(ball.startDelay, 3);
    // The colour tunable wins over the white fallback, and its bytes are divided by 255: 51 gives
    // 0.2 and 102 gives 0.4.
    EXPECT_FLOAT_EQ(ball.red, 0.2f);
    EXPECT_FLOAT_EQ(ball.green, 0.4f);
    EXPECT_FLOAT_EQ(ball.blue, 1.0f);
}

TEST_F(SpawnItemsTest, AnExplosionPartRaisesThePointByItsTerm)
{
    Object* attacker = fx.actor("thrower", {});
    // The payload is the height term itself. Its tunable is not set, so the fallback of 250 raises
    // the sprite by 37.5, from 30 to 67.5.
    const std::array parts = {EffectPart{EffectPartKind::Explosion, tunables::tunedAdjust("attack_grenade_exp", 250)}};
    spawn(parts, *attacker, {10.0f, 20.0f, 30.0f});
    ASSERT_EQ(lists.sprites.size(), 1u);
    EXPECT_NEAR(lists.sprites[0].point.x, 10.0f, kClose);
    EXPECT_NEAR(lists.sprites[0].point.z, 30.0f + 250.0f * kScale, kClose);
}

} // namespace
} // namespace qm
