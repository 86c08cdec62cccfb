// The viewer's frame: a checkerboard, the current picture frame at the
// scroll position and, with the hud debug layer on, the entry and status lines.
// It stands in for the frame drawing while no level is in play.
#pragma once

#include "ui/screens/frame_drawing.h"
#include "ui/state/view_state.h"
#include "ui/viewer/entries.h"
#include "platform/sdl/renderer.h"

namespace qm::viewer {

// Where a frame of w × h goes on the 640 × 480 screen at the scroll.
platform::FPoint framePosition(int width, int height, platform::FPoint scroll);

// An SDL failure is Sdl after its log line. An entry name too long for the
// status line (one debug line) shows its tail behind "...".
Status drawScreen(platform::Renderer& renderer, const ui::ViewState& view, const ui::ViewerFrames& frames,
                  const Entries& entries);

// The frame drawing of the viewer: the inner drawing prepares the target,
// this draws the viewer screen into it.
class ViewerDrawing final : public ui::FrameDrawing {
public:
    ViewerDrawing(ui::FrameDrawing& inner, platform::Renderer& renderer, const ui::ViewState& view,
                  const ui::ViewerFrames& frames, const Entries& entries)
        : inner_(inner), renderer_(renderer), view_(view), frames_(frames), entries_(entries)
    {
    }

    void prepare() override { inner_.prepare(); }
    Status drawFrame() override;
    void drawDebugText(std::string_view text, float x, float y) override;

private:
    ui::FrameDrawing& inner_;
    platform::Renderer& renderer_;
    const ui::ViewState& view_;
    const ui::ViewerFrames& frames_;
    const Entries& entries_;
};

} // namespace qm::viewer
