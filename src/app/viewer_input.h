// The viewer's keys: next and previous archive and picture, the frames of
// a picture and their play, scrolling, the debug line, the level key and
// Escape to end. Every other event goes on to the next handler.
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
    void scrollBy(app::App& app, float dx, float dy);

    app::InputHandler& next_;
    Entries& entries_;
    ViewerDrawing& drawing_;
};

} // namespace qm::viewer
