/*
 * Checks the arithmetic that lights model vertices, culls back faces and projects points in the
 * fixed view, without drawing anything. Hand-worked cases pin down lightVertex, which then serves
 * as the reference for the list version, lightVertices.
 */
#include "level/layer/models/model_lighting.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace qm::layer {
namespace {

struct LightCase {
    const char* name;
    std::vector<LayerLight> lights;
    Vector3 ambient;
    Vector3 directional;
    Vector3 position;
    Vector3 normal;
    VertexColour expected;
};

TEST(ModelLighting, VertexColoursFollowTheLightsAmbientAndDirection)
{
    // Position, colour, then radius. The cases follow a falloff of 1 - (distance / radius)² times
    // the cosine to the normal: at 5 of 10, head-on, 1 - 0.25 = 0.75. In the last case the
    // distance is 5 of 20 and the cosine 0.6, so red is 0.9375 × 0.6 = 0.5625.
    const LayerLight white10{0, 0, 0, 1, 1, 1, 10};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points from the surface towards the sun, so a normal equal to it gets the full 0.3 + 0.5 =
    // 0.8.
    const Vector3 toSun = kDirectionalLight;
    const std::vector<LightCase> cases = {
        {"at the radius: nothing", {white10}, {}, {}, {10, 0, 0}, {-1, 0, 0}, {0, 0, 0}},
        {"half the radius, head-on", {white10}, {}, {}, {5, 0, 0}, {-1, 0, 0}, {0.75f, 0.75f, 0.75f}},
        {"facing away", {white10}, {}, {}, {5, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"radius 0 adds nothing", {{0, 0, 0, 1, 1, 1, 0}}, {0.1f, 0.1f, 0.1f}, {}, {1, 0, 0}, {-1, 0, 0}, {0.1f, 0.1f, 0.1f}},
        {"a vertex on the light adds nothing", {white10}, {0.2f, 0.2f, 0.2f}, {}, {0, 0, 0}, {0, 0, 1}, {0.2f, 0.2f, 0.2f}},
        {"default sun, facing it", {}, {0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, toSun, {0.8f, 0.8f, 0.8f}},
        {"default sun, facing away", {}, {0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {-toSun[0], -toSun[1], -toSun[2]}, {0.3f, 0.3f, 0.3f}},
        {"clamped at 1", {{0, 0, 0, 4, 0.1f, 0, 100}}, {0.5f, 0, 0}, {}, {1, 0, 0}, {-1, 0, 0}, {1.0f, 0.0999f, 0}},
        {"a NaN channel is 1", {}, {nan, 0.2f, 0.2f}, {}, {0, 0, 0}, {0, 0, 1}, {1.0f, 0.2f, 0.2f}},
        {"coloured light, 45 degrees", {{0, 0, 0, 1, 0.5f, 0, 20}}, {}, {}, {3, 4, 0}, {-1, 0, 0}, {0.5625f, 0.28125f, 0}},
    };
    for (const LightCase& c : cases) {
        const VertexColour got = lightVertex({c.lights, c.ambient, c.directional}, c.position, c.normal);
        EXPECT_NEAR(got.r, c.expected.r, 1e-3f) << c.name;
        EXPECT_NEAR(got.g, c.expected.g, 1e-3f) << c.name;
        EXPECT_NEAR(got.b, c.expected.b, 1e-3f) << c.name;
    }
}

TEST(ModelLighting, ListsLightFourAtATimeAsOneVertexIs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LayerLight lights[] = {{0, 0, 0, 1, 0.5f, 0.25f, 10}, {3, 4, 5, 0.2f, 0.9f, 0.4f, 0}, {-6, 2, 1, 4, 0.1f, 1, 30}};
    uint32_t seed = 7;
    // A fixed seed repeats the same values on each run. The upper 24 bits fit a float exactly and
    // are spread from -12 up to 12.
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 24.0f - 12.0f;
    };
    // Edge cases first: on a light, on the light of radius 0, exactly at a radius, a NaN
    // coordinate and a normal facing away. The 59 generated vertices bring the list to 64, or
    // sixteen groups of four.
    std::vector<Vector3> positions = {{0, 0, 0}, {3, 4, 5}, {10, 0, 0}, {nan, 1, 1}, {5, 0, 0}};
    std::vector<Vector3> normals = {{0, 0, 1}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < 59; ++i) {
        positions.push_back({next(), next(), next()});
        normals.push_back({next() / 12, next() / 12, next() / 12});
    }
    for (const Vector3 ambient : {Vector3{0.3f, 0.2f, 0.1f}, Vector3{nan, 0.9f, 0}}) {
        const LightSet set{lights, ambient, {0.5f, 0.6f, 0.7f}};
        std::vector<VertexColour> colours(positions.size());
        lightVertices(set, positions, normals, colours);
        for (size_t v = 0; v < positions.size(); ++v) {
            const VertexColour one = lightVertex(set, positions[v], normals[v]);
            // Compares bits, since a float comparison would reject equal NaNs and accept 0 for -0.
            EXPECT_EQ(std::bit_cast<uint32_t>(colours[v].r), std::bit_cast<uint32_t>(one.r)) << v;
            EXPECT_EQ(std::bit_cast<uint32_t>(colours[v].g), std::bit_cast<uint32_t>(one.g)) << v;
            EXPECT_EQ(std::bit_cast<uint32_t>(colours[v].b), std::bit_cast<uint32_t>(one.b)) << v;
        }
    }
}

TEST(ModelLighting, BackFacesOnTheScreenAreCulled)
{
    struct Case {
        std::array<ScreenVertex, 3> points;
        bool kept;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Picture y runs down, so the kept winding is counter-clockwise as seen on the screen. Zero
    // area and NaN are kept too: only a definite back face may be dropped.
    const Case cases[] = {
        {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, false},
        {{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}, true},
        {{{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}}, true},  // collinear
        {{{{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(facesViewer(c.points[0], c.points[1], c.points[2]), c.kept);
}

TEST(ModelLighting, FixedViewKeysAndPictureAxes)
{
    const Camera off{};
    const PicturePosition p = projectWorld(off, {100, 40, 10});
    EXPECT_NEAR(p.x, 0.8660254f * 100 - 0.5f * 40, 1e-3f);
    EXPECT_NEAR(p.y, (0.8660254f * 40 + 0.5f * 100 - 10) / 1.4121f, 1e-3f);
    // The expected key is -94.64 / 1.4121 = -67.02. Height lowers both the key and the picture's
    // y, while moving along the floor's x or y lowers the key but raises the picture's y.
    EXPECT_NEAR(p.key, -(0.5f * 100 + 0.8660254f * 40 + 10) / 1.4121f, 1e-3f);
    EXPECT_EQ(heightFactor(off), 1.0f);
}

} // namespace
} // namespace qm::layer
