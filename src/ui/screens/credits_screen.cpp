/*
 * Scrolls the credits up over their background picture and returns to the stored menu page when
 * they have run out. Elapsed milliseconds become a CreditsScroll, from which each line's height is
 * computed afresh, so no position is kept between frames. The visible lines are painted into a
 * shared canvas, which is uploaded as a texture and blended over the background.
 */
#include "ui/screens/credits_screen.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/text/picture_drawing.h"
#include "ui/text/text_layer.h"

namespace qm::ui {
namespace {

constexpr int64_t kLinePitch = 34;
constexpr int64_t kBlockTicks = 35;
constexpr int64_t kWindowLines = 15;
constexpr int64_t kTopLimit = -40;
constexpr int64_t kBottomLimit = 480;
constexpr uint32_t kCanvasWidth = 640;
constexpr uint32_t kCanvasHeight = 480;
constexpr size_t kLastCreditsFont = 9;

TextColour colourOf(tunables::Lookup& table, std::string_view name, TextColour fallback)
{
    table.noteUsed(name);
    const tunables::Rgb read = tunables::readColour(table, name, {fallback[0], fallback[1], fallback[2]});
    return {read.red, read.green, read.blue};
}

} // namespace

CreditsScroll creditsScroll(uint64_t scrollMs)
{
    CreditsScroll scroll;
    // Thirty ticks a second: 2000 ms gives 60 ticks, block 1, 25 ticks into it, and first -14.
    scroll.ticks = static_cast<int64_t>(scrollMs * 30 / 1000);
    scroll.block = scroll.ticks / kBlockTicks;
    scroll.into = scroll.ticks - kBlockTicks * scroll.block;
    scroll.first = scroll.block - kWindowLines;
    return scroll;
}

uint64_t creditsScrollMs(uint64_t startMs, uint64_t offsetMs, uint64_t nowMs)
{
    // A clock reading before the start counts as no time passed, since the unsigned difference
    // would wrap.
    return offsetMs + (nowMs >= startMs ? nowMs - startMs : 0);
}

int64_t creditsLineY(size_t row, const CreditsScroll& scroll)
{
    // Row 0 starts at 34 × 15 = 510, below the picture, and reaches 480 after 30 ticks. A block
    // has 35 ticks but a line pitch is 34, so the text rests for one tick at each block change.
    return kLinePitch * static_cast<int64_t>(row) - kLinePitch * scroll.first - scroll.into;
}

CreditsColours readCreditsColours(tunables::Lookup& table)
{
    CreditsColours colours;
    colours.title = colourOf(table, "cftCreditsTitle", colours.title);
    colours.normal = colourOf(table, "cftCreditsNormal", colours.normal);
    return colours;
}

bool paintCreditsLines(PixelView canvas, std::span<const classic::CreditsLine> lines,
                       std::span<const BitmapFont, 10> fonts, const CreditsColours& colours,
                       const CreditsScroll& scroll)
{
    // Zero bytes are fully transparent, which removes the last frame's text and lets the
    // background through.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), uint8_t{0});
    for (size_t row = 0; row < lines.size(); ++row) {
        const int64_t y = creditsLineY(row, scroll);
        if (y < kTopLimit || y > kBottomLimit) continue;
        const classic::CreditsLine& line = lines[row];
        // The font number comes from the data and is clamped to the last of the ten fonts.
        const BitmapFont& font = fonts[std::min<size_t>(line.font, kLastCreditsFont)];
        const int64_t x = 320 - static_cast<int64_t>(textWidth(font, line.text) / 2);
        drawPlain(font, canvas, x, y, line.text, line.hasColon ? colours.title : colours.normal);
    }
    // True once the text is well past the top: 20 lines need first to be 24, which is block 39 or
    // 45.5 seconds.
    return static_cast<int64_t>(lines.size()) + 3 < scroll.first;
}

Status drawCreditsScreen(platform::Renderer& renderer, GameAssets& assets, MenuState& menu,
                         const CreditsColours& colours, uint64_t nowMs)
{
    if (!renderer.setDrawColour({0, 0, 0, 255}) || !renderer.clear()) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    QM_TRY(drawFrame(assets.credits, renderer, 0, 0.0f, 0.0f));
    // Without lines or a large enough canvas the background stands alone, and the page is not left
    // from here.
    if (assets.creditsLines.empty() || assets.canvas.size() < size_t{kCanvasWidth} * kCanvasHeight * 4)
        return success();
    const CreditsScroll scroll = creditsScroll(creditsScrollMs(menu.creditsStartMs, menu.creditsOffsetMs, nowMs));
    const PixelView canvas{assets.canvas, kCanvasWidth, kCanvasHeight};
    const bool runOut = paintCreditsLines(canvas, assets.creditsLines, assets.creditsFonts, colours, scroll);
    QM_TRY_ASSIGN(platform::Texture * layer, refreshTexture(renderer, assets.runtime.overlayTexture, canvas));
    static_cast<void>(layer->setBlendMode(platform::BlendMode::Blend));
    if (!renderer.copy(*layer, nullptr, nullptr)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    if (runOut) menu.page = menu.creditsReturnPage;
    return success();
}

} // namespace qm::ui
