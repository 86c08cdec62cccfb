// The frame drawing of the running game: each frame cleared to black, then
// exactly one screen chosen from the application's state and drawn whole.
#pragma once

#include "ui/dialogs/dialog_box.h"
#include "ui/screens/console_overlay.h"
#include "ui/screens/frame_drawing.h"
#include "ui/screens/inventory_screen.h"
#include "ui/screens/keypad_screen.h"
#include "ui/screens/game_over_screen.h"
#include "ui/screens/menu_screen.h"
#include "ui/screens/play_interface.h"
#include "ui/screens/transition_screen.h"
#include "ui/screens/play_view.h"
#include "ui/screens/screen_choice.h"
#include "ui/screens/video_frame.h"
#include "ui/state/ui_resources.h"
#include "ui/state/timed_message.h"
#include "level/play/play_state.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <functional>
#include <optional>

namespace qm::ui {

// The menu and credits screens' part of a frame: none of it without the
// menu's assets.
struct MenuFrame {
    GameAssets* assets = nullptr;
    // What the menu's operations over the assets' menu state measure and read.
    const TextureFontLayout* font = nullptr;
    const core::TextMap* texts = nullptr;
    MenuLinks links;
    MenuMetrics metrics;
    std::function<const platform::Texture*(uint32_t)> thumbnail;
    // Plays an interface sound by its UiSounds field.
    std::function<void(std::string_view)> playSound;
    // The models the menu's model comes from (none: no model), with the
    // names of the MainMenu row.
    ModelCache* models = nullptr;
    std::string_view modelName = "menu";
    std::string_view animation = "menu";
};

// The two pictures a frame can be asked to keep of itself once drawn.
struct FrameCaptures {
    std::optional<platform::Texture>* gameOver = nullptr; // the game-over picture's place
    bool* gameOverRequest = nullptr;                      // cleared when served
    std::optional<platform::Texture>* transition = nullptr; // a running transition's, while it has none
};

// The game-over screen's part of a frame: no screen without the interface.
struct GameOverFrame {
    UiFont font;
    uint8_t highlight = 0;
    TextureSet* pointerSprite = nullptr; // none: no pointer
    PointerState* pointer = nullptr;
};

// What one frame reads of the application.
struct FrameState {
    platform::FPoint margins;
    FrameCaptures captures;
    tunables::Lookup* tunables = nullptr; // none: every look takes its default
    TransitionParts transition;
    GameOverFrame gameOver;
    uint64_t nowMs = 0; // the pass clock: the replay clock in scripted runs
    ScreenFacts facts;
    level::PlayState* play = nullptr; // the level in play; none without one
    PlayViewFrame playView;
    VideoFrame video; // the playing cutscene's picture
    SceneLook scene;  // the dialog box's font and pictures; the margins are the play view's
    const core::TextMap* texts = nullptr; // the classic texts by id
    // The HUD, the overlays and the pointer over the level; without the
    // interface record the level and the battle's debug marks alone.
    PlayInterface interface;
    // The inventory screen's record and the World it shows; none: the
    // screen stays black.
    InventoryUi* inventory = nullptr;
    World* inventoryWorld = nullptr;
    InventoryScreenParts inventoryParts;
    // The developer overlays of the play view: the status lines when the hud
    // debug layer shows them, the console window while it is open.
    std::optional<DebugStatus> status;
    ConsoleView console;
    // The inventory record while a level is in play: the loot and action
    // dialogs over the play view draw with its pictures.
    InventoryUi* dialogs = nullptr;
    MenuFrame menu;
    // The safe's keypad over the level: its pictures, the typed digits (none:
    // no keypad is drawn) and the key under the pointer.
    KeypadLook keypadLook;
    const KeypadState* keypad = nullptr;
    std::optional<uint8_t> keypadKey;
    // The play view's timed message, read by the pass clock `nowMs`; none: no message.
    const TimedMessage* message = nullptr;
};

class ScreenFrame final : public FrameDrawing {
public:
    using StateSource = std::function<FrameState()>;

    // `presentation` prepares the target; everything is borrowed.
    ScreenFrame(FrameDrawing& presentation, platform::Renderer& renderer, StateSource state)
        : presentation_(presentation), renderer_(renderer), state_(std::move(state))
    {
    }

    void prepare() override { presentation_.prepare(); }
    // Errors: Sdl (logged), and those of the screen drawn.
    Status drawFrame() override;
    void drawDebugText(std::string_view text, float x, float y) override;

    // The zoom target and the dialog picture; the renderer goes after them.
    void releaseTextures()
    {
        zoomTarget_.reset();
        postTexture_.reset();
        dialogPicture_.release();
    }

    FrameDrawing* viewer = nullptr; // the viewer's screen; none: the viewer frame stays black

private:
    // Errors: Sdl (logged).
    Status drawOverlays(const FrameState& state);
    // The dialog box, the titles, the HUD, the dialogs over the play view and
    // the pointer's labels. Errors: each one's, ending the drawing.
    Status drawPlayInterface(FrameState& state, PlayInterface& hud);
    Status drawScreen(FrameState& state);
    Status drawMenu(MenuFrame& frame, tunables::Lookup& table, platform::FPoint pointer, uint64_t nowMs);
    Status drawGameOver(const FrameState& state, tunables::Lookup& table);
    Status drawKeypadScreen(FrameState& state);
    void serveCaptures(const FrameCaptures& captures);

    FrameDrawing& presentation_;
    platform::Renderer& renderer_;
    StateSource state_;
    std::optional<platform::Texture> zoomTarget_;
    std::optional<platform::Texture> postTexture_;
    DialogPicture dialogPicture_;
    MenuMotion menuMotion_;
    effects::ScratchArena menuScratch_; // the menu model's vertices, kept across frames

    Status drawPlay(FrameState& state);
};

} // namespace qm::ui
