// L01 queues the warden's voltage arcs after its intro: two blaster beams
// between the warden's model points, drawn additively over the level. Each
// recorded frame shows the background plus the blaster's colour inside the
// two bands, and the background alone just outside them.
#include "fixtures/effect_samples.h"
#include "sample_runs.h"

#include <array>
#include <filesystem>

namespace qm::app {
namespace {

struct Point2 {
    double x = 0.0, y = 0.0;
};

// A band of the fixed view: its four corners on the frame.
using Quad = std::array<Point2, 4>;

// The warden's named point in the world: the box's points stand on its only
// node, its scale times the level scale is one, and it faces its angle less a
// quarter turn.
std::array<double, 3> wardenPoint(std::array<double, 3> q)
{
    const fixtures::SampleModelPlace& place = fixtures::kWardenPlace;
    const double yaw = place.angle - std::acos(0.0);
    const double c = std::cos(yaw), s = std::sin(yaw);
    return {place.x + q[0] * c - q[2] * s, place.y + q[0] * s + q[2] * c, place.z + q[1]};
}

// A link beam: the band between the two points, half its width to each side
// across their horizontal difference; the width is the beam's size (300)
// times the level scale (0.15).
Quad linkBand(std::array<double, 3> a, std::array<double, 3> b)
{
    const double width = 300.0 * 0.15;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length = std::hypot(dx, dy);
    const double hx = -dy / length * width, hy = dx / length * width;
    const auto on = [](double x, double y, double z) {
        const layer::hull::Point p = fixedView(x, y, z);
        return Point2{p.x, p.y};
    };
    return {on(a[0] + hx, a[1] + hy, a[2]), on(b[0] + hx, b[1] + hy, b[2]), on(b[0] - hx, b[1] - hy, b[2]),
            on(a[0] - hx, a[1] - hy, a[2])};
}

// How far inside the convex quad the pixel's centre lies (negative: outside).
double insideQuad(const Quad& quad, uint32_t x, uint32_t y)
{
    const Point2 p{x + 0.5, y + 0.5};
    double area = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        const Point2& a = quad[i];
        const Point2& b = quad[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < 4; ++i) {
        const Point2& a = quad[i];
        const Point2& b = quad[(i + 1) % 4];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        nearest = std::min(nearest, (area > 0 ? cross : -cross) / std::hypot(b.x - a.x, b.y - a.y));
    }
    return nearest;
}

// The blaster's frames are one argb4444 colour: each nibble times 17.
std::array<int, 3> blasterColour()
{
    const auto sprite =
        std::ranges::find(fixtures::kEffectSprites, std::string_view("blaster"), &fixtures::EffectSprite::name);
    const uint16_t texel = sprite->texel;
    return {((texel >> 8) & 15) * 17, ((texel >> 4) & 15) * 17, (texel & 15) * 17};
}

TEST_F(SampleRuns, L01VoltageArcsAddTheBlasterColourBetweenTheWardensPoints)
{
    log::Capture capture;
    const std::string recording = out.file("voltage");
    ASSERT_TRUE(
        runViewer(game.path(), {"--start", "location:L01", "--input", "W; o " + recording + "; w 30; O; q"}).ok())
        << capture.text();
    const RgbaImage background = levelPicture(game.path(), "background\\L01.bkg");
    ASSERT_EQ(background.width, 640u);
    std::vector<std::string> frames;
    for (const auto& entry : std::filesystem::directory_iterator(recording)) frames.push_back(entry.path().string());
    std::ranges::sort(frames);
    ASSERT_GE(frames.size(), 10u);

    const std::array<Quad, 2> bands{linkBand(wardenPoint({-9, 22, 0}), wardenPoint({0, 22, -9})),
                                    linkBand(wardenPoint({9, 22, 0}), wardenPoint({0, 22, 9}))};
    double left = 640, right = 0, top = 480, bottom = 0;
    for (const Quad& quad : bands)
        for (const Point2& p : quad) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
    const std::vector<ModelRegion> regions = l01ModelRegions();
    const std::array<int, 3> colour = blasterColour();

    for (size_t f = 1; f < frames.size(); ++f) {
        SCOPED_TRACE(frames[f]);
        const qm::testing::Png png = qm::testing::readPng(frames[f]);
        ASSERT_EQ(png.width, 640);
        ASSERT_EQ(png.height, 480);
        size_t inside = 0, outside = 0, wrong = 0;
        for (uint32_t y = static_cast<uint32_t>(std::max(0.0, top - 8)); y < std::min(480.0, bottom + 8); ++y)
            for (uint32_t x = static_cast<uint32_t>(std::max(0.0, left - 8)); x < std::min(640.0, right + 8); ++x) {
                if (nearModel(regions, x, y)) continue;
                int covering = 0;
                bool edge = false;
                for (const Quad& quad : bands) {
                    const double depth = insideQuad(quad, x, y);
                    if (depth >= 2.0) ++covering;
                    else if (depth > -2.0) edge = true;
                }
                if (edge) continue;
                const uint8_t* got = png.at(static_cast<int>(x), static_cast<int>(y));
                const uint8_t* want = background.pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                bool same = true;
                for (int c = 0; c < 3; ++c)
                    same = same && std::abs(int(got[c]) - std::min(255, int(want[c]) + covering * colour[c])) <= 2;
                wrong += !same;
                (covering > 0 ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 100u);
        EXPECT_GT(outside, 100u);
        EXPECT_EQ(wrong, 0u);
    }
}

} // namespace
} // namespace qm::app
