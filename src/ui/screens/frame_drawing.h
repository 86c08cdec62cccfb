// Drawing one frame: the presentation step that prepares the target, the
// screens that draw the whole frame into it, and the debug text overlay.
// The level renderer and the screens implement it.
#pragma once

#include "platform/result.h"

#include <string_view>

namespace qm::ui {

class FrameDrawing {
public:
    virtual ~FrameDrawing() = default;
    // Picks the render scale, sets the margins and binds the presentation target.
    virtual void prepare() = 0;
    virtual Status drawFrame() = 0;
    virtual void drawDebugText(std::string_view text, float x, float y) = 0;
};

} // namespace qm::ui
