/*
 * Draws each frame by clearing the target, asking the state source for one FrameState and drawing
 * the screen that chooseScreen picks from its facts. Control runs from drawFrame through
 * drawScreen to one method a screen, and what is drawn later lies on top. FrameState is made anew
 * for each frame, while the textures, the menu's motion and the scratch arena stay in ScreenFrame
 * between frames. Failures travel back as a Status, and QM_TRY leaves a method at the first one,
 * except where a step has to run after a failure too.
 */
#include "ui/screens/frame_screens.h"

#include "ui/dialogs/action_dialog.h"
#include "ui/dialogs/count_dialog.h"
#include "ui/screens/credits_screen.h"
#include "ui/screens/debug_text.h"
#include "ui/dialogs/loot_dialog.h"
#include "ui/screens/play_hud.h"
#include "ui/screens/play_overlays.h"
#include "ui/screens/play_pointer.h"
#include "ui/text/frame_viewport.h"
#include "ui/text/pointer.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "level/view/presentation.h"
#include "level/view/view_draw.h"
#include "level/view/view_tunables.h"

namespace qm::ui {
namespace {

// The menu's queued sounds, played after its screen: the selection's move,
// a click, an accepted slot.
void playMenuSounds(MenuState& menu, const std::function<void(std::string_view)>& play)
{
    // The queue is taken and emptied before the player is checked, so without a player the sounds
    // are dropped instead of piling up for a later frame.
    const uint8_t queued = menu.queuedSounds;
    menu.queuedSounds = 0;
    if (!play) return;
    if ((queued & menu_sound::kMoved) != 0) play("menu_open");
    if ((queued & menu_sound::kClick) != 0) play("click");
    if ((queued & menu_sound::kAccept) != 0) play("key_accept");
}

} // namespace

// The credits page is drawn directly from the menu state; any other page goes through a Menu. Both
// paths hold the drawing's status until the queued sounds are played, so a failed picture does not
// swallow a click.
Status ScreenFrame::drawMenu(MenuFrame& frame, tunables::Lookup& table, platform::FPoint pointer, uint64_t nowMs)
{
    if (frame.assets == nullptr) return success();
    MenuState& state = frame.assets->menu;
    if (state.page == kCreditsPage) {
        const Status drawn = drawCreditsScreen(renderer_, *frame.assets, state, readCreditsColours(table), nowMs);
        playMenuSounds(state, frame.playSound);
        return drawn;
    }
    // Built again for each frame, so whatever must last from one frame to the next belongs in the
    // menu state or in menuMotion_.
    Menu menu(state, frame.font, frame.texts, frame.links, frame.metrics);
    // The flash function holds the table by reference, so the parts must not be kept beyond this
    // call.
    MenuScreenParts parts{.look = readMenuLook(table), .pointer = pointer, .nowMs = nowMs,
                          .flashLevel = [&table](float phase) { return view::tileFlashLevel(table, phase); },
                          .thumbnail = frame.thumbnail,
                          .model = frame.models != nullptr ? frame.models->get(frame.modelName) : nullptr,
                          .animation = frame.animation,
                          .scratch = &menuScratch_};
    // The step comes before the drawing, so the screen shows the menu as this frame's pointer and
    // clock leave it.
    stepMenu(menu, state, menuMotion_, pointer, nowMs, parts.look.flashSpeed);
    const Status drawn = drawMenuScreen(renderer_, *frame.assets, menu, state, menuMotion_, parts);
    playMenuSounds(state, frame.playSound);
    return drawn;
}

// Draws the kept picture with its texts and then the pointer, which therefore lies over the
// answers.
Status ScreenFrame::drawGameOver(const FrameState& state, tunables::Lookup& table)
{
    const GameOverFrame& frame = state.gameOver;
    const std::optional<platform::Texture>* picture = state.captures.gameOver;
    // Either the picture's place or the picture in it may be absent; both cases become a null
    // pointer, and the texts then stand on the black of the clear.
    GameOverParts parts{.picture = picture != nullptr && *picture ? &**picture : nullptr,
                        .font = frame.font,
                        .highlight = frame.highlight,
                        .texts = state.texts,
                        .colours = readGameOverColours(table)};
    QM_TRY(drawGameOverScreen(renderer_, parts));
    if (frame.pointerSprite == nullptr || frame.pointer == nullptr) return success();
    return drawPointer(*frame.pointerSprite, *frame.pointer, renderer_, state.playView.pointer.x,
                       state.playView.pointer.y, state.margins);
}

// Served after every screen but the transition, also after a failed one,
// so that neither picture is lost to a bad frame.
void ScreenFrame::serveCaptures(const FrameCaptures& captures)
{
    // The request is cleared whatever the capture gives, so it is served once. Without a place for
    // the picture it stays set.
    if (captures.gameOverRequest != nullptr && *captures.gameOverRequest && captures.gameOver != nullptr) {
        *captures.gameOverRequest = false;
        // The old picture is let go before the new one is made, so the two are not held at the
        // same time.
        captures.gameOver->reset();
        *captures.gameOver = captureFrame(renderer_);
    }
    // A place that already holds a picture is left alone, so the first one taken stays for the
    // whole transition.
    if (captures.transition != nullptr && !captures.transition->has_value())
        *captures.transition = captureFrame(renderer_);
}

// A failed clear ends the frame before the state is asked for, so neither a screen nor a capture
// follows it.
Status ScreenFrame::drawFrame()
{
    if (!renderer_.setDrawColour({0, 0, 0, 255}) || !renderer_.clear()) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    // Asked for once, so every part of the frame works from the same facts, clock and pointer.
    FrameState state = state_();
    // The game's end lets the dialog picture go with its World.
    if (!state.facts.inPlay) dialogPicture_.release();
    // Returning here passes by serveCaptures, so a picture of the transition itself is not kept.
    if (chooseScreen(state.facts) == Screen::Transition) return drawTransitionScreen(renderer_, state.transition);
    const Status drawn = drawScreen(state);
    serveCaptures(state.captures);
    return drawn;
}

Status ScreenFrame::drawScreen(FrameState& state)
{
    // The table may refer to this local, so no screen may hold on to the table after its call.
    tunables::EmptyLookup defaults;
    tunables::Lookup& table = state.tunables != nullptr ? *state.tunables : defaults;
    switch (chooseScreen(state.facts)) {
    case Screen::Viewer: return viewer != nullptr ? viewer->drawFrame() : success();
    case Screen::PlayView: return drawPlay(state);
    case Screen::Video: {
        const Status drawn = drawVideoFrame(renderer_, state.video);
        if (!drawn) log::sdlError(platform::lastError());
        return drawn;
    }
    case Screen::GameOver: return drawGameOver(state, table);
    case Screen::Menu: return drawMenu(state.menu, table, state.playView.pointer, state.nowMs);
    case Screen::Keypad: return drawKeypadScreen(state);
    // drawFrame has dealt with the transition before it calls this method.
    case Screen::Transition: return success();
    case Screen::Inventory: {
        if (state.inventory == nullptr || state.inventoryWorld == nullptr) return success();
        const std::optional<platform::Rect> viewport =
            present::frameViewport(state.playView.settings.marginX, state.playView.settings.marginY);
        // An empty viewport is passed as null, which for SDL means the whole target.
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

// Layers the play view from back to front: the level with its overlays, the card, the interface,
// the timed message, the developer overlays and the pointer.
Status ScreenFrame::drawPlay(FrameState& state)
{
    if (state.play == nullptr) return success();
    // The texture is owned by ScreenFrame and lent to the view, so it can be used again in the
    // next frame.
    state.playView.postTexture = &postTexture_;
    World* world = state.play->world;
    const PlayViewFrame& view = state.playView;
    // A copy, so a change that a layer makes to its fields ends with this frame.
    PlayInterface hud = state.interface;
    // Handed to drawPlayView, which supplies the origin and the pointer for the overlays that
    // belong to the level.
    const auto overLevel = [&](platform::FPoint origin, platform::FPoint pointer) -> Status {
        if (world == nullptr) return success();
        return drawLevelOverlays(renderer_, *world, hud, {origin, pointer, view.settings.debugOverlays, state.texts});
    };
    QM_TRY(drawPlayView(renderer_, *state.play, view, zoomTarget_, overLevel));
    const platform::FPoint margins{view.settings.marginX, view.settings.marginY};
    if (world != nullptr) {
        // The card takes the pointer twice, as it stands on the screen and as a point in the level
        // with scroll, zoom and margins taken into account.
        const platform::FPoint levelPoint =
            worldPoint(view.pointer, view.scroll, levelZoom(view.settings), margins.x, margins.y);
        QM_TRY(drawCardOverlay(renderer_, *world, hud, state.texts, view.pointer, levelPoint));
    }
    // The timed message shows over the interface, also in a frame whose
    // interface failed to draw.
    const Status drawn = drawPlayInterface(state, hud);
    if (state.message != nullptr) drawTimedMessage(renderer_, *state.message, state.nowMs);
    QM_TRY(drawn);
    if (world == nullptr) return drawOverlays(state);
    // The pointer follows the overlays, so an open console does not cover it. Without a World the
    // overlays end the frame.
    QM_TRY(drawOverlays(state));
    return drawPlayPointer(renderer_, *world, hud, view.pointer, margins);
}

Status ScreenFrame::drawPlayInterface(FrameState& state, PlayInterface& hud)
{
    World* world = state.play->world;
    const PlayViewFrame& view = state.playView;
    const platform::FPoint margins{view.settings.marginX, view.settings.marginY};
    // The scene takes the World as a pointer and is drawn even when it is null; the layers below
    // need a World.
    QM_TRY(drawWorldScene(renderer_, world, state.texts, state.scene, dialogPicture_));
    if (world == nullptr) return success();
    QM_TRY(drawTitleOverlays(renderer_, *world, hud, state.texts));
    QM_TRY(drawPlayHud(renderer_, *world, hud, state.texts, view.pointer, margins));
    if (hud.inventory != nullptr && hud.inventory->countDialogOpen)
        QM_TRY(drawCountDialog(*hud.inventory, renderer_, *world, state.inventoryParts.icons, view.pointer));
    if (state.dialogs != nullptr) {
        QM_TRY(drawLootDialog(*state.dialogs, renderer_, *world, state.inventoryParts.icons, view.pointer,
                              view.scroll.x));
        QM_TRY(drawActionDialog(*state.dialogs, renderer_, *world, state.inventoryParts.descriptions, view.pointer,
                                view.scroll.x));
    }
    // The labels come last, so no dialog hides them.
    if (hud.pointerLabels) return hud.pointerLabels(renderer_);
    return success();
}

Status ScreenFrame::drawKeypadScreen(FrameState& state)
{
    if (state.play == nullptr || state.keypad == nullptr) return success();
    const PlayViewFrame& view = state.playView;
    const float marginX = view.settings.marginX;
    const float marginY = view.settings.marginY;
    // This screen calls drawLevel without going through drawPlayView, so it passes on the view's
    // settings itself.
    view::syncSettings(view.settings, *state.play);
    // The level fills the whole target, margins included; the keypad and the pointer are then
    // placed inside the frame's viewport.
    if (!renderer_.setViewport(nullptr)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    // The pointer is converted at zoom 1, whatever zoom the settings hold.
    QM_TRY(view::drawLevel(*state.play, renderer_, levelOrigin(view.scroll, marginX, marginY),
                           levelPointer(view.pointer, 1.0f, marginX, marginY)));
    const std::optional<platform::Rect> viewport = present::frameViewport(marginX, marginY);
    if (!renderer_.setViewport(viewport ? &*viewport : nullptr)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    QM_TRY(drawKeypad(renderer_, state.keypadLook, *state.keypad, state.keypadKey));
    World* world = state.play->world;
    if (world == nullptr) return success();
    PlayInterface hud = state.interface;
    return drawPlayPointer(renderer_, *world, hud, view.pointer, {marginX, marginY});
}

Status ScreenFrame::drawOverlays(const FrameState& state)
{
    // Starts as success, so with no status lines the console is still tried. It is drawn after
    // them and skipped if they failed.
    Status drawn;
    if (state.status) drawn = drawOverlay(renderer_, layoutStatus(*state.status));
    if (drawn.ok() && state.console.open) drawn = drawOverlay(renderer_, layoutConsole(state.console));
    if (!drawn) log::sdlError(platform::lastError());
    return drawn;
}

// The qualifier is needed: a plain drawDebugText would find this member and not the free function.
void ScreenFrame::drawDebugText(std::string_view text, float x, float y) { ui::drawDebugText(renderer_, text, x, y); }

} // namespace qm::ui
