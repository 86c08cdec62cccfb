/*
 * Handles keys and mouse for browsing pictures while neither a level nor a video plays. Keys taken
 * here change the viewer state, the scroll or the debug line, and others go to the next handler;
 * pointer events are used here and then passed on as well. Drags and scroll keys both go through
 * scrollBy, which holds the limits.
 */
#include "app/viewer_input.h"

#include "platform/sdl/keys.h"
#include "platform/sdl/presentation.h"

#include <algorithm>

namespace qm::viewer {
namespace {

constexpr float kScrollStep = 32.0f;
constexpr float kShiftScrollStep = 256.0f;

float clampAxis(float value, int pictureSize, int screenSize)
{
    // An 800-pixel picture on a 640-pixel screen scrolls from 0 to 160. A smaller picture gives a
    // bound of 0 and not a negative one, since std::clamp needs an upper limit no lower than the
    // lower one.
    const float bound = static_cast<float>(std::max(pictureSize - screenSize, 0));
    return std::clamp(value, 0.0f, bound);
}

} // namespace

Result<bool> ViewerInput::handleEvent(app::App& app, const platform::Event& event)
{
    const bool browsing = !app.play.inPlay() && !app.videoPlaying();
    if (event.type == platform::EventType::KeyDown && browsing) return handleKey(app, event);
    if (browsing) handlePointer(app, event);
    return next_.handleEvent(app, event);
}

// Pointer positions come in the presenter's render coordinates; the margins
// place the 640 × 480 frame in them.
void ViewerInput::handlePointer(app::App& app, const platform::Event& event)
{
    constexpr uint8_t kLeftButton = 1;
    switch (event.type) {
    case platform::EventType::MouseButtonDown:
        // The press sets the pointer too, so the first motion of a drag is measured from where the
        // button went down.
        app.view.pointer =
            platform::logicalToFrame({event.x, event.y}, app.presentation.marginX, app.presentation.marginY);
        if (event.button == kLeftButton) dragging_ = true;
        break;
    case platform::EventType::MouseButtonUp:
        if (event.button == kLeftButton) dragging_ = false;
        break;
    case platform::EventType::MouseMotion: {
        // The step between two positions, not the event's own relative
        // motion, which replayed input does not carry.
        const platform::FPoint previous = app.view.pointer;
        app.view.pointer =
            platform::logicalToFrame({event.x, event.y}, app.presentation.marginX, app.presentation.marginY);
        // Previous minus current makes the picture follow the hand: moving from x 100 to 90 adds
        // 10 to the scroll.
        if (dragging_) scrollBy(app, previous.x - app.view.pointer.x, previous.y - app.view.pointer.y);
        break;
    }
    default: break;
    }
}

void ViewerInput::scrollBy(app::App& app, float dx, float dy)
{
    // Without a current frame the size is 0, so both axes return to 0.
    const platform::Texture* frame = entries_.frame(app.viewer.currentFrame);
    const int width = frame != nullptr ? frame->width() : 0;
    const int height = frame != nullptr ? frame->height() : 0;
    app.view.scroll.x = clampAxis(app.view.scroll.x + dx, width, 640);
    app.view.scroll.y = clampAxis(app.view.scroll.y + dy, height, 480);
}

Result<bool> ViewerInput::handleKey(app::App& app, const platform::Event& event)
{
    namespace key = platform::key;
    const float step = (event.mods & platform::keymod::kShift) != 0 ? kShiftScrollStep : kScrollStep;
    auto& viewer = app.viewer;
    switch (event.key) {
    // True asks the caller to end; the other keys taken here return false, or the error of a
    // failed entry step.
    case key::kEscape: return true;
    case key::kLeftBracket: QM_TRY(entries_.stepEntry(app, -1)); return false;
    case key::kRightBracket: QM_TRY(entries_.stepEntry(app, 1)); return false;
    case key::kDown: entries_.stepImage(app, 1); return false;
    case key::kUp: entries_.stepImage(app, -1); return false;
    case key::kRight:
        if (viewer.frameCount > 0) viewer.currentFrame = (viewer.currentFrame + 1) % viewer.frameCount;
        return false;
    case key::kLeft:
        // Adding frameCount before the subtraction keeps the step off -1: with 5 frames, 0 gives
        // 4. The test guards the modulo against 0.
        if (viewer.frameCount > 0) viewer.currentFrame = (viewer.currentFrame + viewer.frameCount - 1) % viewer.frameCount;
        return false;
    case key::kSpace: viewer.animation = !viewer.animation; return false;
    case key::kHome: app.view.scroll = {0.0f, 0.0f}; return false;
    case key::kF1: drawing_.debugLine = !drawing_.debugLine; return false;
    case 'a': scrollBy(app, -step, 0.0f); return false;
    case 'd': scrollBy(app, step, 0.0f); return false;
    case 'w': scrollBy(app, 0.0f, -step); return false;
    case 's': scrollBy(app, 0.0f, step); return false;
    case 'l': entries_.openEntryLevel(app); return false;
    default: return next_.handleEvent(app, event);
    }
}

} // namespace qm::viewer
