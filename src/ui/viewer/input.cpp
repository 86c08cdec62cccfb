#include "ui/viewer/input.h"

#include "platform/sdl/keys.h"
#include "platform/sdl/presentation.h"

#include <algorithm>

namespace qm::viewer {
namespace {

constexpr float kScrollStep = 32.0f;
constexpr float kShiftScrollStep = 256.0f;

float clampAxis(float value, int pictureSize, int screenSize)
{
    const float bound = static_cast<float>(std::max(pictureSize - screenSize, 0));
    return std::clamp(value, 0.0f, bound);
}

} // namespace

Result<bool> ViewerInput::handleEvent(const platform::Event& event)
{
    const bool browsing = host_.browsing();
    if (event.type == platform::EventType::KeyDown && (browsing || host_.levelShown()))
        return handleKey(event, browsing);
    if (browsing) handlePointer(event);
    return next_.handleEvent(event);
}

// Pointer positions come in the presenter's render coordinates; the margins
// place the 640 × 480 frame in them.
void ViewerInput::handlePointer(const platform::Event& event)
{
    constexpr uint8_t kLeftButton = 1;
    switch (event.type) {
    case platform::EventType::MouseButtonDown:
        view_.pointer =
            platform::logicalToFrame({event.x, event.y}, host_.margins().x, host_.margins().y);
        if (event.button == kLeftButton) dragging_ = true;
        break;
    case platform::EventType::MouseButtonUp:
        if (event.button == kLeftButton) dragging_ = false;
        break;
    case platform::EventType::MouseMotion: {
        // The step between two positions, not the event's own relative
        // motion, which replayed input does not carry.
        const platform::FPoint previous = view_.pointer;
        view_.pointer =
            platform::logicalToFrame({event.x, event.y}, host_.margins().x, host_.margins().y);
        if (dragging_) scrollBy(previous.x - view_.pointer.x, previous.y - view_.pointer.y);
        break;
    }
    default: break;
    }
}

void ViewerInput::scrollBy(float dx, float dy)
{
    const platform::Texture* frame = entries_.frame(frames_.currentFrame);
    const int width = frame != nullptr ? frame->width() : 0;
    const int height = frame != nullptr ? frame->height() : 0;
    view_.scroll.x = clampAxis(view_.scroll.x + dx, width, 640);
    view_.scroll.y = clampAxis(view_.scroll.y + dy, height, 480);
}

Result<bool> ViewerInput::handleKey(const platform::Event& event, bool browsing)
{
    namespace key = platform::key;
    switch (event.key) {
    case key::kEscape:
    case key::kLeftBracket:
    case key::kRightBracket:
    case key::kF1:
    case key::kHome:
    case 'l': break;
    default:
        if (!browsing) return next_.handleEvent(event);
    }
    const float step = (event.mods & platform::keymod::kShift) != 0 ? kShiftScrollStep : kScrollStep;
    ui::ViewerFrames& viewer = frames_;
    switch (event.key) {
    case key::kEscape: return true;
    case key::kLeftBracket: QM_TRY(entries_.stepEntry(-1)); return false;
    case key::kRightBracket: QM_TRY(entries_.stepEntry(1)); return false;
    case key::kDown: entries_.stepImage(1); return false;
    case key::kUp: entries_.stepImage(-1); return false;
    case key::kRight:
        if (viewer.frameCount > 0) viewer.currentFrame = (viewer.currentFrame + 1) % viewer.frameCount;
        return false;
    case key::kLeft:
        if (viewer.frameCount > 0) viewer.currentFrame = (viewer.currentFrame + viewer.frameCount - 1) % viewer.frameCount;
        return false;
    case key::kSpace: viewer.animation = !viewer.animation; return false;
    case key::kHome: view_.scroll = {0.0f, 0.0f}; return false;
    case key::kF1: view_.hudLayer = view_.hudLayer != 0 ? 0 : 1; return false;
    case 'a': scrollBy(-step, 0.0f); return false;
    case 'd': scrollBy(step, 0.0f); return false;
    case 'w': scrollBy(0.0f, -step); return false;
    case 's': scrollBy(0.0f, step); return false;
    case 'l': (void)entries_.openEntryLevel(); return false;
    default: return next_.handleEvent(event);
    }
}

} // namespace qm::viewer
