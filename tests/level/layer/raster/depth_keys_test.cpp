/*
 * These tests pin down two steps that feed each other: chooseDepthMode turns a level's inputs into
 * a DepthMode, and backgroundKeys turns a mode, a scroll and a picture into one float key per
 * target pixel. The keys are checked against formulas written out separately here. Both steps
 * carry state between calls, a DepthCalibration for the mode and a BackgroundKeysCache for the
 * keys, so several tests call twice with the same object and the order of the calls is part of
 * what they check.
 */
#include "level/layer/raster/depth_keys.h"

#include "depth_test_scene.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qm::layer {
namespace {

constexpr float kDepthKeysInf = std::numeric_limits<float>::infinity();

// The 35 values fall by 97 per pixel in row order, from 29000 at (0, 0) to 25702 at (6, 4), so no
// two pixels share a value and a key read from the wrong pixel shows up.
DepthPicture smallDepthPicture()
{
    DepthPicture p;
    p.width = 7;
    p.height = 5;
    for (uint32_t i = 0; i < p.width * p.height; ++i) p.depths.push_back(static_cast<uint16_t>(29000 - 97 * i));
    return p;
}

// The background key's formulas written out, one step a statement.
float expectedDepthKey(const DepthMode& mode, const DepthPicture& p, int64_t X, int64_t Y)
{
    // X and Y are signed 64-bit because a negative scroll gives negative coordinates. The sizes
    // are widened to the same type, so that -1 compares as below 0 and not as a huge unsigned
    // number.
    const bool inside = X >= 0 && Y >= 0 && X < int64_t{p.width} && Y < int64_t{p.height};
    if (mode.kind == DepthModeKind::None) return kDepthKeysInf;
    if (mode.kind == DepthModeKind::Camera) {
        if (!inside) return kDepthKeysInf;
        const float v = p.depths[static_cast<size_t>(Y * p.width + X)];
        // The key is p0 - v * p1 / 65536 + p2. For camera(900, 600, 3.5) and v = 29000 that is 900
        // - 265.5 + 3.5, about 638.
        float key = v * mode.p1;
        key = key / 65536.0f;
        key = mode.p0 - key;
        return key + mode.p2;
    }
    // Outside the picture the height stays 0, so a fixed view still gives the finite key -Y there,
    // while a camera gives infinity.
    float h = 0.0f;
    if (inside) {
        const float v = p.depths[static_cast<size_t>(Y * p.width + X)];
        // A value equal to p1 has height 0 and one equal to p2 has height p0. With {200, 29000, 0}
        // the pixel (1, 0) holds 28903, so h = 97 / 29000 * 200, about 0.669, and its key is about
        // -0.947.
        h = (mode.p1 - v) / (mode.p1 - mode.p2);
        h = h * mode.p0;
    }
    float lift = 2.0f * h;
    lift = lift / 1.4121f;
    return -(static_cast<float>(Y) + lift);
}

TEST(DepthKeys, EveryPixelFollowsTheFormulas)
{
    const DepthPicture picture = smallDepthPicture();
    struct Row {
        const char* name;
        DepthMode mode;
        float scrollX, scrollY;
        uint32_t stride;  // above the width: the low-resolution keys of a larger target
    };
    // The scrolls put the 9 × 6 window inside, partly over and fully off the 7 × 5 picture. With
    // -10.7 and 5.9, X runs from -10 to -2 and Y from 5 to 10, so no pixel is inside. Strides of
    // 12 and 20 leave unused floats at the end of each row.
    const Row rows[] = {
        {"fixed view, picture inside", DepthMode::fixedView({200.0f, 29000.0f, 0.0f}), 0.0f, 0.0f, 9},
        {"fixed view, outside has height 0", DepthMode::fixedView({200.0f, 29000.0f, 0.0f}), -3.0f, -2.0f, 9},
        {"fixed view, truncated scroll", DepthMode::fixedView({150.0f, 57088.0f, 27904.0f}), -10.7f, 5.9f, 12},
        {"camera, rows above the picture", DepthMode::camera(900.0f, 600.0f, 3.5f), 1.0f, -2.0f, 9},
        {"camera, truncated scroll", DepthMode::camera(900.0f, 600.0f, 0.0f), -10.7f, 5.9f, 20},
        {"none", DepthMode::none(), 0.0f, 0.0f, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t w = 9, h = 6;
        // The fill of 123 is a marker: the floats between the width and the stride must still hold
        // it afterwards.
        std::vector<float> keys(row.stride * h, 123.0f);
        BackgroundKeysCache cache;
        // The cache is new for each row, so the call has to compute the keys and returns false.
        EXPECT_FALSE(backgroundKeys({keys, row.stride, w, h}, row.scrollX, row.scrollY, row.mode, &picture, cache));
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const int64_t X = static_cast<int64_t>(std::trunc(row.scrollX)) + x;
                const int64_t Y = static_cast<int64_t>(std::trunc(row.scrollY)) + y;
                EXPECT_FLOAT_EQ(keys[y * row.stride + x], expectedDepthKey(row.mode, picture, X, Y)) << x << "," << y;
            }
            for (uint32_t x = w; x < row.stride; ++x) EXPECT_EQ(keys[y * row.stride + x], 123.0f);
        }
    }
}

