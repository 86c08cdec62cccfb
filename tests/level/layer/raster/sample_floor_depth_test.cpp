// The sample game's levels drawn in the fixed view over the courtyard's depth
// picture: a figure standing anywhere on a level's walk map is drawn in front
// of the background's depth and whole, and L01's pillar hides only figures
// standing behind its foot.
#include "core/camera/projection.h"
#include "level/layer/raster/depth_keys.h"
#include "level/layer/raster/depth_sprites.h"
#include "loaders/levels/level_background.h"
#include "loaders/levels/level_geometry.h"
#include "loaders/store/asset_store.h"
#include "loaders/store/io.h"
#include "loaders/store/mount.h"

#include "fixtures/classic_objects.h"
#include "fixtures/courtyard.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qm::layer {
namespace {

// The traveller stands about 115 pixels tall; each of its picture rows is
// taken as the point of an upright line above its feet.
constexpr int32_t kFigureRows = 115;

struct LevelDepth {
    DepthMode mode;
    std::vector<float> keys;  // the background's, rows of `width`
    uint32_t width = 0;
    uint32_t height = 0;
    WalkMap walk;
    std::vector<LevelPath> paths;

    float keyAt(int32_t x, int32_t y) const { return keys[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; }
};

// What a figure standing at picture point (x, y) at height `height` shows.
struct FigureSight {
    int32_t hiddenRows = 0;
    int32_t hiddenOutsidePillar = 0;
};

class SampleFloorDepth : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing::copySampleGame(root_.path()).ok());
        Result<files::Dir> opened = files::Dir::open(nullptr, root_.file("dat"));
        ASSERT_TRUE(opened.ok());
        dat_ = std::move(opened).value();
        store_.addMount(Mount::archives(dirHandleOf(dat_)));
    }

    // The level's background keys at scroll 0 in its fixed view, and its walk map.
    void read(std::string_view name, LevelDepth& out)
    {
        const SafePath level = *SafePath::checkName(name);
        const Result<LevelBackground> background = levelFiles::readBackground(store_, level);
        ASSERT_TRUE(background.ok()) << errorName(background.error());
        ASSERT_TRUE(background->depth && background->depthFit);
        const Result<GeometryRead> geometry = levelFiles::readGeometry(store_, level);
        ASSERT_TRUE(geometry.ok()) << errorName(geometry.error());
        ASSERT_TRUE(geometry->geometry.walk);
        out.walk = *geometry->geometry.walk;
        out.paths = geometry->geometry.paths;
        out.mode = DepthMode::fixedView(*background->depthFit);
        out.width = background->depth->width;
        out.height = background->depth->height;
        out.keys.assign(size_t{out.width} * out.height, 0.0f);
        BackgroundKeysCache cache;
        (void)backgroundKeys({out.keys, out.width, out.width, out.height}, 0.0f, 0.0f, out.mode,
                             &*background->depth, cache);
    }

    AssetStore& store() { return store_; }

private:
    testing::TempDir root_;
    files::Dir dat_;
    AssetStore store_{systemIo()};
};

bool inPillar(int32_t x, int32_t y)
{
    using fixtures::kPillarX, fixtures::kPillarY;
    return x >= kPillarX && x < kPillarX + fixtures::kPillarWidth && y >= kPillarY &&
           y < kPillarY + fixtures::kPillarHeight;
}

// The figure's rows on the picture whose points lie behind the keys there.
// Each row up an upright line is one key nearer than the row below it.
FigureSight look(const LevelDepth& level, int32_t x, int32_t y, float height)
{
    const Camera fixedView;
    const WorldPoint feet = projection::unproject(fixedView, static_cast<float>(x), static_cast<float>(y), height);
    const float feetKey = -projection::project(fixedView, feet).nearness;
    FigureSight sight;
    for (int32_t row = y; row > y - kFigureRows && row >= 0; --row) {
        const float key = feetKey - static_cast<float>(y - row);
        if (key < level.keyAt(x, row)) continue;
        ++sight.hiddenRows;
        if (!inPillar(x, row)) ++sight.hiddenOutsidePillar;
    }
    return sight;
}

