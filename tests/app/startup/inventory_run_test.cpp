// The inventory screen, its count dialog, the pointer's hint and the two
// sliding panels over L01, in one run of the program: the traveller's
// screen opened from the HUD bar, the rounds dragged onto the hunter's
// portrait, the dialog cancelled and the screen left, then the pointer over
// the coin and the skills and stats buttons pressed.
#include "sample_runs.h"

#include "fixtures/courtyard.h"
#include "fixtures/hud_pictures.h"
#include "fixtures/interface_pictures.h"
#include "fixtures/solid_sprites.h"
#include "platform/log.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace qm::app {
namespace {

using Colour = std::array<uint8_t, 3>;

// Half-open: x0 <= x < x1, y0 <= y < y1.
struct ShotArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const ShotArea&, const ShotArea&) = default;
};

std::ostream& operator<<(std::ostream& out, const ShotArea& area)
{
    return out << "(" << area.x0 << ", " << area.y0 << ") - (" << area.x1 << ", " << area.y1 << ")";
}

Colour readColour(fixtures::drawing::Rgb rgb)
{
    const fixtures::SolidRgb read = fixtures::solidRgbOf(fixtures::drawing::rgb565(rgb));
    return {read.red, read.green, read.blue};
}

bool pixelShows(const qm::testing::Png& png, int x, int y, Colour colour)
{
    const uint8_t* pixel = png.at(x, y);
    return pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2];
}

// The smallest area holding every pixel of the colour within `within`; all
// -1 for none.
ShotArea inkOf(const qm::testing::Png& png, Colour colour, ShotArea within)
{
    ShotArea ink{-1, -1, -1, -1};
    for (int y = within.y0; y < within.y1; ++y)
        for (int x = within.x0; x < within.x1; ++x) {
            if (!pixelShows(png, x, y, colour)) continue;
            if (ink.x0 < 0 || x < ink.x0) ink.x0 = x;
            if (ink.y0 < 0 || y < ink.y0) ink.y0 = y;
            ink.x1 = std::max(ink.x1, x + 1);
            ink.y1 = std::max(ink.y1, y + 1);
        }
    return ink;
}

// The opaque pixels of `part` of the picture, drawn with its corner at
// (x, y), that the shot shows otherwise; -1 without the picture.
long differing(const qm::testing::Png& png, const RgbaImage& picture, int x, int y, ShotArea part)
{
    if (picture.width == 0) return -1;
    long count = 0;
    for (int py = part.y0; py < part.y1; ++py)
        for (int px = part.x0; px < part.x1; ++px) {
            const uint8_t* want = picture.pixels.data() + (static_cast<size_t>(py) * picture.width + px) * 4;
            if (want[3] != 255) continue;
            count += !pixelShows(png, x + px, y + py, {want[0], want[1], want[2]});
        }
    return count;
}

// The shot shows the rim of the picture, three pixels deep, with its
// corner at (x, y): what lies inside it the panels draw over.
void expectRimAt(const qm::testing::Png& png, const RgbaImage& picture, int x, int y)
{
    ASSERT_GT(picture.width, 0u);
    const int w = static_cast<int>(picture.width), h = static_cast<int>(picture.height);
    const ShotArea rim[] = {{0, 0, w, 3}, {0, h - 3, w, h}, {0, 0, 3, h}, {w - 3, 0, w, h}};
    for (const ShotArea part : rim)
        EXPECT_EQ(differing(png, picture, x, y, part), 0) << "at (" << x << ", " << y << "): " << part;
}

// An icon's big picture centred in its box: left = x + trunc((w - width) / 2).
ShotArea centred(const fixtures::SampleItem& item, ShotArea box)
{
    const int w = static_cast<int>(item.iconWidth), h = static_cast<int>(item.iconHeight);
    const int left = box.x0 + (box.x1 - box.x0 - w) / 2, top = box.y0 + (box.y1 - box.y0 - h) / 2;
    return {left, top, left + w, top + h};
}