TEST(DepthKeys, EdgeCases)
{
    const DepthPicture picture = smallDepthPicture();
    std::vector<float> keys(4 * 4);
    BackgroundKeysCache cache;
    // Fixed view, a pixel outside the picture: -Y, not infinity.
    backgroundKeys({keys, 4, 4, 4}, 100.0f, 2.0f, DepthMode::fixedView({200.0f, 29000.0f, 0.0f}), &picture, cache);
    // Y is 2 + 1 = 3 and X starts at 100, far right of the picture, so the height is 0.
    EXPECT_EQ(keys[1 * 4 + 0], -3.0f);
    // Camera, a row above the picture: infinity.
    backgroundKeys({keys, 4, 4, 4}, 0.0f, -1.0f, DepthMode::camera(10.0f, 5.0f, 0.0f), &picture, cache);
    EXPECT_EQ(keys[0], kDepthKeysInf);
    // One row further down Y is 0, the picture's first row, and the key is finite.
    EXPECT_NE(keys[4], kDepthKeysInf);
    // A scroll of -10.7, 5.9: X = x - 10, Y = y + 5 (beyond the picture's 5 rows).
    backgroundKeys({keys, 4, 4, 4}, -10.7f, 5.9f, DepthMode::fixedView({200.0f, 29000.0f, 0.0f}), &picture, cache);
    EXPECT_EQ(keys[2 * 4 + 1], -7.0f);
    // Scrolls that are not numbers or huge see no picture.
    backgroundKeys({keys, 4, 4, 4}, NAN, 1e30f, DepthMode::camera(10.0f, 5.0f, 0.0f), &picture, cache);
    // The call before left finite keys in this buffer, so infinity in each of them shows that they
    // were written again.
    for (float key : keys) EXPECT_EQ(key, kDepthKeysInf);
}

TEST(DepthKeys, ASecondFrameAtTheSameScrollTakesTheCache)
{
    const DepthPicture picture = smallDepthPicture();
    const DepthMode mode = DepthMode::camera(900.0f, 600.0f, 1.0f);
    std::vector<float> keys(8 * 4), again(8 * 4, 0.0f);
    BackgroundKeysCache cache;
    EXPECT_FALSE(backgroundKeys({keys, 8, 8, 4}, 1.5f, 0.0f, mode, &picture, cache));
    // The return value true means that the keys came from the cache. The second buffer starts as
    // zeros, so the comparison below also proves that a hit fills the target.
    EXPECT_TRUE(backgroundKeys({again, 8, 8, 4}, 1.5f, 0.0f, mode, &picture, cache));
    EXPECT_EQ(keys, again);
    // 1.5 and 1.25 both truncate to 1 and would give the same keys, but the cache compares the
    // scroll as given.
    EXPECT_FALSE(backgroundKeys({again, 8, 8, 4}, 1.25f, 0.0f, mode, &picture, cache));  // exact scroll
    EXPECT_FALSE(backgroundKeys({again, 8, 8, 4}, 1.25f, 0.0f, DepthMode::camera(900.0f, 600.0f, 2.0f), &picture, cache));
    DepthPicture other = picture;
    // The copy has equal contents at another address, and that is enough to miss.
    EXPECT_FALSE(backgroundKeys({again, 8, 8, 4}, 1.25f, 0.0f, DepthMode::camera(900.0f, 600.0f, 2.0f), &other, cache));
    EXPECT_TRUE(backgroundKeys({again, 8, 8, 4}, 1.25f, 0.0f, DepthMode::camera(900.0f, 600.0f, 2.0f), &other, cache));
    EXPECT_FALSE(backgroundKeys({again, 8, 8, 4}, 1.25f, 0.0f, DepthMode::none(), &other, cache));
    // With mode none the picture does not count for the match: a null one still hits the entry
    // made with the other picture.
    EXPECT_TRUE(backgroundKeys({again, 8, 8, 4}, 1.25f, 0.0f, DepthMode::none(), nullptr, cache));
}

// Collects log lines while it lives. The sink holds this object's address, so the object must stay
// where it was made until the destructor takes the sink away, which happens before the lines are
// destroyed.
struct DepthLogLines {
    std::vector<std::string> lines;
    DepthLogLines() { log::setSink([this](std::string_view line) { lines.emplace_back(line); }, false); }
    ~DepthLogLines() { log::resetSink(); }
};

