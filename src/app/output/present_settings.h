// What the level presentation and the level view read of the App, gathered
// from its parts each frame.
#pragma once

#include "app/loop/app.h"
#include "app/config/options.h"
#include "level/view/presentation.h"
#include "level/view/view_settings.h"
#include "ui/screens/frame_screens.h"

namespace qm::app {

// The command line's render settings as the view options the play state copies.
view::ViewOptions viewOptionsOf(const RenderSettings& render);

present::PresentSettings presentSettings(const App& app);

// The view's settings for the frame drawer; it adds the sprite textures and
// the effects it draws with.
view::ViewSettings viewSettings(const App& app);

// The screen choice's facts and the play view's inputs of this frame.
ui::FrameState frameState(App& app);

} // namespace qm::app
