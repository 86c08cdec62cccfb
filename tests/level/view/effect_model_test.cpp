// An effect model's frame: its forward axis (model +z) along the direction,
// its x across and its y up, rolled by the turn angle about the forward axis
// and stretched along it; and the copy of a model's polygons.
#include "level/model_fakes.h"
#include "level/view/textured_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory_resource>
#include <numbers>

namespace qm {
namespace {

TEST(EffectModelFrame, AxesFollowTheDirectionTurnAndStretch)
{
    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    struct Row {
        const char* name;
        std::array<float, 3> direction;
        float turn;
        float stretch;
        modelFrames::Position local;
        EffectPoint world;  // from the point (10, 20, 30), scale 2 × unit 1
    };
    const Row rows[] = {
        {"forward along +x", {1, 0, 0}, 0, 1, {0, 0, 1}, {12, 20, 30}},
        {"x across, to the left of +x", {1, 0, 0}, 0, 1, {1, 0, 0}, {10, 22, 30}},
        {"y up", {1, 0, 0}, 0, 1, {0, 1, 0}, {10, 20, 32}},
        {"forward along +y", {0, 5, 0}, 0, 1, {0, 0, 1}, {10, 22, 30}},
        {"x across, +y ahead", {0, 5, 0}, 0, 1, {1, 0, 0}, {8, 20, 30}},
        {"forward straight up", {0, 0, 3}, 0, 1, {0, 0, 1}, {10, 20, 32}},
        {"up tips back when facing up", {0, 0, 3}, 0, 1, {0, 1, 0}, {8, 20, 30}},
        {"a quarter turn rolls x up", {1, 0, 0}, kQuarter, 1, {1, 0, 0}, {10, 20, 32}},
        {"a quarter turn rolls y across", {1, 0, 0}, kQuarter, 1, {0, 1, 0}, {10, 18, 30}},
        {"the stretch lengthens forward", {1, 0, 0}, 0, 3, {0, 0, 1}, {16, 20, 30}},
        {"the stretch leaves across alone", {1, 0, 0}, 0, 3, {1, 0, 0}, {10, 22, 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        level::ModelPose pose;
        pose.point = {10, 20, 30};
        pose.scale = 2.0f;
        pose.turnAngle = row.turn;
        pose.stretch = row.stretch;
        pose.direction = row.direction;
        const EffectPoint at = level::ModelPlacement(pose, 1.0f).place(row.local);
        EXPECT_NEAR(at.x, row.world.x, 1e-4f);
        EXPECT_NEAR(at.y, row.world.y, 1e-4f);
        EXPECT_NEAR(at.z, row.world.z, 1e-4f);
    }
}

TEST(EffectModelFrame, PolygonsCopyIntoTheGivenMemory)
{
    const CachedModel model = testing::preparedModel(fixtures::ringModel());
    ASSERT_FALSE(model.model.parts.empty());
    std::pmr::monotonic_buffer_resource memory;
    const Result<level::ModelPolygons> copy = level::polygons::clone(memory, model);
    ASSERT_TRUE(copy.ok());
    ASSERT_EQ(copy->meshes.size(), model.model.parts.size());
    const level::PolygonMesh& mesh = copy->meshes[0];
    EXPECT_EQ(mesh.positions.size(), model.model.parts[0].vertices.size());
    EXPECT_EQ(mesh.indices.size(), model.model.parts[0].triangles.size() * 3);
    for (const modelFrames::Position& p : mesh.positions) {
        EXPECT_NEAR(std::fabs(p[0]), 1.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(p[1]), 1.0f, 1e-6f);
    }

    // Memory that cannot give what is asked fails with OutOfMemory.
    std::pmr::monotonic_buffer_resource none(std::pmr::null_memory_resource());
    EXPECT_EQ(level::polygons::clone(none, model).error(), Error::OutOfMemory);
}

} // namespace
} // namespace qm
