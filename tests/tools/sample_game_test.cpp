// The sample game the fixture writer makes: the same bytes on every run, and
// L01's courtyard whose depth picture follows its drawing.
#include "fixtures/courtyard.h"
#include "fixtures/sample_archives.h"
#include "fixtures/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace qm::fixtures {
namespace {

// Every file under the folder by its path relative to it, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        found[std::filesystem::relative(entry.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return found;
}

TEST(SampleGame, TwoRunsWriteTheSameFiles)
{
    const testing::TempDir first, second;
    ASSERT_TRUE(writeSampleGame(first.path()).ok());
    ASSERT_TRUE(writeSampleGame(second.path()).ok());
    const std::map<std::string, std::string> a = filesUnder(first.path()), b = filesUnder(second.path());
    ASSERT_GT(a.size(), 5u);
    ASSERT_TRUE(a.contains("dat/L01/sprite.dat"));
    EXPECT_EQ(a.size(), b.size());
    size_t total = 0;
    for (const auto& [path, bytes] : a) {
        total += bytes.size();
        const auto other = b.find(path);
        ASSERT_NE(other, b.end()) << path;
        EXPECT_TRUE(other->second == bytes) << path;
    }
    EXPECT_LT(total, size_t{10} << 20) << "the sample game stays small";

    // The archives' entries are made once a process: made again, they are the same.
    const fixtures::SampleArchives kept = fixtures::sampleArchives(), made = fixtures::makeSampleArchives();
    ASSERT_EQ(kept.size(), made.size());
    for (const auto& [archive, files] : kept) {
        const auto other = made.find(archive);
        ASSERT_NE(other, made.end()) << archive;
        ASSERT_EQ(files.size(), other->second.size()) << archive;
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].name, other->second[i].name) << archive;
            EXPECT_TRUE(files[i].bytes == other->second[i].bytes) << archive << ": " << files[i].name;
        }
    }
}

TEST(Courtyard, DepthFollowsTheDrawing)
{
    using namespace courtyard;
    const drawing::Canvas picture = courtyard::picture();
    const std::vector<uint16_t> depth = depths();
    ASSERT_EQ(depth.size(), size_t{kWidth} * kHeight);
    const auto depthAt = [&](int32_t x, int32_t y) { return depth[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)]; };

    // The whole picture is opaque; the sky (blue the strongest) lies below everything.
    for (int32_t y = 0; y < static_cast<int32_t>(kHeight); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(kWidth); ++x) ASSERT_TRUE(picture.opaque(x, y)) << x << "," << y;
    for (const drawing::Point sky : {drawing::Point{10, 10}, {300, 90}, {620, 5}}) {
        const drawing::Rgb colour = picture.at(sky.x, sky.y);
        EXPECT_GT(colour.b, colour.r);
        EXPECT_GT(colour.b, colour.g);
        EXPECT_EQ(depthAt(sky.x, sky.y), kSkyDepth);
    }
    // The wall stands flat, its gate and doorway with it.
    for (int32_t y = kWallTop; y < kFloorTop; ++y) {
        EXPECT_EQ(depthAt(0, y), kWallDepth);
        EXPECT_EQ(depthAt(kGateX, y), kWallDepth);
        EXPECT_EQ(depthAt(kDoorX + 10, y), kWallDepth);
    }
    // The floor comes nearer row by row from the wall's foot, the same along each row.
    for (int32_t y = kFloorTop; y < static_cast<int32_t>(kHeight); ++y) {
        EXPECT_EQ(depthAt(5, y), kWallDepth + (y - kFloorTop) * kFloorDepthStep);
        EXPECT_EQ(depthAt(600, y), depthAt(5, y));
    }
}

} // namespace
} // namespace qm::fixtures