TEST_F(SampleRuns, TheInventoryCountDialogHintAndPanelsShowOverL01)
{
    const fixtures::SampleModelPlace& coin = fixtures::kSilverCoinPlace;
    const layer::hull::Point coinFoot = fixedView(coin.x, coin.y, coin.z);
    const int coinX = static_cast<int>(std::lround(coinFoot.x)), coinY = static_cast<int>(std::lround(coinFoot.y));
    const std::string coinPoint = std::to_string(coinX) + "," + std::to_string(coinY);
    const std::string inv = out.file("inv.png"), count = out.file("count.png");
    const std::string hint = out.file("hint.png"), panels = out.file("panels.png");
    log::Capture capture;
    // "p 1" selects the traveller: the sample game starts with no hero selected.
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:L01", "--heroes", "--input",
                                        "W; p 1; c 20,450; w 5; s " + inv + "; c 40,90; c 270,40; s " + count +
                                            "; c 365,280; c 250,460; m " + coinPoint + "; w 2; s " + hint +
                                            "; c 620,442; c 620,464; w 40; s " + panels + "; q"})
                    .ok())
        << capture.text();

    const std::string sprites = "common/sprite.dat";
    {
        SCOPED_TRACE("inv.png");
        const qm::testing::Png png = qm::testing::readPng(inv);
        ASSERT_EQ(png.width, 640);
        const RgbaImage screen = levelPicture(game.path(), "inventory.spr", sprites);
        for (const ShotArea part : {ShotArea{0, 0, 440, 14}, ShotArea{300, 165, 440, 240}})
            EXPECT_EQ(differing(png, screen, 0, 0, part), 0) << "the screen's picture under " << part;
        // The rounds, the only entry of the weapons tab, in the first box; the
        // carbine in the hand slot and the jerkin in the torso slot.
        const std::tuple<fixtures::SampleItem, ShotArea> icons[] = {
            {fixtures::kCartridges, {13, 70, 83, 116}},
            {fixtures::kCarbine, {222, 244, 299, 291}},
            {fixtures::kJerkin, {222, 112, 299, 161}},
        };
        for (const auto& [item, box] : icons)
            EXPECT_EQ(inkOf(png, readColour(item.iconColour), box), centred(item, box)) << item.object;
        const ShotArea exit = inkOf(png, {210, 210, 192}, {150, 452, 350, 478});
        ASSERT_GE(exit.x0, 0) << "the Exit label";
        EXPECT_LE(std::abs(exit.x0 + exit.x1 - 500), 3) << "centred on x 250: " << exit;
        EXPECT_GE(exit.y0, 460);
        EXPECT_LT(exit.y0, 466);
        expectRimAt(png, levelPicture(game.path(), "HeroStats.spr", sprites), 450, 10);
    }
    {
        SCOPED_TRACE("count.png");
        const qm::testing::Png png = qm::testing::readPng(count);
        ASSERT_EQ(png.width, 640);
        expectRimAt(png, levelPicture(game.path(), "GiveMan.spr", sprites), 260, 140);
        // The chosen count 1: the atlas's glyph, 9 wide, from x 334 - 4 at y 229.
        namespace pictures = fixtures::interface_pictures;
        const RgbaImage atlas = levelPicture(game.path(), "fonts.spr", sprites, 1);
        const ShotArea one{pictures::kDigitPitch, 0, pictures::kDigitPitch + static_cast<int>(pictures::kDigitWidth),
                           static_cast<int>(pictures::kDigitHeight)};
        EXPECT_EQ(differing(png, atlas, 334 - 4 - one.x0, 229, one), 0);
    }
    {
        SCOPED_TRACE("hint.png");
        const qm::testing::Png png = qm::testing::readPng(hint);
        ASSERT_EQ(png.width, 640);
        const ShotArea name = inkOf(png, {255, 255, 255}, {coinX + 20, coinY + 5, coinX + 200, coinY + 45});
        EXPECT_GE(name.x0, coinX + 40) << "the coin's name: " << name;
        EXPECT_LT(name.x0, coinX + 43);
        EXPECT_GE(name.y0, coinY + 20);
        EXPECT_LT(name.y0, coinY + 26);
        EXPECT_GT(name.x1 - name.x0, 30) << "\"Silver coin\"";

        // The traveller stands at the intro's gate point (520, 180), about 115
        // rows tall and whole in front of the gate, the wall and the sky: the
        // rows where the gate's columns differ from the background reach from
        // its crest, high over the battlements' top (row 108), to its feet.
        const RgbaImage background = levelPicture(game.path(), "background\\L01.bkg");
        ASSERT_EQ(background.width, 640u);
        int top = -1, bottom = -1;
        for (int y = 0; y < fixtures::courtyard::kFloorTop; ++y)
            for (int x = 470; x < 575; ++x) {
                const uint8_t* got = png.at(x, y);
                const uint8_t* want = background.pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                bool differs = false;
                for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(got[c]) - int(want[c])) > 2;
                if (!differs) continue;
                if (top < 0) top = y;
                bottom = y;
            }
        EXPECT_GE(top, 0) << "the traveller at the gate";
        EXPECT_LT(top, 100);
        EXPECT_GE(bottom - top + 1, 100);
    }
    {
        SCOPED_TRACE("panels.png");
        const qm::testing::Png png = qm::testing::readPng(panels);
        ASSERT_EQ(png.width, 640);
        expectRimAt(png, levelPicture(game.path(), "WeaponSkill.spr", sprites), 5, 40);
        expectRimAt(png, levelPicture(game.path(), "HeroStats.spr", sprites), 450, 50);
    }
}

} // namespace
} // namespace qm::app
