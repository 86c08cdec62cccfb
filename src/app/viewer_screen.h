// The viewer's frame: a checkerboard, the current picture frame at the
// scroll position and, with the debug line on, the entry and status lines.
// It stands in for the frame drawing while no level is in play.
#pragma once

#include "app/app.h"
#include "app/screen_seam.h"
#include "app/viewer_entries.h"
#include "platform/sdl/renderer.h"

namespace qm::viewer {

// Where a frame of w × h goes on the 640 × 480 screen at the scroll.
platform::FPoint framePosition(int width, int height, platform::FPoint scroll);

// An SDL failure is Sdl after its log line; a status text too long for its
// buffer ends the screen with NoSpaceLeft.
Status drawScreen(platform::Renderer& renderer, const app::App& app, const Entries& entries, bool debugLine);

// The frame drawing of the viewer: the inner drawing prepares the target,
// this draws the viewer screen into it.
class ViewerDrawing final : public app::FrameDrawing {
public:
    ViewerDrawing(app::FrameDrawing& inner, platform::Renderer& renderer, const app::App& app, const Entries& entries)
        : inner_(inner), renderer_(renderer), app_(app), entries_(entries)
    {
    }

    void prepare() override { inner_.prepare(); }
    Status drawFrame() override;
    void drawDebugText(std::string_view text, float x, float y) override;

    bool debugLine = true;

private:
    app::FrameDrawing& inner_;
    platform::Renderer& renderer_;
    const app::App& app_;
    const Entries& entries_;
};

} // namespace qm::viewer
