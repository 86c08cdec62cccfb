// Doubles of what the event handler hands on to: each records the calls the
// tests look at, and a handler made over them with every record present.
#pragma once

#include "ui/input/event_handler.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::ui::testing {

// Time stands still until a test changes `now`, so key repeats and delays can be tested without
// waiting.
struct RecordingHost final : InputHost {
    uint64_t now = 1000;
    platform::FPoint frameMargins;
    bool video = false;
    uint32_t videosFinished = 0;
    std::vector<std::string> sounds;
    std::string notice;
    bool textInput = false;
    uint64_t ticksMs() override { return now; }
    platform::FPoint margins() const override { return frameMargins; }
    void setTextInput(bool on) override { textInput = on; }
    // Keeps only the latest notice and drops the time it should be shown; the text is copied, as
    // the view may not outlive the call.
    void showNotice(std::string_view text, uint64_t) override { notice = text; }
    void playSound(std::string_view name) override { sounds.emplace_back(name); }
    bool videoPlaying() const override { return video; }
    // Also clears `video`, so that the next question whether one is playing gets no, as after a
    // real end.
    void finishVideo() override
    {
        video = false;
        ++videosFinished;
    }
};

// The first fields are answers a test sets beforehand; the counters and click lists are what it
// reads afterwards. The calls do not change the answers, except that a skip uses up `skippable`.
struct RecordingPlay final : GamePlay {
    bool playing = true;
    bool battle = false;
    uint8_t phase = 1;
    bool scriptlet = false;
    bool skippable = false;
    bool dialog = false;
    float zoom = 1.0f;
    platform::FPoint picture{2000.0f, 1500.0f};
    Status turnResult;
    bool clockStopped = false;
    uint32_t turnsEnded = 0;
    uint32_t defends = 0;
    uint32_t scriptletsSkipped = 0;
    std::vector<platform::FPoint> leftClicks;
    std::vector<platform::FPoint> rightClicks;
    bool inPlay() const override { return playing; }
    void stopClock() override { clockStopped = true; }
    platform::FPoint pictureSize() const override { return picture; }
    float levelZoom() const override { return zoom; }
    bool battleRunning() const override { return battle; }
    uint8_t battlePhase() const override { return phase; }
    bool scriptletRunning() const override { return scriptlet; }
    bool dialogShown() const override { return dialog; }
    // Succeeds once for each time a test sets `skippable`, so a second key press finds nothing to
    // skip. `scriptlet` stays as it was; a test that wants it ended must clear it.
    bool skipScriptlet() override
    {
        if (!skippable) return false;
        skippable = false;
        ++scriptletsSkipped;
        return true;
    }
    // Counts the call before giving the chosen result, so a turn that fails to end is counted too.
    Status endHeroTurn() override
    {
        ++turnsEnded;
        return turnResult;
    }
    Status defend() override
    {
        ++defends;
        return success();
    }
    Status leftClick(platform::FPoint point) override
    {
        leftClicks.push_back(point);
        return success();
    }
    // Shares its list with the battle's right click: the points keep their order, but the list
    // does not tell which of the two calls brought them.
    Status rightClickWorld(platform::FPoint point) override
    {
        rightClicks.push_back(point);
        return success();
    }
    Status rightClickBattle(platform::FPoint point) override
    {
        rightClicks.push_back(point);
        return success();
    }
};

// Three separate lists: running a line adds it to `ran` only, not to the shown lines or the
// history. A test that needs a history fills `typed` itself.
struct RecordingConsole final : ConsoleLines {
    std::vector<std::string> lines;
    std::vector<std::string> typed; // the history, oldest first
    std::vector<std::string> ran;
    size_t lineCount() const override { return lines.size(); }
    void addLine(std::string_view line) override { lines.emplace_back(line); }
    size_t historyCount() const override { return typed.size(); }
    // The index must be below historyCount(), as it is not checked. The view points into `typed`
    // and holds only until that list changes.
    std::string_view historyEntry(size_t index) const override { return typed[index]; }
    Status runConsoleLine(std::string_view line) override
    {
        ran.emplace_back(line);
        return success();
    }
};

struct RecordingMenu final : MenuActions {
    std::vector<MenuAction> actions;
    Status result;
    // Records the action even when `result` is a failure, so a test can check both that it was
    // asked for and how its failure is handled.
    Status runAction(MenuAction action) override
    {
        actions.push_back(action);
        return result;
    }
    // The menu font of the tests draws the Cyrillic capitals and small letters.
    bool fontHasGlyph(uint8_t byte) const override { return byte >= 0xC0; }
};

