/*
 * Draws the viewer's screen from back to front: black, the checkerboard, the current picture frame
 * and, when the hud is on, a dark bar with the text lines. drawScreen reads the browsing state
 * without changing it, and ViewerDrawing calls it for each frame drawn. The status text is put
 * together apart from the drawing, from the same frame index that picks the texture.
 */
#include "ui/viewer/screen.h"

#include "ui/viewer/status.h"
#include "ui/screens/debug_text.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "platform/text.h"

#include <algorithm>
#include <array>

namespace qm::viewer {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kCell = 16;
// The status line is drawn as one debug line: a longer one would not show.
constexpr size_t kShownStatus = std::min(kStatusCapacity, ui::kDebugTextCapacity);

Status sdlFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// Sorts the 40 × 30 cells by colour first, so that two fills draw all 1,200 of them.
Status drawCheckerboard(platform::Renderer& renderer)
{
    std::vector<platform::FRect> dark;
    std::vector<platform::FRect> light;
    for (int y = 0; y < kScreenHeight; y += kCell)
        for (int x = 0; x < kScreenWidth; x += kCell) {
            const platform::FRect cell{static_cast<float>(x), static_cast<float>(y), kCell, kCell};
            (((x / kCell) + (y / kCell)) % 2 == 1 ? dark : light).push_back(cell);
        }
    // The hud bar leaves the renderer blending, so the mode is set back before the cells are
    // filled.
    if (!renderer.setDrawBlendMode(platform::BlendMode::None)) return sdlFailed();
    if (!renderer.setDrawColour({48, 48, 48, 255}) || !renderer.fillRects(dark)) return sdlFailed();
    if (!renderer.setDrawColour({64, 64, 64, 255}) || !renderer.fillRects(light)) return sdlFailed();
    return success();
}

// An empty list is answered first, because there is no current name to read then. A picture's
// error takes the place of the frame facts.
Result<std::string> statusText(const ui::ViewerFrames& frames, const Entries& entries)
{
    if (entries.entryCount() == 0) return std::string(noImagesText());
    const uint64_t entry = entries.currentEntry() + 1;
    const std::string_view name = entries.entryName();
    if (const std::optional<Error> error = entries.imageError())
        return lineWithName(name, kShownStatus, [&](std::string_view shown) {
            return errorLine(entry, entries.entryCount(), shown, *error);
        });
    const platform::Texture* frame = entries.frame(frames.currentFrame);
    StatusFacts facts;
    facts.entry = entry;
    facts.entries = entries.entryCount();
    // Without a texture the frame number and size are 0, which tells it apart from frame 1.
    facts.frame = frame != nullptr ? frames.currentFrame + 1 : 0;
    facts.frames = frames.frameCount;
    facts.width = frame != nullptr ? static_cast<uint32_t>(frame->width()) : 0;
    facts.height = frame != nullptr ? static_cast<uint32_t>(frame->height()) : 0;
    facts.playing = frames.animation;
    // lineWithName calls this twice, first with an empty name to measure the rest of the line,
    // then with the name cut to the room left.
    return lineWithName(name, kShownStatus, [&](std::string_view shown) {
        StatusFacts named = facts;
        named.name = shown;
        return statusLine(named);
    });
}

} // namespace

// Each axis is settled on its own: a side shorter than the screen is centred and ignores the
// scroll, any other starts at minus the scroll. A 320 × 600 frame at scroll (10, 50) goes to (160,
// -50). The halving is done in integers, so a centred frame sits on whole pixels.
platform::FPoint framePosition(int width, int height, platform::FPoint scroll)
{
    const float x = width < kScreenWidth ? static_cast<float>((kScreenWidth - width) / 2) : -scroll.x;
    const float y = height < kScreenHeight ? static_cast<float>((kScreenHeight - height) / 2) : -scroll.y;
    return {x, y};
}

Status drawScreen(platform::Renderer& renderer, const ui::ViewState& view, const ui::ViewerFrames& frames,
                  const Entries& entries)
{
    if (!renderer.setDrawColour({0, 0, 0, 255}) || !renderer.clear()) return sdlFailed();
    QM_TRY(drawCheckerboard(renderer));
    if (const platform::Texture* frame = entries.frame(frames.currentFrame)) {
        const platform::FPoint at = framePosition(frame->width(), frame->height(), view.scroll);
        const platform::FRect dst{at.x, at.y, static_cast<float>(frame->width()), static_cast<float>(frame->height())};
        if (!renderer.copy(*frame, nullptr, &dst)) return sdlFailed();
    }
    QM_TRY_ASSIGN(const std::string status, statusText(frames, entries));
    if (view.hudLayer == 0) return success();
    // Blending has to be on for the alpha of 180 to let the picture show through. The bar's 22
    // rows take in both text lines, which start at 2 and 12.
    if (!renderer.setDrawBlendMode(platform::BlendMode::Blend) || !renderer.setDrawColour({0, 0, 0, 180}) ||
        !renderer.fillRect({0.0f, 0.0f, 640.0f, 22.0f}))
        return sdlFailed();
    // entryName indexes the archive list, so it must not be called when the list is empty.
    if (entries.entryCount() > 0) {
        const std::string heading = text::cat("[", entries.currentEntry() + 1, "/", entries.entryCount(), "] ",
                                              entries.entryName());
        if (!renderer.setDrawColour({255, 220, 120, 255}) || !renderer.debugText(4.0f, 2.0f, heading))
            return sdlFailed();
    }
    ui::drawDebugText(renderer, status, 4.0f, 12.0f);
    return success();
}

Status ViewerDrawing::drawFrame() { return drawScreen(renderer_, view_, frames_, entries_); }

void ViewerDrawing::drawDebugText(std::string_view text, float x, float y)
{
    ui::drawDebugText(renderer_, text, x, y);
}

} // namespace qm::viewer
