// Where effect parts are placed: points fixed to the attacker and turned by
// its facing, floor directions, and each emission's point.
#include "fx/spawn/placement.h"

#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qm {
namespace {

// Compares computed effect points and floor directions with values worked out by hand. Each test
// makes an actor at a chosen position and angle, hands it to launchPoint, directionTo or
// emitPoint, and checks the result within a small tolerance. emitPoint also reads the world for
// its level scale and tunables, so a tunable must be put in place before the call.
constexpr float kPlacementNear = 1e-3f;

class PlacementTest : public ::testing::Test {
public:
    testing::WorldHarness harness;
    World& world = harness.world;

    // The angle is declared as TypeKind::Other because the tests store a float, an int or a bool
    // in it. An empty optional skips the write and so gives an attacker without an angle.
    Object* actor(std::string_view name, float x, float y, float z, std::optional<Value> angle)
    {
        Class* cls = harness.makeClass(std::string(name) + "_class",
                                       {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float},
                                        {"angle", TypeKind::Other}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        objectVars::setPosition(*object, x, y, z);
        if (angle) objectVars::angle(*object)->value = *angle;
        return object;
    }
};

void expectPoint(EffectPoint got, EffectPoint want)
{
    EXPECT_NEAR(got.x, want.x, kPlacementNear);
    EXPECT_NEAR(got.y, want.y, kPlacementNear);
    EXPECT_NEAR(got.z, want.z, kPlacementNear);
}

TEST_F(PlacementTest, LaunchPointTurnsTheOffsetsByTheAttackersAngle)
{
    struct Case {
        std::optional<Value> angle;
        EffectPoint want;
    };
    const float half = std::numbers::pi_v<float> / 2.0f;
    // For angle a and scale 2, x gains 2(220 cos a + 10 sin a) and y gains 2(220 sin a - 10 cos
    // a), while z is only scaled. No angle and the int 0 both give (540, 30, 1070), a quarter turn
    // gives (120, 490, 1070), and true is read as one radian.
    const Case cases[] = {
        {std::nullopt, {100.0f + 2.0f * 220.0f, 50.0f - 2.0f * 10.0f, 10.0f + 2.0f * 530.0f}},
        {Value::ofFloat(half), {100.0f + 2.0f * 10.0f, 50.0f + 2.0f * 220.0f, 10.0f + 2.0f * 530.0f}},
        {Value::ofInt(0), {100.0f + 2.0f * 220.0f, 50.0f - 2.0f * 10.0f, 10.0f + 2.0f * 530.0f}},
        {Value::ofBool(true), {100.0f + 2.0f * (220.0f * std::cos(1.0f) + 10.0f * std::sin(1.0f)),
                               50.0f + 2.0f * (220.0f * std::sin(1.0f) - 10.0f * std::cos(1.0f)), 1070.0f}},
    };
    for (const Case& c : cases) {
        Object* a = actor("shooter", 100.0f, 50.0f, 10.0f, c.angle);
        expectPoint(effects::launchPoint(*a, {220.0f, 10.0f, 530.0f}, 2.0f), c.want);
    }
}

TEST_F(PlacementTest, AnAttackerWithoutAngleLaunchesAlongPlusX)
{
    Object* a = actor("shooter", 0.0f, 0.0f, 0.0f, std::nullopt);
    expectPoint(effects::launchPoint(*a, {100.0f, 0.0f, 0.0f}, 1.0f), {100.0f, 0.0f, 0.0f});
}

TEST_F(PlacementTest, DirectionToIsUnitWithLengthOrTheFacingForCoincidentPoints)
{
    Object* a = actor("shooter", 0.0f, 0.0f, 0.0f, Value::ofFloat(std::numbers::pi_v<float>));
    // Height plays no part: the floor step is (3, 4), so the length is 5 and the direction (0.6,
    // 0.8).
    const effects::FloorDirection d = effects::directionTo(*a, {1.0f, 1.0f, 5.0f}, {4.0f, 5.0f, -9.0f});
    EXPECT_NEAR(d.x, 0.6f, kPlacementNear);
    EXPECT_NEAR(d.y, 0.8f, kPlacementNear);
    EXPECT_NEAR(d.length, 5.0f, kPlacementNear);
    // The two points differ only in z, so they coincide on the floor; the facing of pi then stands
    // in as (-1, 0), with length 0 to tell the cases apart.
    const effects::FloorDirection same = effects::directionTo(*a, {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 9.0f});
    EXPECT_NEAR(same.x, -1.0f, kPlacementNear);
    EXPECT_NEAR(same.y, 0.0f, kPlacementNear);
    EXPECT_EQ(same.length, 0.0f);
}

TEST_F(PlacementTest, EmitPointOfEachEmission)
{
    using rows::constantAdjust;
    Object* a = actor("shooter", 100.0f, 0.0f, 0.0f, std::nullopt);
    const float s = effects::levelScale(world);
    ASSERT_FLOAT_EQ(s, 0.15f);
    const EffectPoint target{400.0f, 400.0f, 20.0f};
    struct Case {
        rows::Placement emission;
        EffectPoint want;
    };
    // The sky vector runs from the target to a point high above the attacker, about (-300, -400,
    // 130) and 516.6 long. The emission lies 50 * 0.15 = 7.5 units along it from the target, near
    // (395.6, 394.2, 21.9).
    const float skyX = 0.1f * s + 100.0f - 400.0f, skyY = -400.0f, skyZ = s * 1000.0f - 20.0f;
    const float skyLength = std::sqrt(skyX * skyX + skyY * skyY + skyZ * skyZ);
    const float skyK = s * 50.0f / skyLength;
    // The attacker is at x = 100, so the floor direction to the target is (300, 400) / 500 = (0.6,
    // 0.8), and the toward case lands on (109, 12, 4.5).
    const Case cases[] = {
        {{rows::AdjustVec3{constantAdjust(10.0f), constantAdjust(0.0f), constantAdjust(20.0f)}},
         {100.0f + 10.0f * s, 0.0f, 20.0f * s}},
        {{rows::TowardSpec{constantAdjust(100.0f), constantAdjust(30.0f)}},
         {100.0f + 100.0f * s * 0.6f, 100.0f * s * 0.8f, 30.0f * s}},
        {{rows::TargetLift{40.0f}}, {400.0f, 400.0f, 20.0f + 40.0f * s}},
        {{rows::EachHitLift{0.0f}}, target},
        {{rows::SkySpec{constantAdjust(1000.0f), constantAdjust(50.0f)}},
         {400.0f + skyX * skyK, 400.0f + skyY * skyK, 20.0f + skyZ * skyK}},
        {{rows::ChainSpec{10.0f, 2, 5}}, {400.0f, 400.0f, 20.0f + 10.0f * s}},
    };
    for (const Case& c : cases) expectPoint(effects::emitPoint(world, *a, c.emission, target), c.want);
}

TEST_F(PlacementTest, EmissionTermsReadTheirTunables)
{
    ASSERT_TRUE(world.rules.tunables().put("toward_r", tunables::Value::ofFloat(200.0f)).ok());
    Object* a = actor("shooter", 0.0f, 0.0f, 0.0f, std::nullopt);
    // The stored 200 must win over the fallback of 5: the point is at x = 30, where the fallback
    // would give 0.75.
    const rows::Placement toward{rows::TowardSpec{tunables::tunedAdjust("toward_r", 5.0f), rows::constantAdjust(0.0f)}};
    expectPoint(effects::emitPoint(world, *a, toward, {10.0f, 0.0f, 0.0f}), {200.0f * 0.15f, 0.0f, 0.0f});
}

} // namespace
} // namespace qm
