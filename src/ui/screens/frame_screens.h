// The frame drawing of the running game: each frame cleared to black, then
// exactly one screen chosen from the application's state and drawn whole.
// The viewer, the play view, the inventory and the cutscene's picture are drawn here; the
// transition, game-over, menu and keypad screens leave the frame black until
// their screens exist.
#pragma once

#include "ui/screens/dialog_box.h"
#include "ui/screens/frame_drawing.h"
#include "ui/screens/inventory_screen.h"
#include "ui/screens/play_interface.h"
#include "ui/screens/play_view.h"
#include "ui/screens/screen_choice.h"
#include "ui/screens/video_frame.h"
#include "level/play/play_state.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <functional>
#include <optional>

namespace qm::ui {

// What one frame reads of the application.
struct FrameState {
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
        dialogPicture_.release();
    }

    FrameDrawing* viewer = nullptr; // the viewer's screen; none: the viewer frame stays black

private:
    FrameDrawing& presentation_;
    platform::Renderer& renderer_;
    StateSource state_;
    std::optional<platform::Texture> zoomTarget_;
    DialogPicture dialogPicture_;

    Status drawPlay(const FrameState& state);
};

} // namespace qm::ui
