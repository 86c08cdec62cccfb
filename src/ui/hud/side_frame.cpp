/*
 * Fills the margins left and right of the interface by stretching one texture over each as a
 * bordered frame. Each axis is cut into three spans, and crossing the two axes gives up to nine
 * pairs of source and target rectangles, which are then copied one by one. The viewport is
 * renderer state that outlives the call, so it is lifted for the frames and set again afterwards,
 * also when a copy fails.
 */
#include "ui/hud/side_frame.h"

#include "level/view/presentation.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/text/frame_viewport.h"

#include <algorithm>

namespace qm::ui::hud {
namespace {

constexpr float kCornerWidth = 33.0f;
constexpr float kCornerHeight = 45.0f;
constexpr float kCornerScale = 0.35f;
constexpr float kFrameTop = 428.0f;
constexpr float kFrameHeight = 52.0f;
constexpr float kInterfaceWidth = 640.0f;

// Three spans along one axis: the source's and the target's edges.
struct Spans {
    std::array<float, 4> from;
    std::array<float, 4> to;
};

// Cuts one axis into corner, middle, corner. Both corners are capped at half their length, so the
// edges never run backwards. A target 107 long from 0 with a corner of 33 gets edges 0, 11.55,
// 95.45, 107; one 10 long gets 0, 5, 5, 10, whose middle is empty.
Spans spansOf(float sourceLength, float corner, float start, float length)
{
    const float sourceCorner = std::min(corner, sourceLength / 2.0f);
    const float scaled = std::min(corner * kCornerScale, length / 2.0f);
    return {{0.0f, sourceCorner, sourceLength - sourceCorner, sourceLength},
            {start, start + scaled, start + length - scaled, start + length}};
}

Status copyFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace

FramePieces ninePieces(float textureWidth, float textureHeight, platform::FRect to)
{
    const Spans across = spansOf(textureWidth, kCornerWidth, to.x, to.w);
    const Spans down = spansOf(textureHeight, kCornerHeight, to.y, to.h);
    FramePieces result;
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            const platform::FRect target{across.to[column], down.to[row], across.to[column + 1] - across.to[column],
                                         down.to[row + 1] - down.to[row]};
            const platform::FRect source{across.from[column], down.from[row],
                                         across.from[column + 1] - across.from[column],
                                         down.from[row + 1] - down.from[row]};
            // Skipped pieces leave no gap in the array: `count` moves only for a kept piece, so
            // the first `count` entries are the ones to draw.
            if (target.w <= 0.0f || target.h <= 0.0f || source.w <= 0.0f || source.h <= 0.0f) continue;
            result.pieces[result.count++] = {source, target};
        }
    }
    return result;
}

Status drawSideFrames(platform::Renderer& renderer, const platform::Texture* texture, platform::FPoint margins)
{
    if (margins.x != 0.0f && texture != nullptr) {
        // The margins lie outside the interface viewport, so the copies need the whole output.
        if (!renderer.setViewport(nullptr).ok()) return copyFailed();
        const float top = 2.0f * margins.y + kFrameTop;
        for (const float left : {0.0f, margins.x + kInterfaceWidth}) {
            const FramePieces frame = ninePieces(static_cast<float>(texture->width()),
                                                 static_cast<float>(texture->height()),
                                                 {left, top, margins.x, kFrameHeight});
            for (size_t i = 0; i < frame.count; ++i) {
                if (!renderer.copy(*texture, &frame.pieces[i].from, &frame.pieces[i].to).ok()) {
                    // SDL's last error is read and logged before the viewport call, which could
                    // replace it.
                    const Status failed = copyFailed();
                    setInterfaceViewport(renderer, margins);
                    return failed;
                }
            }
        }
    }
    // Reached without a margin or a texture too, so the viewport is set on those calls as well.
    if (const std::optional<platform::Rect> frame = present::frameViewport(margins.x, margins.y)) {
        if (!renderer.setViewport(&*frame).ok()) return copyFailed();
    }
    return success();
}

} // namespace qm::ui::hud
