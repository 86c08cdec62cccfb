#include "ui/screens/frame_screens.h"

#include "ui/screens/debug_text.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "level/view/presentation.h"

namespace qm::ui {

Status ScreenFrame::drawFrame()
{
    if (!renderer_.setDrawColour({0, 0, 0, 255}) || !renderer_.clear()) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    const FrameState state = state_();
    // The game's end lets the dialog picture go with its World.
    if (!state.facts.inPlay) dialogPicture_.release();
    switch (chooseScreen(state.facts)) {
    case Screen::Viewer: return viewer != nullptr ? viewer->drawFrame() : success();
    case Screen::PlayView:
        if (state.play == nullptr) return success();
        QM_TRY(drawPlayView(renderer_, *state.play, state.playView, zoomTarget_));
        return drawWorldScene(renderer_, state.play->world, state.texts, state.scene, dialogPicture_);
    case Screen::Video: {
        const Status drawn = drawVideoFrame(renderer_, state.video);
        if (!drawn) log::sdlError(platform::lastError());
        return drawn;
    }
    case Screen::Transition:
    case Screen::GameOver:
    case Screen::Menu:
    case Screen::Keypad: return success();
    case Screen::Inventory: {
        if (state.inventory == nullptr || state.inventoryWorld == nullptr) return success();
        const std::optional<platform::Rect> viewport =
            present::frameViewport(state.playView.settings.marginX, state.playView.settings.marginY);
        if (!renderer_.setViewport(viewport ? &*viewport : nullptr)) {
            log::sdlError(platform::lastError());
            return Error::Sdl;
        }
        return drawInventoryScreen(*state.inventory, renderer_, *state.inventoryWorld, state.inventoryParts,
                                   state.playView.pointer);
    }
    }
    return success();
}

void ScreenFrame::drawDebugText(std::string_view text, float x, float y) { ui::drawDebugText(renderer_, text, x, y); }

} // namespace qm::ui
