// Whole runs of the program inside the test process over the sample game (a
// level L02 whose World cannot be made beside it), and L01's pictures as the
// loaders decode them, for the tests that compare captures with them.
#pragma once

#include "app/config/options.h"
#include "app/config/settings.h"
#include "app/startup/game.h"
#include "app/loop/gamma.h"
#include "loaders/store/archive.h"
#include "loaders/store/io.h"
#include "loaders/graphics/rgba_image_decode.h"

#include "fixtures/archive_writer.h"
#include "fixtures/classic_objects.h"
#include "fixtures/courtyard.h"
#include "fixtures/sample_game.h"
#include "fixtures/sample_party.h"
#include "fixtures/sprite_writer.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "png_file.h"
#include "../../level/layer/raster/screen_hull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace qm::app {

class SampleRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
        ASSERT_TRUE(fixtures::writeUnmadeLevel(game.path(), "L02").ok());
    }

    qm::testing::ScopedEnv gameEnv{"QUILLMOOR_GAME", nullptr};
    qm::testing::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    qm::testing::ScopedEnv mute{"QUILLMOOR_MUTE", "1"};
    qm::testing::TempDir game;
    qm::testing::TempDir out;
};

// The run of `quillmoor <game> <args...>` with default settings, its files read through `io`.
// The window is the frame's own size unless the arguments choose one: the
// frames and shots the checks read are the same at any window size, and the
// software renderer draws a quarter of the default window's pixels.
inline Status runViewer(const std::string& game, const std::vector<std::string>& args, Io& io = systemIo())
{
    std::vector<const char*> argv = {"quillmoor", game.c_str()};
    if (std::find(args.begin(), args.end(), "--window") == args.end()) argv.insert(argv.end(), {"--window", "640,480"});
    for (const std::string& a : args) argv.push_back(a.c_str());
    const Result<Options> options = Options::parse(argv);
    if (!options) return options.error();
    const Settings settings;
    const SettingsLocation location;
    return runGame(Startup{io, *options, settings, location, game, argv.size() - 1});
}

// Frame `frame` of a picture file of L01's archive (the first by default),
// as the loaders decode it; empty when there is none.
inline RgbaImage levelPicture(const std::string& game, std::string_view entryName,
                              std::string_view archiveName = "L01/sprite.dat", size_t frame = 0)
{
    auto dat = files::Dir::open(nullptr, game + "/dat");
    if (!dat) return {};
    const Result<Archive> archive = Archive::open(systemIo(), dirHandleOf(*dat), archiveName);
    const ArchiveEntry* entry = archive ? archive->find(entryName) : nullptr;
    if (entry == nullptr) return {};
    const Result<std::vector<uint8_t>> bytes = archive->readEntry(*entry);
    if (!bytes) return {};
    Result<std::vector<RgbaImage>> frames = picture::decodeFrames(entryName, *bytes);
    if (!frames || frames->size() <= frame) return {};
    return std::move((*frames)[frame]);
}

// Writes L01's picture archive again with a background (and its depth
// picture) of width x height.
inline void widenL01Picture(const std::string& game, uint32_t width, uint32_t height)
{
    std::vector<fixtures::ArchiveFile> files;
    {
        auto dat = files::Dir::open(nullptr, game + "/dat");
        ASSERT_TRUE(dat.ok());
        const Result<Archive> archive = Archive::open(systemIo(), dirHandleOf(*dat), "L01/sprite.dat");
        ASSERT_TRUE(archive.ok());
        for (const ArchiveEntry& entry : archive->entries()) {
            Result<std::vector<uint8_t>> bytes = archive->readEntry(entry);
            ASSERT_TRUE(bytes.ok());
            files.push_back({std::string(entry.name), std::move(bytes).value()});
        }
    }
    for (fixtures::ArchiveFile& file : files) {
        if (file.name == "background\\L01.bkg") file.bytes = fixtures::sampleBkg(width, height, 64);
        if (file.name == "background\\L01.zbf")
            file.bytes =
                fixtures::zbfFile(width, height, fixtures::encodeDepthStream(fixtures::sampleDepths(width, height, 7)));
    }
    ASSERT_TRUE(fixtures::writeArchive(game + "/dat/L01/sprite.dat", files).ok());
}

// Writes the game's archive again without the entries whose names start
// with `prefix` (ASCII case ignored).
inline void dropArchiveEntries(const std::string& game, const std::string& archivePath, std::string_view prefix)
{
    std::vector<fixtures::ArchiveFile> files;
    {
        auto dat = files::Dir::open(nullptr, game + "/dat");
        ASSERT_TRUE(dat.ok());
        const Result<Archive> archive = Archive::open(systemIo(), dirHandleOf(*dat), archivePath);
        ASSERT_TRUE(archive.ok());
        for (const ArchiveEntry& entry : archive->entries()) {
            if (text::startsWithIgnoreCase(entry.name, prefix)) continue;
            Result<std::vector<uint8_t>> bytes = archive->readEntry(entry);
            ASSERT_TRUE(bytes.ok());
            files.push_back({std::string(entry.name), std::move(bytes).value()});
        }
    }
    ASSERT_TRUE(fixtures::writeArchive(game + "/dat/" + archivePath, files).ok());
}

