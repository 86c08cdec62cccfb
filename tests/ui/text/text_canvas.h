// What the text and picture tests draw with: a 640 × 480 target of the
// shared hidden renderer read back after each drawing, picture sets of solid
// frames and the message font from the fixture writer, and small bitmap
// fonts of solid glyphs.
#pragma once

#include "fixtures/font_writer.h"
#include "fixtures/message_font.h"
#include "fixtures/solid_sprites.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/graphics/tex3df.h"
#include "loaders/textures/renderer_fixture.h"
#include "loaders/textures/texture_from_rgba.h"
#include "loaders/textures/texture_set.h"
#include "ui/text/interface_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qm::ui::textTests {

using Rgb = std::array<uint8_t, 3>;

inline Rgb rgbOf(uint16_t colour)
{
    const fixtures::SolidRgb rgb = fixtures::solidRgbOf(colour);
    return {rgb.red, rgb.green, rgb.blue};
}

// Pixels of a read-back target.
struct Picture {
    platform::PixelRead read;

    Rgb at(int x, int y) const
    {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(read.width) + static_cast<size_t>(x)) * 4;
        return {read.rgba[at], read.rgba[at + 1], read.rgba[at + 2]};
    }
    // The smallest rectangle holding every pixel other than black, or none.
    std::optional<platform::Rect> inked() const
    {
        return bounds([](Rgb pixel) { return pixel != Rgb{0, 0, 0}; });
    }
    // The same for the pixels of one colour.
    std::optional<platform::Rect> inked(Rgb colour) const
    {
        return bounds([&](Rgb pixel) { return pixel == colour; });
    }
    std::optional<platform::Rect> bounds(const std::function<bool(Rgb)>& counts) const
    {
        int left = read.width, top = read.height, right = -1, bottom = -1;
        for (int y = 0; y < read.height; ++y)
            for (int x = 0; x < read.width; ++x)
                if (counts(at(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) return std::nullopt;
        return platform::Rect{left, top, right - left + 1, bottom - top + 1};
    }
};

class TextCanvas : public qm::testing::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        Result<platform::Texture> made = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                                   platform::TextureAccess::Target, 640, 480);
        ASSERT_TRUE(made.ok());
        target_.emplace(std::move(made).value());
    }
    void TearDown() override
    {
        for (TextureSet& set : sets_) set.deinit();
        pages_.clear();
        target_.reset();
    }

    // Runs the drawing on a target of one colour (black by default) and
    // reads the target back whole.
    Picture draw(const std::function<void()>& drawing, Rgb background = {0, 0, 0})
    {
        EXPECT_TRUE(renderer().setTarget(&*target_).ok());
        EXPECT_TRUE(renderer().setViewport(nullptr).ok());
        EXPECT_TRUE(renderer().setDrawColour({background[0], background[1], background[2], 255}).ok());
        EXPECT_TRUE(renderer().clear().ok());
        drawing();
        EXPECT_TRUE(renderer().setViewport(nullptr).ok());
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        return {read.ok() ? std::move(read).value() : platform::PixelRead{}};
    }

    // A set of solid frames, kept until the test ends.
    TextureSet& solidSet(std::initializer_list<fixtures::SolidFrame> frames, bool keepPixels = false)
    {
        const std::vector<fixtures::SolidFrame> list(frames);
        Result<TextureSet> set =
            TextureSet::load(renderer(), "solid.spr", fixtures::solidSpriteFile(list), keepPixels);
        EXPECT_TRUE(set.ok());
        sets_.push_back(set.ok() ? std::move(set).value() : TextureSet{});
        return sets_.back();
    }

    // The fixture's message font on page 0 (and on page 1 too when asked),
    // blending additively as the interface loads it.
    UiFont messageFont(bool secondPage = false)
    {
        Result<GlyphMetrics> parsed = fonts::parseMetrics(fixtures::message_font::metrics());
        EXPECT_TRUE(parsed.ok());
        cells_ = parsed.ok() ? *parsed : GlyphMetrics{};
        for (size_t page = 0; page < (secondPage ? 2u : 1u); ++page) {
            Result<RgbaImage> image = tex3df::decodeLargest(fixtures::message_font::page());
            EXPECT_TRUE(image.ok());
            Result<platform::Texture> texture = texture::fromRgba(renderer(), *image);
            EXPECT_TRUE(texture.ok());
            EXPECT_TRUE(texture->setBlendMode(platform::BlendMode::Add).ok());
            pages_.push_back(std::move(texture).value());
        }
        UiFont font{&cells_, &pageOf_, {}};
        for (size_t page = 0; page < pages_.size(); ++page) font.pages[page] = &pages_[page];
        return font;
    }

    GlyphMetrics cells_{};
    std::array<uint8_t, 256> pageOf_{};
    std::vector<platform::Texture> pages_;
    std::deque<TextureSet> sets_;  // references stay valid as it grows
    std::optional<platform::Texture> target_;
};

// A "CZC1" font of solid glyphs of the given widths and heights: every pixel
// ink (1), the background value set to 0 (the parser would take the ink, the
// only value there is). The bytes stay with the record.
struct SolidFont {
    std::vector<uint8_t> bytes;
    BitmapFont font;

    static SolidFont make(const std::map<uint8_t, std::pair<uint32_t, uint32_t>>& sizes)
    {
        std::map<uint8_t, fixtures::FontGlyph> glyphs;
        for (const auto& [code, size] : sizes)
            glyphs[code] = {size.first, size.second, std::vector<uint8_t>(size_t{size.first} * size.second, 1), {}};
        SolidFont out{fixtures::czc1File(glyphs), {}};
        Result<BitmapFont> parsed = BitmapFont::parse(out.bytes);
        EXPECT_TRUE(parsed.ok());
        if (parsed.ok()) out.font = *parsed;
        out.font.backgroundValue = 0;
        return out;
    }
};

} // namespace qm::ui::textTests