TEST_F(SampleFloorDepth, AFigureOnTheWalkMapStandsInFrontOfTheBackgroundWhole)
{
    namespace yard = fixtures::courtyard;
    for (const std::string_view name : {"L01", "L03", "V01"}) {
        SCOPED_TRACE(std::string(name));
        LevelDepth level;
        read(name, level);
        ASSERT_FALSE(HasFatalFailure());
        const WalkMap& walk = level.walk;
        ASSERT_EQ(walk.width * 8, level.width);
        ASSERT_EQ(walk.height * 8, level.height);
        uint32_t standing = 0;
        for (uint32_t cy = 0; cy < walk.height; ++cy)
            for (uint32_t cx = 0; cx < walk.width; ++cx) {
                const WalkCell& cell = walk.cells[size_t{cy} * walk.width + cx];
                if ((cell.flags & 1) == 0) continue;
                ++standing;
                // The cell's highest and lowest rows, at its left and right columns.
                for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{7, 0}}) {
                    const auto x = static_cast<int32_t>(cx * 8) + dx, y = static_cast<int32_t>(cy * 8) + dy;
                    const FigureSight sight = look(level, x, y, cell.height);
                    ASSERT_EQ(sight.hiddenRows, 0) << x << "," << y << " at height " << cell.height;
                    // On the floor the figure stands on it: 6 units lower it is hidden.
                    if (y >= yard::kFloorTop) {
                        EXPECT_GT(look(level, x, y, cell.height - 6.0f).hiddenRows, 0) << x << "," << y;
                    }
                }
            }
        EXPECT_GT(standing, 4000u);
        // And on the track points of the links, at their own heights.
        for (const LevelPath& path : level.paths)
            for (const levelText::Vec4& point : path.points) {
                const auto x = static_cast<int32_t>(point[0]), y = static_cast<int32_t>(point[1]);
                EXPECT_EQ(look(level, x, y, point[3]).hiddenRows, 0) << path.name << " " << x << "," << y;
            }
    }
}

TEST_F(SampleFloorDepth, L01sPillarHidesOnlyWhatStandsBehindItsFoot)
{
    LevelDepth level;
    read("L01", level);
    ASSERT_FALSE(HasFatalFailure());
    DepthSpriteCache cache;
    const DepthSprite* pillar = depthSprite(cache, &store(), "L01", "pillar");
    ASSERT_NE(pillar, nullptr);
    ASSERT_TRUE(pillar->loaded);
    ASSERT_TRUE(placeDepthSprite({level.keys, level.width, level.width, level.height}, level.mode, *pillar, 0,
                                 fixtures::kPillarX, fixtures::kPillarY, 0.0f, 0.0f));

    const int32_t foot = fixtures::kPillarY + fixtures::kPillarHeight;
    const int32_t x = fixtures::kPillarX + fixtures::kPillarWidth / 2;
    const auto heightAt = [&](int32_t y) {
        return level.walk.cells[static_cast<size_t>(y / 8) * level.walk.width + static_cast<size_t>(x / 8)].height;
    };
    for (int32_t y = foot - 96; y < 470; y += 4) {
        const FigureSight sight = look(level, x, y, heightAt(y));
        SCOPED_TRACE(y);
        EXPECT_EQ(sight.hiddenOutsidePillar, 0);
        if (y < foot - 8) {
            EXPECT_GT(sight.hiddenRows, 0) << "behind the pillar";
        } else if (y >= foot + 8) {
            EXPECT_EQ(sight.hiddenRows, 0) << "in front of the pillar";
        }
    }
    // The warden stands behind it, at its height there.
    const fixtures::SampleModelPlace& warden = fixtures::kWardenPlace;
    const ProjectedPoint seen = projection::project(Camera{}, {warden.x, warden.y, warden.z});
    EXPECT_LT(seen.y, static_cast<float>(foot));
    EXPECT_GT(look(level, x, static_cast<int32_t>(seen.y), warden.z).hiddenRows, 0);
}

} // namespace
} // namespace qm::layer
