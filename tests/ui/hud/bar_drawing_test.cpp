// The HUD bar drawn and read back: the background, portraits centred in
// their rows (the exhausted image when there is one), the current hero's
// frame, the hp bar's fill and the hp numbers with their shadow; and the
// once-a-tick update with its sounds.
#include "ui/hud/bar_drawing.h"

#include "ui/text/text_canvas.h"

#include "solid_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

using textTests::Rgb;
using textTests::rgbOf;
using namespace solid;


TEST(BarUpdate, OncePerTickWithItsSounds)
{
    rows::PanelPlaceRow row;
    row.button = 4;
    row.shutter = rows::Vec2{10.0f, 40.0f};
    const std::vector<rows::PanelPlaceRow> rows{row};
    const auto disabled = [](uint8_t) { return false; };
    HudBarState bar;
    EXPECT_EQ(updateBar(bar, 100, false, rows, disabled), std::nullopt) << "no sound the first time";
    EXPECT_NEAR(bar.shutters[0], 28.0f, 1e-4f) << "a long pause counts 30 ticks";
    EXPECT_EQ(updateBar(bar, 100, true, rows, disabled), std::nullopt) << "the same tick: nothing";
    EXPECT_NEAR(bar.shutters[0], 28.0f, 1e-4f);
    EXPECT_EQ(updateBar(bar, 101, true, rows, disabled), ActSound::Open);
    EXPECT_EQ(updateBar(bar, 102, true, rows, disabled), std::nullopt) << "queued once";
    EXPECT_EQ(updateBar(bar, 103, false, rows, disabled), ActSound::Close);
    EXPECT_NEAR(bar.shutters[0], 29.8f, 1e-4f);
}

class BarDrawing : public textTests::TextCanvas {};

TEST_F(BarDrawing, PortraitsBarsAndNumbers)
{
    // HUD set: 0 the background 640 × 68 grey, 1 unused, 2 the hp fill 40 × 3 red, 3 the current frame 4 × 4 white.
    TextureSet& hud = solidSet({{640, 68, kGrey}, {2, 2, kGrey}, {40, 3, kRed}, {4, 4, kWhite}});
    // Portraits: 2 blue 20 × 30, 3 green 20 × 30 (exhausted).
    TextureSet& portrait = solidSet({{2, 2, kGrey}, {2, 2, kGrey}, {20, 30, kBlue}, {20, 30, kGreen}});
    TextureSet& threeImages = solidSet({{2, 2, kGrey}, {2, 2, kGrey}, {20, 30, kYellow}});
    const struct {
        const char* what;
        TextureSet* portrait;
        bool exhausted, current;
        int32_t hp, maxHp;
        Rgb portraitColour;
        int fill;  // hp bar pixels
    } cases[] = {
        {"hp 5 of max 0: a full bar", &portrait, false, false, 5, 0, rgbOf(kBlue), 38},
        {"exhausted", &portrait, true, false, 10, 20, rgbOf(kGreen), 19},
        {"exhausted with three images", &threeImages, true, false, 0, 20, rgbOf(kYellow), 0},
        {"the current hero", &portrait, false, true, 20, 20, rgbOf(kBlue), 38},
    };
    for (const auto& c : cases) {
        const PartySlot slot{{100.0f, 5.0f, 150.0f, 60.0f}, c.portrait, c.exhausted, c.current, c.hp, c.maxHp};
        const BarFrame frame{hud, nullptr, nullptr, nullptr, {}, {&slot, 1}, std::nullopt, nullptr, nullptr, {}};
        HudBarState bar;
        const textTests::Picture shown =
            draw([&] { ASSERT_TRUE(drawBar(bar, renderer(), frame).ok()) << c.what; });
        EXPECT_EQ(shown.at(5, 420), rgbOf(kGrey)) << c.what << ": the background";
        // Centred: (100 + trunc(30 / 2), 417 + trunc(25 / 2)).
        EXPECT_EQ(shown.inked(c.portraitColour), (platform::Rect{115, 429, 20, 30})) << c.what;
        const std::optional<platform::Rect> fill = shown.inked(rgbOf(kRed));
        if (c.fill == 0) {
            EXPECT_EQ(fill, std::nullopt) << c.what;
        } else {
            EXPECT_EQ(fill, (platform::Rect{102, 467, c.fill, 3})) << c.what;
        }
        EXPECT_EQ(shown.inked(rgbOf(kWhite)),
                  c.current ? std::optional<platform::Rect>(platform::Rect{101, 417, 4, 4}) : std::nullopt)
            << c.what;
    }
}

TEST_F(BarDrawing, HpNumbersInTheLayer)
{
    // Digits and the slash are 5 × 7 solid glyphs: each advances 4.
    std::map<uint8_t, std::pair<uint32_t, uint32_t>> sizes;
    for (const char c : std::string_view("0123456789/-")) sizes[static_cast<uint8_t>(c)] = {5, 7};
    const textTests::SolidFont font = textTests::SolidFont::make(sizes);
    std::vector<uint8_t> pixels(640 * 68 * 4, 0);
    std::optional<platform::Texture> slot;
    TextLayer layer{pixels, 640, 68, slot};
    const PartySlot hero{{100.0f, 5.0f, 150.0f, 60.0f}, nullptr, false, false, 5, 0};
    drawHpNumbers(font.font, layer.view(), hero);
    // "5/1": measured 12 wide, from x = 100 − 6 + 21 = 115 at y 55; the shadow one pixel right.
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4;
        return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    EXPECT_EQ(at(115, 55), (Rgb{210, 210, 192}));
    EXPECT_EQ(at(114, 55), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(115 + 12, 55), (Rgb{210, 210, 192})) << "the last glyph is whole: 4 + 4 + 5 pixels";
    EXPECT_EQ(at(115 + 13, 55), (Rgb{10, 10, 10})) << "the shadow's last column";
    EXPECT_EQ(at(115 + 14, 55), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(115, 61), (Rgb{210, 210, 192}));
    EXPECT_EQ(at(115, 62), (Rgb{0, 0, 0}));

    // "-3/10" at y 70 lies below the 68 rows: nothing is written, nothing outside touched.
    const PartySlot low{{0.0f, 20.0f, 40.0f, 60.0f}, nullptr, false, false, -3, 10};
    drawHpNumbers(font.font, layer.view(), low);
    EXPECT_EQ(at(11, 67), (Rgb{0, 0, 0}));
}

} // namespace
} // namespace qm::ui::hud
