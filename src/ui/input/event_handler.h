// The one handler of the window's events: keys, typed text, the pointer and
// the quit request. It keeps nothing of its own between events; what one event
// leaves for the next lives in the records it is made with and in `FrameInput`.
#pragma once

#include "ui/input/frame_input.h"
#include "ui/input/input_host.h"
#include "ui/input/input_seams.h"
#include "ui/state/console_input.h"
#include "ui/state/input_handler.h"
#include "ui/state/interface_records.h"
#include "ui/state/inventory_ui.h"
#include "ui/state/keypad_state.h"
#include "ui/state/play_cursor.h"
#include "ui/state/ui_resources.h"
#include "ui/state/view_state.h"

namespace qm::ui {

// The records the handler reads and changes. The optional ones are none
// while the part that holds them is absent (no menu in the viewer, no HUD
// without the classic interface).
struct InputRecords {
    ViewState& view;
    ViewerFrames& viewer;
    ConsoleInput& console;
    WindowSettings& settings;
    bool playMode = false;
    MenuState* menu = nullptr;
    UiResources* resources = nullptr;
    InventoryUi* inventory = nullptr;
    KeypadState* keypad = nullptr;
    PlayCursor* cursor = nullptr;
};

struct InputSeams {
    InputHost& host;
    GamePlay& play;
    ViewerKeys& viewer;
    ConsoleLines& console;
    MenuActions& menu;
    HudPanels& hud;
    ScreenClicks& screens;
};

class EventHandler final : public InputHandler {
public:
    EventHandler(const InputRecords& records, const InputSeams& seams, FrameInput& input)
        : records_(records), seams_(seams), input_(input)
    {
    }

    // Errors: only Sdl and OutOfMemory end the run. A menu action's failure
    // is logged and shown as a notice; any other failure of the game's code
    // is logged and stops the level's clock.
    Result<bool> handleEvent(const platform::Event& event) override;

private:
    Result<bool> dispatch(const platform::Event& event);
    Result<bool> keyDown(const platform::Event& event);
    void keyUp(const platform::Event& event);
    Status textInput(const platform::Event& event);
    Result<bool> escapeChain();
    Status gameKey(const platform::Event& event, bool& handled);
    Status devKeys(const platform::Event& event);
    Status answerGameOver(bool yes);
    void consoleKey(const platform::Event& event);
    void windowKeys(const platform::Event& event, bool& handled);
    Status menuKeys(const platform::Event& event, bool& handled);
    void scrollBy(float dx, float dy);
    void playMenuSounds();
    bool consoleAllowed() const;

    void motion(const platform::Event& event);
    Status press(const platform::Event& event);
    Status release(const platform::Event& event);
    void wheel(const platform::Event& event);
    Status worldRelease(platform::FPoint frame);
    platform::FPoint framePoint(const platform::Event& event) const;
    platform::FPoint worldPoint(platform::FPoint frame) const;

    InputRecords records_;
    InputSeams seams_;
    FrameInput& input_;
    bool menuActionFailed_ = false; // the failure came from a menu action
};

} // namespace qm::ui
