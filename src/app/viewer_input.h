// The viewer's keys: next and previous archive and picture, the frames of
// a picture and their play, scrolling, the debug line, the level key and
// Escape to end, and the left button dragging the picture. Every event but
// the keys it takes goes on to the next handler.
#pragma once

#include "app/input_seam.h"
#include "app/viewer_entries.h"
#include "app/viewer_screen.h"

namespace qm::viewer {

class ViewerInput final : public app::InputHandler {
public:
    ViewerInput(app::InputHandler& next, Entries& entries, ViewerDrawing& drawing)
        : next_(next), entries_(entries), drawing_(drawing)
    {
    }

    Result<bool> handleEvent(app::App& app, const platform::Event& event) override;

private:
    Result<bool> handleKey(app::App& app, const platform::Event& event);
    void handlePointer(app::App& app, const platform::Event& event);
    void scrollBy(app::App& app, float dx, float dy);

    app::InputHandler& next_;
    Entries& entries_;
    ViewerDrawing& drawing_;
    bool dragging_ = false; // the left button drags the picture
};

} // namespace qm::viewer