// The sample game without its hero's model, for captures taken while the
// hero walks: only the warden and the lantern, which stand still, are drawn
// in L01's layer.
inline void withoutHeroModel(const std::string& game) { dropArchiveEntries(game, "common/other.dat", "gfx_3d\\knight."); }

inline GammaTable identityTable()
{
    GammaTable table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    return table;
}

// How far a pixel's centre lies inside the hull: negative outside, where it
// is the distance to the nearest edge.
inline double insideAt(const std::vector<layer::hull::Point>& hull, uint32_t x, uint32_t y)
{
    const layer::hull::Point p{x + 0.5, y + 0.5};
    const double inside = layer::hull::insideDistance(hull, p);
    if (inside >= 0) return inside;
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < hull.size(); ++i) {
        const layer::hull::Point a = hull[i], b = hull[(i + 1) % hull.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double lengthSquared = ex * ex + ey * ey;
        const double t =
            lengthSquared > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / lengthSquared, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey)));
    }
    return -nearest;
}

// `insideAt` for every pixel of a 640 x 480 frame, worked out once. Pixels
// more than `kReach` outside the hull's box all read -kReach - 1.
class HullField {
public:
    static constexpr double kReach = 8.0;

    explicit HullField(const std::vector<layer::hull::Point>& hull) : inside_(640 * 480, -kReach - 1)
    {
        if (hull.empty()) return;
        double left = hull[0].x, right = left, top = hull[0].y, bottom = top;
        for (const layer::hull::Point& p : hull) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        const auto to = [](double v, double limit) { return static_cast<uint32_t>(std::clamp(v, 0.0, limit)); };
        for (uint32_t y = to(top - kReach - 1, 480); y < to(bottom + kReach + 1, 480); ++y)
            for (uint32_t x = to(left - kReach - 1, 640); x < to(right + kReach + 1, 640); ++x)
                inside_[static_cast<size_t>(y) * 640 + x] = std::max(insideAt(hull, x, y), -kReach - 1);
    }
    double at(uint32_t x, uint32_t y) const { return inside_[static_cast<size_t>(y) * 640 + x]; }

private:
    std::vector<double> inside_;
};

// Where a box model of L01 shows at scroll (0, 0): the hull of its corners
// in the fixed view (30 degrees, heights squeezed by 1.4121) and the hull of
// those corners cast from the shadow light onto the floor it stands on.
struct ModelRegion {
    std::vector<layer::hull::Point> silhouette;
    std::vector<layer::hull::Point> shadow;
    HullField silhouetteField{silhouette};
    HullField shadowField{shadow};

    double silhouetteInside(uint32_t x, uint32_t y) const { return silhouetteField.at(x, y); }
    double shadowInside(uint32_t x, uint32_t y) const { return shadowField.at(x, y); }
};

inline layer::hull::Point fixedView(double x, double y, double z)
{
    const double cos30 = std::sqrt(3.0) / 2, sin30 = 0.5;
    return {x * cos30 - y * sin30, (y * cos30 + x * sin30 - z) / 1.4121};
}

// The box's own scale times the default actor scale (0.15) is one, and the
// model's facing is the object's angle less a quarter turn.
inline ModelRegion modelRegion(const fixtures::SampleModelPlace& place)
{
    const std::array<double, 3> light{fixtures::kL01ShadowLight[0], fixtures::kL01ShadowLight[1],
                                      fixtures::kL01ShadowLight[2]};
    const double yaw = place.angle - std::acos(0.0);
    const double c = std::cos(yaw), s = std::sin(yaw);
    std::vector<layer::hull::Point> corners, cast;
    for (int i = 0; i < 8; ++i) {
        const double qx = (i & 1 ? 0.5 : -0.5) * place.size[0];
        const double qy = i & 2 ? place.size[1] : 0.0;
        const double qz = (i & 4 ? 0.5 : -0.5) * place.size[2];
        const double x = place.x + qx * c - qz * s, y = place.y + qx * s + qz * c, z = place.z + qy;
        corners.push_back(fixedView(x, y, z));
        const double t = (place.z - light[2]) / (std::min(light[2] - 0.5, z) - light[2]);
        cast.push_back(fixedView(light[0] + t * (x - light[0]), light[1] + t * (y - light[1]), place.z));
    }
    return {layer::hull::convexHull(corners), layer::hull::convexHull(cast)};
}

inline std::vector<ModelRegion> l01ModelRegions()
{
    return {modelRegion(fixtures::kWardenPlace), modelRegion(fixtures::kLanternPlace),
            modelRegion(fixtures::kSilverCoinPlace)};
}