struct RecordingHud final : HudPanels {
    uint32_t quickListPresses = 0;
    std::vector<int> quickListSteps;
    uint32_t countDialogsClosed = 0;
    // Counts the press and drops its point; a test can tell that the list was pressed, but not
    // where.
    Status quickListPress(platform::FPoint) override
    {
        ++quickListPresses;
        return success();
    }
    void scrollQuickList(int step) override { quickListSteps.push_back(step); }
    void closeCountDialog() override { ++countDialogsClosed; }
};

struct RecordingScreens final : ScreenClicks {
    bool keypad = false;
    bool keypadOpen() const override { return keypad; }
    // Closes the keypad, so the next keypadOpen() answers no.
    void releaseKeypad() override { keypad = false; }
};

struct RecordingSettings final : SettingsWriter {
    std::vector<WindowSettings> written;
    // Keeps a copy of each write in order, so tests can check how often the settings were saved as
    // well as their last values.
    void write(const WindowSettings& settings) override { written.push_back(settings); }
};

// Everything one handler works over; `handler()` makes it for the present mode.
struct InputBench {
    ViewState view;
    ViewerFrames viewer;
    ConsoleInput console;
    WindowSettings settings;
    MenuState menu;
    UiResources resources;
    InventoryUi inventory;
    KeypadState keypad;
    PlayCursor cursor;
    RecordingHost host;
    RecordingPlay play;
    ViewerKeys viewerKeys;
    RecordingConsole consoleLines;
    RecordingMenu menuActions;
    RecordingHud hud;
    RecordingScreens screens;
    RecordingSettings settingsWriter;
    // Points at this bench's own `settingsWriter`. A copied bench would still write to the first
    // one's, so a bench should stay where it was made.
    FrameInput input{.settings = &settingsWriter};
    bool playMode = true;
    bool withMenu = true;
    // Declared last and so destroyed first, while the records and doubles it works over still
    // exist.
    std::optional<EventHandler> made;

    // Makes a new handler on each call, so changes to `playMode` and `withMenu` take effect at the
    // next one. What has to last between events lives in the bench's records, not in the handler.
    // A reference from an earlier call is no longer valid after this one, because emplace destroys
    // the old handler.
    EventHandler& handler()
    {
        InputRecords records{view, viewer, console, settings};
        records.playMode = playMode;
        // The menu is the one record a test can take away; the handler then gets a null pointer
        // for it.
        records.menu = withMenu ? &menu : nullptr;
        records.resources = &resources;
        records.inventory = &inventory;
        records.keypad = &keypad;
        records.cursor = &cursor;
        return made.emplace(records, InputSeams{host, play, viewerKeys, consoleLines, menuActions, hud, screens},
                            input);
    }

    // Each event goes to a newly made handler, so a sequence of sends is joined only by the
    // records and doubles they share.
    Result<bool> send(const platform::Event& event) { return handler().handleEvent(event); }
};

// Stands for a single press; a key held down is given with `repeat` set to true.
inline platform::Event keyDown(platform::Keycode key, bool repeat = false, platform::Keymod mods = 0)
{
    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.key = key;
    event.repeat = repeat;
    event.mods = mods;
    event.down = true;
    return event;
}

// Copies at most one byte less than the event's array holds, leaving its last place free: an array
// of 8 would take 7 bytes. Longer text is cut at a byte, which may fall inside a UTF-8 character.
inline platform::Event textEvent(std::string_view text)
{
    platform::Event event;
    event.type = platform::EventType::TextInput;
    for (size_t i = 0; i < text.size() && i + 1 < event.text.size(); ++i) event.text[i] = text[i];
    return event;
}

// One helper for presses, releases and motion: `down` follows from the type and is true only for
// MouseButtonDown. The button and the single click are filled in for motion too.
inline platform::Event pointerEvent(platform::EventType type, float x, float y, uint8_t button = 1)
{
    platform::Event event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = button;
    event.clicks = 1;
    event.down = type == platform::EventType::MouseButtonDown;
    return event;
}

// Sets only the vertical amount; the event keeps its default position, so a test that needs the
// pointer somewhere has to place it otherwise.
inline platform::Event wheelEvent(float amount)
{
    platform::Event event;
    event.type = platform::EventType::MouseWheel;
    event.wheelY = amount;
    return event;
}

} // namespace qm::ui::testing