TEST(DepthMode, FixedViewAndItsEqualKeys)
{
    const DepthPicture picture = smallDepthPicture();
    DepthInputs inputs;
    inputs.picture = &picture;
    DepthCalibration calibration;
    EXPECT_EQ(chooseDepthMode(inputs, calibration), DepthMode::none());
    inputs.fixedKeys = DepthFit{200.0f, 29000.0f, 0.0f};
    EXPECT_EQ(chooseDepthMode(inputs, calibration), DepthMode::fixedView({200.0f, 29000.0f, 0.0f}));
    // The noDepth flag wins over fixed keys that are otherwise usable.
    inputs.noDepth = true;
    EXPECT_EQ(chooseDepthMode(inputs, calibration), DepthMode::none());
    inputs.noDepth = false;

    DepthLogLines log;
    // Equal second and third numbers would make the fixed view's divisor p1 - p2 zero, so the
    // choice falls back to none. Two calls with one calibration log a single line.
    inputs.fixedKeys = DepthFit{200.0f, 500.0f, 500.0f};
    EXPECT_EQ(chooseDepthMode(inputs, calibration), DepthMode::none());
    EXPECT_EQ(chooseDepthMode(inputs, calibration), DepthMode::none());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("depth: g0 equals g1"), std::string::npos);
}

TEST(DepthMode, BackgroundCameraWithFewHitsKeepsToleranceZero)
{
    const Camera camera = depthScene::camera();
    const DepthPicture picture = depthScene::picture(camera, depthScene::relation(camera));
    DepthInputs inputs;
    inputs.picture = &picture;
    inputs.camera = &camera;
    // The expected offset 105 equals 100 + 5, where 5 is the length of (0, 3, 4).
    inputs.backgroundCamera = BackgroundCamera{0.0f, 3.0f, 4.0f, 0.0f, 0.0f, 0.0f, 100.0f};
    DepthCalibration calibration;
    EXPECT_EQ(chooseDepthMode(inputs, calibration), DepthMode::camera(105.0f, 100.0f, 0.0f));
    // The tolerance is optional, so a computed 0 differs from one not yet computed. That is why
    // the walk map supplied later changes nothing.
    ASSERT_TRUE(calibration.bgTolerance);
    EXPECT_EQ(*calibration.bgTolerance, 0.0f);
    const WalkMap map = depthScene::floorMap();
    inputs.walkMap = &map;  // stays cached
    EXPECT_EQ(chooseDepthMode(inputs, calibration), DepthMode::camera(105.0f, 100.0f, 0.0f));
}

TEST(DepthMode, TheLevelFitRunsOncePerLevel)
{
    const Camera camera = depthScene::camera();
    const depthScene::Relation known = depthScene::relation(camera);
    const DepthPicture picture = depthScene::picture(camera, known);
    const WalkMap map = depthScene::floorMap();
    DepthInputs inputs;
    inputs.picture = &picture;
    inputs.camera = &camera;
    inputs.walkMap = &map;
    DepthCalibration calibration;
    const DepthMode mode = chooseDepthMode(inputs, calibration);
    ASSERT_EQ(mode.kind, DepthModeKind::Camera);
    // The picture was built from the known offset and span, so the fit has to find them again,
    // here to within 0.1 %.
    EXPECT_NEAR(mode.p0, known.offset, 1e-3 * known.offset);
    EXPECT_NEAR(mode.p1, known.span, 1e-3 * known.span);
    EXPECT_TRUE(calibration.levelFitTried);

    // A failed first attempt is not retried: no depth range, so none on every frame.
    DepthCalibration failed;
    const WalkMap empty;
    inputs.walkMap = &empty;
    EXPECT_EQ(chooseDepthMode(inputs, failed), DepthMode::none());
    // This map made the fit succeed above, so only the attempt remembered in the calibration keeps
    // the mode at none.
    inputs.walkMap = &map;
    EXPECT_EQ(chooseDepthMode(inputs, failed), DepthMode::none());
    EXPECT_FALSE(failed.levelFit.valid);
}

TEST(DepthMode, TheBattleGridFitComesFirst)
{
    const Camera camera = depthScene::camera();
    const depthScene::Relation known = depthScene::relation(camera);
    const DepthPicture picture = depthScene::picture(camera, known);
    LevelGrid grid;
    grid.width = 6;
    grid.height = 6;
    grid.cells.assign(36, 0);
    grid.cells[7] = 1;
    // The grid is centred on the floor point seen at pixel (320, 400), which places it in the
    // lower half of the picture.
    const WorldPoint centre = projection::unproject(camera, 320.0f, 400.0f, 0.0f);
    grid.centerX = centre.x;
    grid.centerY = centre.y;
    grid.xSize = 20.0f;
    grid.ySize = 20.0f;
    DepthInputs inputs;
    inputs.picture = &picture;
    inputs.camera = &camera;
    inputs.battleGrid = &grid;
    inputs.backgroundCamera = BackgroundCamera{0.0f, 3.0f, 4.0f, 0.0f, 0.0f, 0.0f, 100.0f};
    DepthCalibration calibration;
    const DepthMode mode = chooseDepthMode(inputs, calibration);
    ASSERT_EQ(mode.kind, DepthModeKind::Camera);
    EXPECT_NEAR(mode.p0, known.offset, 1e-2 * known.offset);
    // A background camera is given too. Its tolerance stays unset, which shows that the grid's fit
    // was taken before that source was tried.
    EXPECT_FALSE(calibration.bgTolerance);
}

} // namespace
} // namespace qm::layer
