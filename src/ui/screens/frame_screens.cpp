#include "ui/screens/frame_screens.h"

#include "ui/screens/count_dialog.h"
#include "ui/screens/debug_text.h"
#include "ui/screens/play_hud.h"
#include "ui/screens/play_overlays.h"
#include "ui/screens/play_pointer.h"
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
    case Screen::PlayView: return drawPlay(state);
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

Status ScreenFrame::drawPlay(const FrameState& state)
{
    if (state.play == nullptr) return success();
    World* world = state.play->world;
    const PlayViewFrame& view = state.playView;
    PlayInterface hud = state.interface;
    const auto overLevel = [&](platform::FPoint origin, platform::FPoint pointer) -> Status {
        if (world == nullptr) return success();
        return drawLevelOverlays(renderer_, *world, hud, {origin, pointer, view.settings.debugOverlays, state.texts});
    };
    QM_TRY(drawPlayView(renderer_, *state.play, view, zoomTarget_, overLevel));
    const platform::FPoint margins{view.settings.marginX, view.settings.marginY};
    if (world != nullptr) {
        const platform::FPoint levelPoint =
            worldPoint(view.pointer, view.scroll, levelZoom(view.settings), margins.x, margins.y);
        QM_TRY(drawCardOverlay(renderer_, *world, hud, state.texts, view.pointer, levelPoint));
    }
    QM_TRY(drawWorldScene(renderer_, world, state.texts, state.scene, dialogPicture_));
    if (world == nullptr) return success();
    QM_TRY(drawTitleOverlays(renderer_, *world, hud, state.texts));
    QM_TRY(drawPlayHud(renderer_, *world, hud, state.texts, view.pointer, margins));
    if (hud.inventory != nullptr && hud.inventory->countDialogOpen)
        QM_TRY(drawCountDialog(*hud.inventory, renderer_, *world, state.inventoryParts.icons, view.pointer));
    return drawPlayPointer(renderer_, *world, hud, view.pointer, margins);
}

void ScreenFrame::drawDebugText(std::string_view text, float x, float y) { ui::drawDebugText(renderer_, text, x, y); }

} // namespace qm::ui
