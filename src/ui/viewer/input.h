// The viewer's keys: next and previous archive and picture, the frames of
// a picture and their play, scrolling, the hud debug layer, the level key and
// Escape to end, and the left button dragging the picture; over an open
// level only the archive and level keys, F1, Home and Escape. Every event but
// the keys it takes goes on to the next handler.
#pragma once

#include "ui/state/input_handler.h"
#include "ui/state/view_state.h"
#include "ui/viewer/entries.h"

namespace qm::viewer {

// What the viewer's keys read of the rest of the screen.
class ViewerHost {
public:
    virtual ~ViewerHost() = default;
    // No level and no film holds the screen: the keys browse the pictures.
    virtual bool browsing() const = 0;
    // A level opened from the viewer holds the screen, with no film over it:
    // the archive keys, the level key, F1 and Home still work.
    virtual bool levelShown() const { return false; }
    // Where the 640 × 480 frame sits in the render coordinates.
    virtual platform::FPoint margins() const = 0;
};

class ViewerInput final : public ui::InputHandler {
public:
    ViewerInput(ui::InputHandler& next, Entries& entries, const ViewerHost& host, ui::ViewState& view,
                ui::ViewerFrames& frames)
        : next_(next), entries_(entries), host_(host), view_(view), frames_(frames)
    {
    }

    Result<bool> handleEvent(const platform::Event& event) override;

private:
    Result<bool> handleKey(const platform::Event& event, bool browsing);
    void handlePointer(const platform::Event& event);
    void scrollBy(float dx, float dy);

    ui::InputHandler& next_;
    Entries& entries_;
    const ViewerHost& host_;
    ui::ViewState& view_;
    ui::ViewerFrames& frames_;
    bool dragging_ = false; // the left button drags the picture
};

} // namespace qm::viewer