// Whether a pixel lies in a model's silhouette grown by 1 px or its shadow grown by 6 px.
inline bool nearModel(const std::vector<ModelRegion>& regions, uint32_t x, uint32_t y)
{
    for (const ModelRegion& region : regions)
        if (region.silhouetteInside(x, y) > -1.0 || region.shadowInside(x, y) > -6.0) return true;
    return false;
}

// A 640 x 480 capture of L01 against its background and the torch's door
// frame at pos_x 200, pos_y 150, each expected colour byte first mapped
// through `map`: the pixels that differ and the door's opaque pixels. The
// lamp's square at 400, 150 blinks red and blue with the world's ticks: its
// pixels are counted by colour instead. The models' pixels and those of
// their shadows (`regions`) are left out.
struct L01Match {
    size_t differing = 0;
    size_t interfacePixels = 0;
    size_t modelPixels = 0;
    size_t doorPixels = 0;
    size_t lampRed = 0;
    size_t lampBlue = 0;
};

// The colour the lamp's square shows at a pixel: 'r', 'b', or '?' for neither.
inline char lampColour(const uint8_t* pixel)
{
    if (pixel[0] > 200 && pixel[1] < 40 && pixel[2] < 40) return 'r';
    if (pixel[2] > 200 && pixel[0] < 40 && pixel[1] < 40) return 'b';
    return '?';
}

// 'r' or 'b' when the whole lamp square shows that colour, else '?'.
inline char lampSquare(const qm::testing::Png& png)
{
    namespace yard = fixtures::courtyard;
    const char first = lampColour(png.at(yard::kLampX, yard::kLampY));
    for (int y = 0; y < yard::kLampSide; ++y)
        for (int x = 0; x < yard::kLampSide; ++x)
            if (lampColour(png.at(yard::kLampX + x, yard::kLampY + y)) != first) return '?';
    return first;
}

// What the play view draws over the level: the HUD bar's picture along the
// bottom and the pointer's first frame hanging from the frame's centre, each
// as large as the game's sprites make them (empty for a game without them);
// and the name of the second hero, placed at (320, 310) under the pointer,
// beside the pointer from (360, 260). Checks that run with the hero's model
// leave the traveller out by dropping it (`withoutHeroModel`): standing as
// tall as a person, it covers much of the floor and wall.
struct InterfaceBoxes {
    uint32_t barTop = 480;
    uint32_t pointerWidth = 0;
    uint32_t pointerHeight = 0;

    static bool inHoverLabel(uint32_t x, uint32_t y) { return x >= 350 && x < 480 && y >= 250 && y < 285; }
    bool holds(uint32_t x, uint32_t y) const
    {
        return y >= barTop || (x >= 320 && x < 320 + pointerWidth && y >= 240 && y < 240 + pointerHeight) ||
               (pointerWidth > 0 && inHoverLabel(x, y));
    }
};

inline InterfaceBoxes interfaceBoxes(const std::string& game)
{
    InterfaceBoxes boxes;
    const RgbaImage bar = levelPicture(game, "game_box.spr", "common/sprite.dat");
    if (bar.height > 0 && bar.height <= 480) boxes.barTop = 480 - bar.height;
    const RgbaImage pointer = levelPicture(game, "mouse.spr", "common/sprite.dat");
    boxes.pointerWidth = pointer.width;
    boxes.pointerHeight = pointer.height;
    return boxes;
}

inline L01Match matchL01(const qm::testing::Png& png, const RgbaImage& background, const RgbaImage& door,
                         const GammaTable& map, const std::vector<ModelRegion>& regions = l01ModelRegions(),
                         const InterfaceBoxes& interface = {})
{
    namespace yard = fixtures::courtyard;
    constexpr uint32_t kX = 200, kY = 150;
    L01Match match;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            const uint8_t* got = png.at(static_cast<int>(x), static_cast<int>(y));
            if (interface.holds(x, y)) {
                ++match.interfacePixels;
                continue;
            }
            if (nearModel(regions, x, y)) {
                ++match.modelPixels;
                continue;
            }
            const bool inLamp = x >= static_cast<uint32_t>(yard::kLampX) && x < yard::kLampX + yard::kLampSide &&
                                y >= static_cast<uint32_t>(yard::kLampY) && y < yard::kLampY + yard::kLampSide;
            if (inLamp) {
                const char colour = lampColour(got);
                match.lampRed += colour == 'r';
                match.lampBlue += colour == 'b';
                continue;
            }
            const bool inDoor = x >= kX && x < kX + door.width && y >= kY && y < kY + door.height;
            const uint8_t* want = background.pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
            if (inDoor) {
                const uint8_t* own = door.pixels.data() + (static_cast<size_t>(y - kY) * door.width + (x - kX)) * 4;
                if (own[3] != 255) continue;
                want = own;
                ++match.doorPixels;
            }
            if (got[0] != map[want[0]] || got[1] != map[want[1]] || got[2] != map[want[2]]) ++match.differing;
        }
    return match;
}

} // namespace qm::app
