// The run's input: the one event handler over the App, made afresh for every
// event with the records present at that moment, and the App's answers to
// what the handler asks of the window, the sounds and the level in play.
#pragma once

#include "app/config/settings.h"
#include "app/loop/app.h"
#include "battle/rules/turn_parts.h"
#include "platform/sdl/window.h"
#include "ui/input/event_handler.h"

#include <optional>

namespace qm {
struct World;
}

namespace qm::app {

// Writes the run's settings copy with the window keys' values.
class RunSettingsWriter final : public ui::SettingsWriter {
public:
    RunSettingsWriter(const Settings& settings, const SettingsLocation& location)
        : settings_(settings), location_(location)
    {
    }
    void write(const ui::WindowSettings& values) override;

private:
    Settings settings_;
    const SettingsLocation& location_;
};

class AppInputHost final : public ui::InputHost {
public:
    AppInputHost(App& app, platform::Window* window) : app_(app), window_(window) {}
    uint64_t ticksMs() override;
    platform::FPoint margins() const override;
    void setFullscreen(bool on) override;
    void applyScaling(uint8_t mode) override;
    void setTextInput(bool on) override;
    void showNotice(std::string_view text, uint64_t ms) override;
    void playSound(std::string_view field) override;
    bool videoPlaying() const override;
    void finishVideo() override;
    // The last frame drawn, shrunk to the save thumbnail; none while nothing is in play.
    void captureSaveThumbnail() override;

private:
    App& app_;
    platform::Window* window_;
};

// What the run's levels lend the input: the battle's turn parts (none: the
// world's clicks answer nothing) and the idle counter of the idle chatter.
struct InputGameParts {
    battle::TurnParts* turnParts = nullptr;
    uint64_t* idleCounter = nullptr;
};

// The level in play as the input sees it: its World, play state and battle,
// and the clicks and keys that act on them.
class AppGamePlay final : public ui::GamePlay {
public:
    AppGamePlay(App& app, InputGameParts parts, ui::PlayCursor& cursor, ui::ActionMenu& actionMenu)
        : app_(app), parts_(parts), cursor_(cursor), actionMenu_(actionMenu)
    {
    }
    bool inPlay() const override;
    void resetIdle() override;
    void stopClock() override;
    platform::FPoint pictureSize() const override;
    float levelZoom() const override;
    void setCameraFollow(bool on) override;
    void setGameSpeed(uint32_t speed) override;
    void toggleDeveloperPause() override;
    bool battleRunning() const override;
    uint8_t battlePhase() const override;
    bool hasBattleGrid() const override;
    bool scriptletRunning() const override;
    bool dialogShown() const override;
    bool dialogWaiting() const override;
    void advanceDialog() override;
    bool skipScriptlet() override;
    void clearGameOver() override;
    void queueUiSound(std::string_view field, std::string_view builtIn) override;
    Status endHeroTurn() override;
    void toggleAreasOverlay() override;
    void cycleWalkOverlay() override;
    void switchToKeptLevel() override;
    void toggleObjectsOverlay() override;
    std::optional<uint8_t> buttonAt(platform::FPoint point) const override;
    bool buttonEnabled(uint8_t type) const override;
    Status selectPartyMember(uint32_t position) override;
    Status defend() override;
    Status nextWeapon() override;
    void refreshSelectedRanges() override;
    Status placeHeroesRow() override;
    void impulseActiveAnims() override;
    Result<bool> push(platform::FPoint point) override;
    Status leftClick(platform::FPoint point) override;
    Status rightClickBattle(platform::FPoint point) override;
    Status rightClickWorld(platform::FPoint point) override;
    Status giveHeldItem(platform::FPoint point) override;

private:
    World* world() const;
    level::PlayState* playState() const;
    App& app_;
    InputGameParts parts_;
    ui::PlayCursor& cursor_;
    ui::ActionMenu& actionMenu_;
};

// The HUD's side the play clicks already give: the hand slot's press and
// the give button's centre.
class AppHudPanels final : public ui::HudPanels {
public:
    AppHudPanels(App& app, ui::PlayCursor& cursor, ui::InventoryUi& inventory)
        : app_(app), cursor_(cursor), inventory_(inventory)
    {
    }
    Status click(platform::FPoint point) override;
    platform::FPoint buttonCentre(uint8_t type) const override;
    Status pressHandSlot() override;
    Status toggleStatsPanel() override;
    Status levelUpPress(platform::FPoint point) override;
    // The quick list of the current hero's backpack.
    void scrollQuickList(int step) override;
    Status quickListPress(platform::FPoint point) override;
    void setQuickListRow(uint32_t row) override;
    uint32_t backpackCount() const override;
    // The inventory screen and its count dialog over the World in play.
    uint32_t inventoryListCount() const override;
    Status openInventory() override;
    void closeInventory() override;
    Status inventoryPress(uint8_t button, platform::FPoint point) override;
    Status countDialogPress(platform::FPoint point) override;
    void closeCountDialog() override;
    Status panelButton(platform::FPoint point) override;

private:
    App& app_;
    ui::PlayCursor& cursor_;
    ui::InventoryUi& inventory_;
};

// The World's keypad, loot window and examine menu: what the routing tests
// of them and their clicks.
class AppScreenClicks final : public ui::ScreenClicks {
public:
    AppScreenClicks(App& app, ui::KeypadState& keypad, ui::InventoryUi& inventory)
        : app_(app), keypad_(keypad), inventory_(inventory)
    {
    }
    bool keypadOpen() const override;
    void releaseKeypad() override;
    std::optional<uint8_t> keypadKeyAt(platform::FPoint point) const override;
    Result<bool> keypadClick(platform::FPoint point) override;
    bool lootOpen() const override;
    Status lootClick(platform::FPoint point) override;
    bool examineOpen() const override;
    Status examineMenuClick(platform::FPoint point) override;
    uint32_t reportHeroCount() const override;

private:
    App& app_;
    ui::KeypadState& keypad_;
    ui::InventoryUi& inventory_;
};

class AppConsoleLines final : public ui::ConsoleLines {
public:
    explicit AppConsoleLines(App& app) : app_(app) {}
    size_t lineCount() const override;
    void addLine(std::string_view line) override;
    size_t historyCount() const override;
    std::string_view historyEntry(size_t index) const override;
    Status runConsoleLine(std::string_view line) override;

private:
    App& app_;
};

// What the command line gives the input.
struct InputOptions {
    uint32_t consoleCommands = 0;
    bool dev = false;
};

class RunInput final : public ui::InputHandler {
public:
    // `viewer` (none: the viewer's keys answer nothing), `window` and
    // `masterVolume` are borrowed and outlive the input.
    RunInput(App& app, ui::ViewerKeys* viewer, platform::Window* window, const Settings& settings,
             const SettingsLocation& location, InputOptions options, float* masterVolume,
             InputGameParts gameParts = {}, ui::MenuActions* menuActions = nullptr);

    ~RunInput() override;
    RunInput(const RunInput&) = delete;
    RunInput& operator=(const RunInput&) = delete;

    Result<bool> handleEvent(const platform::Event& event) override;
    // The player's actions, which the console's built-ins use too.
    ui::GamePlay& gamePlay() { return play_; }

    ui::PlayCursor cursor;
    ui::InventoryUi inventory;
    ui::KeypadState keypad;
    ui::ActionMenu actionMenu;

private:
    App& app_;
    ui::ViewerKeys noViewer_;
    ui::ViewerKeys& viewer_;
    RunSettingsWriter writer_;
    ui::WindowSettings settings_;
    ui::FrameInput input_;
    AppInputHost host_;
    AppGamePlay play_;
    AppConsoleLines console_;
    ui::MenuActions noMenu_;
    ui::MenuActions& menu_;
    AppHudPanels hud_;
    AppScreenClicks screens_;
};

} // namespace qm::app
