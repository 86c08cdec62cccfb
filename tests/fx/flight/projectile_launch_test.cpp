// Projectile launch: the arc's closed form and its defaults for values that
// would divide by nothing, the trail and angle settings with their
// per-weapon overrides, serials that never give 0, and the after-image.
#include "fx/flight/ballistic_arc.h"
#include "fx/flight/projectile_launch.h"

#include "core/world/world.h"
#include "fx/fx_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qm {
namespace {

// Bound for times, directions and positions. Speeds get 1e-2 in expectArc instead: the plain case
// below has a vertical speed of about 441, and float rounding grows with the size of the value.
constexpr float kArcNear = 1e-4f;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The arc worked out the long way: T from the lift, vz, vh, and the direction.
effects::Arc closedForm(rows::Vec3 s, rows::Vec3 e, float angle, float g, float k)
{
    const float dx = e.x - s.x, dy = e.y - s.y, dz = e.z - s.z;
    const float straight = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The distance is the full 3D one, height included, not its ground part, and both lengths are
    // divided by k. h is above 0 for a target below the start: 100 in the plain case, with d about
    // 509.9.
    const float d = straight / k, h = (s.z - e.z) / k;
    effects::Arc arc;
    // The floor under the lift keeps the root above 0, since the next line divides by the time.
    // Plain case: 509.9 * tan(0.9) + 100 is about 742.6, so the time is sqrt(1485.1 / 700), about
    // 1.457.
    arc.time = std::sqrt(2.0f * std::max(d * std::tan(angle) + h, 0.0001f) / g);
    // Solved from -h = vz * T - g * T * T / 2, so that the flight ends h below its start. Plain
    // case: 509.8 - 68.7 gives about 441.
    arc.verticalSpeed = g * arc.time / 2.0f - h / arc.time;
    arc.horizontalSpeed = arc.verticalSpeed / std::tan(angle);
    if (straight > 0.001f) arc.direction = {dx / straight, dy / straight, dz / straight};
    return arc;
}

void expectArc(const effects::Arc& got, const effects::Arc& want, const char* what)
{
    EXPECT_NEAR(got.time, want.time, kArcNear) << what;
    EXPECT_NEAR(got.verticalSpeed, want.verticalSpeed, 1e-2f) << what;
    EXPECT_NEAR(got.horizontalSpeed, want.horizontalSpeed, 1e-2f) << what;
    EXPECT_NEAR(got.direction.x, want.direction.x, kArcNear) << what;
    EXPECT_NEAR(got.direction.y, want.direction.y, kArcNear) << what;
    EXPECT_NEAR(got.direction.z, want.direction.z, kArcNear) << what;
}

TEST(BallisticArc, MatchesTheClosedFormAndTakesDefaultsForUnusableValues)
{
    struct Case {
        const char* what;
        rows::Vec3 start, end;
        float angle, gravity, moveScale;
        // What the arc must equal: the closed form under these.
        float wantAngle, wantGravity, wantScale;
    };
    const rows::Vec3 s{0, 0, 100}, e{300, 400, 0};
    // One value is spoiled at a time, so a failing label points at one default: scale 1, gravity
    // 700 or angle 0.9. NaN needs rows of its own because it compares false with everything, and a
    // guard written as value <= 0 would let it through.
    const Case cases[] = {
        {"plain", s, e, 0.9f, 700.0f, 1.0f, 0.9f, 700.0f, 1.0f},
        {"other angle, gravity and scale", s, e, 0.6f, 500.0f, 2.5f, 0.6f, 500.0f, 2.5f},
        {"target far below", {0, 0, 5000}, {100, 0, 0}, 0.9f, 700.0f, 1.0f, 0.9f, 700.0f, 1.0f},
        {"scale 0", s, e, 0.9f, 700.0f, 0.0f, 0.9f, 700.0f, 1.0f},
        {"scale below 0", s, e, 0.9f, 700.0f, -2.0f, 0.9f, 700.0f, 1.0f},
        {"scale NaN", s, e, 0.9f, 700.0f, kNan, 0.9f, 700.0f, 1.0f},
        {"gravity 0", s, e, 0.9f, 0.0f, 1.0f, 0.9f, 700.0f, 1.0f},
        {"gravity below 0", s, e, 0.9f, -9.0f, 1.0f, 0.9f, 700.0f, 1.0f},
        {"gravity NaN", s, e, 0.9f, kNan, 1.0f, 0.9f, 700.0f, 1.0f},
        {"angle 0", s, e, 0.0f, 700.0f, 1.0f, 0.9f, 700.0f, 1.0f},
        {"angle below 0", s, e, -0.5f, 700.0f, 1.0f, 0.9f, 700.0f, 1.0f},
        {"angle NaN", s, e, kNan, 700.0f, 1.0f, 0.9f, 700.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const effects::Arc arc = effects::solveArc({c.start, c.end, c.angle, c.gravity, c.moveScale});
        expectArc(arc, closedForm(c.start, c.end, c.wantAngle, c.wantGravity, c.wantScale), c.what);
        EXPECT_TRUE(std::isfinite(arc.time) && arc.time > 0.0f) << c.what;
    }
}

TEST(BallisticArc, CoincidentPointsFlyAlongPlusXForTheLeastTime)
{
    // Distance and drop are both 0 here, so the floor of 0.0001 alone sets the time: sqrt(0.0002 /
    // 700), about 0.00053. There is no direction to normalise, and the solver must give plus x
    // rather than NaN.
    const effects::Arc arc = effects::solveArc({{5, 5, 5}, {5, 5, 5}, 0.9f, 700.0f, 1.0f});
    EXPECT_FLOAT_EQ(arc.time, std::sqrt(2.0f * 0.0001f / 700.0f));
    EXPECT_EQ(arc.direction.x, 1.0f);
    EXPECT_EQ(arc.direction.y, 0.0f);
    EXPECT_EQ(arc.direction.z, 0.0f);
    const rows::Vec3 straight = effects::straightDirection({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(straight.x, 1.0f);
    EXPECT_EQ(straight.y, 0.0f);
}

class ProjectileLaunchTest : public ::testing::Test {
public:
    testing::FxRig rig;
    World& world = rig.world;
    Object* thrower = rig.actor("thrower", 100.0f, 0.0f, 0.0f);

    rows::Flight flight() const
    {
        rows::Flight f;
        f.pr.target = {500.0f, 0.0f, 0.0f};
        return f;
    }
};

TEST_F(ProjectileLaunchTest, RocketTrailLengthIsClampedToAByte)
{
    struct Case {
        const char* setting;
        uint8_t want;
    };
    // The value is clamped before it becomes a byte: a plain conversion would turn 300 into 44 and
    // -5 into 251. A float setting loses its fraction, so 31.9 gives 31, not 32.
    const Case cases[] = {
        {"", 20},
        {"Setting(name = \"rocket1_trail_len\", int = 300)", 255},
        {"Setting(name = \"rocket1_trail_len\", int = -5)", 0},
        {"Setting(name = \"rocket1_trail_len\", float = 31.9)", 31},
    };
    for (const Case& c : cases) {
        testing::FxRig own;
        if (*c.setting) own.publish(c.setting);
        Object* a = own.actor("a", 0, 0, 0);
        rows::Flight f;
        f.rocketTrail = true;
        const Projectile p = effects::buildProjectile(own.world, *a, f, Projectile{}, false, nullptr);
        EXPECT_EQ(p.trailLen, c.want) << c.setting;
        EXPECT_FLOAT_EQ(p.trailSize, 50.0f);
        EXPECT_FLOAT_EQ(p.trailBack, 140.0f);
        EXPECT_EQ(p.trailPeriod, 2u);
    }
}

TEST_F(ProjectileLaunchTest, AnAngleRowKeyedByTheWeaponsNameBeatsItsClassAndTheTunable)
{
    rig.publish(R"(
        Setting(name = "attack_grenade_angle", float = 0.5);
        Setting(name = "attack_grenade_angle", weapon_class = "launcher", float = 0.6);
        Setting(name = "attack_grenade_angle", weapon_class = "tube7", float = 0.7);
        Setting(name = "attack_ball_ms", weapon_class = "launcher", int = 2)
    )");
    struct Case {
        rules::RowKey key;
        bool keyed;
        float angle, ballMs;
    };
    // The key's own name goes before its class, and the class before the unkeyed row: tube7 gets
    // 0.7, tube1 has no row and takes launcher's 0.6, the mortar matches neither and takes 0.5.
    // The last case passes a null key, so its names count for nothing. Where no ball row applies,
    // the value is 0.8.
    const Case cases[] = {
        {{"launcher", "tube7", 0}, true, 0.7f, 2.0f},
        {{"launcher", "tube1", 0}, true, 0.6f, 2.0f},
        {{"mortar", "m1", 0}, true, 0.5f, 0.8f},
        {{"launcher", "tube7", 0}, false, 0.5f, 0.8f},
    };
    for (const Case& c : cases) {
        const Projectile p =
            effects::buildProjectile(world, *thrower, flight(), Projectile{}, false, c.keyed ? &c.key : nullptr);
        ASSERT_TRUE(p.angle && p.ballMs);
        EXPECT_FLOAT_EQ(*p.angle, c.angle) << c.key.ownName;
        EXPECT_FLOAT_EQ(*p.ballMs, c.ballMs) << c.key.ownName;
    }
}

TEST_F(ProjectileLaunchTest, TheLaunchPointIsTheSecondOneForASecondShotWhenGiven)
{
    rows::Flight f = flight();
    f.start = rows::AdjustVec3{rows::constantAdjust(100.0f), rows::constantAdjust(0.0f), rows::constantAdjust(400.0f)};
    Projectile proto;
    proto.start = {1.0f, 2.0f, 3.0f};
    const float s = 0.15f;  // no level object
    // The second shot is asked for, but start2 is unset, so start still applies. Its offsets are
    // scaled and added to the thrower's position: x is 100 + 15 = 115 and z is 60.
    const Projectile first = effects::buildProjectile(world, *thrower, f, proto, true, nullptr);
    EXPECT_NEAR(first.start.x, 100.0f + 100.0f * s, kArcNear);
    EXPECT_NEAR(first.pos.z, 400.0f * s, kArcNear);
    f.start2 = rows::AdjustVec3{rows::constantAdjust(0.0f), rows::constantAdjust(0.0f), rows::constantAdjust(10.0f)};
    const Projectile second = effects::buildProjectile(world, *thrower, f, proto, true, nullptr);
    EXPECT_NEAR(second.start.x, 100.0f, kArcNear);
    EXPECT_NEAR(second.start.z, 10.0f * s, kArcNear);
    f.start.reset();
    f.start2.reset();
    // With neither start given, the prototype's point stays as it is and is not moved to the
    // thrower. The prototype sets no pos, so a pos.y of 2 shows that pos is taken from the start.
    const Projectile kept = effects::buildProjectile(world, *thrower, f, proto, false, nullptr);
    EXPECT_EQ(kept.start.y, 2.0f);
    EXPECT_EQ(kept.pos.y, 2.0f);
}

TEST_F(ProjectileLaunchTest, SerialsStartAtOneAndSkipZeroOnWrap)
{
    Projectile p;
    p.target = {10.0f, 0.0f, 0.0f};
    EXPECT_EQ(effects::addProjectile(world, p), 1u);
    EXPECT_EQ(effects::addProjectile(world, p), 2u);
    // The counter holds the next serial to give. After the largest value it wraps to 0, which is
    // what launchProjectile returns for no launch, so 0 is skipped and the next serial is 1,
    // shared here with the first projectile still in the list.
    world.effects.projectileSerial = std::numeric_limits<uint32_t>::max();
    EXPECT_EQ(effects::addProjectile(world, p), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(effects::addProjectile(world, p), 1u);
    ASSERT_EQ(world.effects.projectiles.size(), 4u);
    EXPECT_EQ(world.effects.projectiles[0].id, 1u);
    EXPECT_EQ(world.effects.projectiles[0].dir.x, 1.0f);
    EXPECT_TRUE(effectLists::projectileFlying(world.effects, 2));
    // A landed entry stays in the list but no longer counts as flying, the same answer as for a
    // serial that is not there.
    world.effects.projectiles[1].landed = 1;
    EXPECT_FALSE(effectLists::projectileFlying(world.effects, 2));
    EXPECT_FALSE(effectLists::projectileFlying(world.effects, 77));
}

TEST_F(ProjectileLaunchTest, AnArcFlightIsSolvedWithItsAngleAndTheGravityTunable)
{
    rig.publish(R"(Setting(name = "gravity", float = 500.0))");
    Projectile p;
    p.arc = true;
    p.angle = 0.6f;
    p.k = 2.0f;
    p.start = {0.0f, 0.0f, 50.0f};
    p.target = {300.0f, 400.0f, 0.0f};
    ASSERT_EQ(effects::addProjectile(world, p), 1u);
    const Projectile& added = world.effects.projectiles[0];
    // Gravity 500 gives a time near 0.887; the default of 700 would give about 0.750, so a tunable
    // left unread fails the next check.
    const effects::Arc want = closedForm(p.start, p.target, 0.6f, 500.0f, 2.0f);
    EXPECT_NEAR(added.t, want.time, kArcNear);
    EXPECT_NEAR(added.vz, want.verticalSpeed, 1e-2f);
    EXPECT_NEAR(added.vh, want.horizontalSpeed, 1e-2f);
    // This 0.6 is not the launch angle but 300 / 500, the x share of the ground distance. The root
    // adds the drop of 50, which gives about 0.597.
    EXPECT_NEAR(added.dir.x, 0.6f * 500.0f / std::sqrt(500.0f * 500.0f + 50.0f * 50.0f), kArcNear);
}

TEST_F(ProjectileLaunchTest, ATrailSpriteWithPointsAddsAnAfterImageTiedToTheSerial)
{
    struct Case {
        std::string_view sprite;
        uint8_t length;
        uint32_t period;
        bool trail;
        uint8_t capacity;
        uint32_t interval;
    };
    // The length is capped at 32 points, so 40 gives 32 while 5 stays, and a period of 0 becomes
    // an interval of 1. A length of 0 adds no after-image; the zeros for capacity and interval in
    // such rows are not compared.
    const Case cases[] = {
        {"smoke1", 40, 0, true, 32, 1},
        {"smoke1", 5, 3, true, 5, 3},
        {"smoke1", 0, 2, false, 0, 0},
        {"", 12, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        world.effects.afterImages.clear();
        Projectile p;
        p.target = {10.0f, 0.0f, 0.0f};
        p.trail = c.sprite;
        p.trailLen = c.length;
        p.trailPeriod = c.period;
        p.trailSize = 50.0f;
        p.trailSizeFade = -0.3f;
        p.trailRgb = {0.5f, 0.25f, 1.0f};
        const uint32_t serial = effects::addProjectile(world, p);
        EXPECT_EQ(world.effects.projectiles.back().trailLink, c.trail ? 1 : 0);
        ASSERT_EQ(world.effects.afterImages.size(), c.trail ? 1u : 0u) << int(c.length);
        if (!c.trail) continue;
        const AfterImage& trail = world.effects.afterImages[0];
        EXPECT_EQ(trail.projectileId, serial);
        EXPECT_EQ(trail.sprite.view(), "smoke1");
        EXPECT_EQ(trail.capacity, c.capacity);
        EXPECT_EQ(trail.interval, c.interval);
        EXPECT_EQ(trail.count, 0);
        EXPECT_EQ(trail.head, 0);
        EXPECT_EQ(trail.skip, 0);
        EXPECT_FLOAT_EQ(trail.size, 50.0f);
        // The fade's sign is turned: -0.3 on the projectile is stored as a step of 0.3.
        EXPECT_FLOAT_EQ(trail.sizeStep, 0.3f);
        EXPECT_FLOAT_EQ(trail.colour[1], 0.25f);
    }
}

TEST_F(ProjectileLaunchTest, AProjectileKeepsCopiesOfItsNamesOnceTheRowsAreGone)
{
    std::string mesh = "grenade_model", sprite = "kula", trail = "smoke1", hand = "hand_r";
    const std::string tooLong(kEffectNameCapacity + 1, 'x');
    Projectile p;
    p.target = {10.0f, 0.0f, 0.0f};
    p.mesh = mesh;
    p.effect = sprite;
    p.trail = trail;
    p.trailLen = 4;
    p.holdLinks = {hand, tooLong};
    ASSERT_EQ(effects::addProjectile(world, p), 1u);
    // Overwriting at the same length leaves the strings' storage in place, so a view kept by
    // mistake would read question marks and fail the checks below instead of reading freed memory.
    for (std::string* name : {&mesh, &sprite, &trail, &hand}) name->assign(name->size(), '?');
    const Projectile& kept = world.effects.projectiles[0];
    EXPECT_EQ(kept.meshName.view(), "grenade_model");
    EXPECT_EQ(kept.spriteName.view(), "kula");
    EXPECT_EQ(kept.trailName.view(), "smoke1");
    EXPECT_EQ(kept.holdLinkNames[0].view(), "hand_r");
    EXPECT_TRUE(kept.holdLinkNames[1].empty()) << "a name too long for its copy is dropped";
    // The views are emptied on the stored projectile, so none of these still points at text owned
    // by the rows; the copied names take their place. The after-image holds its own copy as well.
    EXPECT_TRUE(kept.mesh.empty() && kept.effect.empty() && kept.trail.empty() && kept.holdLinks.first.empty());
    ASSERT_EQ(world.effects.afterImages.size(), 1u);
    EXPECT_EQ(world.effects.afterImages[0].sprite.view(), "smoke1");
}

} // namespace
} // namespace qm
