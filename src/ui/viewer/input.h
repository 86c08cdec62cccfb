// The viewer's side of the one input chain: stepping through the archives,
// their pictures and a picture's frames, opening the current archive's level,
// and the size of the frame shown, which bounds the scroll keys and the drag.
#pragma once

#include "ui/input/input_seams.h"
#include "ui/state/view_state.h"
#include "ui/viewer/entries.h"

namespace qm::viewer {

class BrowseKeys final : public ui::ViewerKeys {
public:
    BrowseKeys(Entries& entries, ui::ViewerFrames& frames) : entries_(entries), frames_(frames) {}

    Status switchEntry(int step) override;
    void stepImage(int step) override;
    void stepFrame(int step) override;
    // A level that does not open has written its error line; the viewer stays.
    Status openEntryLevel() override;
    platform::FPoint pictureSize() const override;

private:
    Entries& entries_;
    ui::ViewerFrames& frames_;
};

} // namespace qm::viewer
