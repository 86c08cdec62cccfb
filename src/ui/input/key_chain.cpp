/*
 * Passes a pressed key down a fixed chain in which the first taker ends the walk: the console, the
 * window keys, an open menu or the game-over prompt, Escape, the game keys, the quick list's
 * arrows, and last the developer and viewer keys. keyDown runs the chain; a `handled` flag carries
 * a stage's answer back, while an error leaves at once through the returned Status. The stages
 * share the records (console, menu, resources, inventory, view) and act through the seams. The
 * result is true just when Escape finds no menu record and no open inventory to act on.
 */
#include "ui/input/event_handler.h"

#include "ui/play/hero_selection.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qm::ui {
namespace {

namespace key = platform::key;
namespace keymod = platform::keymod;

constexpr std::string_view kConsoleBanner = "Quillmoor console - type help";
constexpr uint32_t kConsolePage = 20;
constexpr float kScrollStep = 32.0f;
constexpr float kShiftScrollStep = 256.0f;
constexpr uint64_t kScalingNoticeMs = 2000;
constexpr uint8_t kScalingModes = 6;
constexpr uint8_t kGrabButton = 1; // the HUD's hand button
constexpr uint8_t kPushModeButton = 4;
constexpr uint8_t kVolumeSlider = 3;
constexpr uint8_t kGammaSlider = 5;
constexpr uint32_t kDeveloperSpeed = 8;
constexpr float kZoomStep = 0.05f;
constexpr float kMinZoom = 0.2f;
constexpr float kMaxZoom = 4.0f;

// Indexed by settings.scaling, so the order must match the mode numbers. windowKeys steps the mode
// modulo kScalingModes and reads the notice straight from here.
constexpr std::array<std::string_view, kScalingModes> kScalingNotices{
    "Scaling: integer",
    "Scaling: fill, sharp",
    "Scaling: fill, smooth",
    "Scaling: stretch, no borders",
    "Scaling: adaptive, the world fills the window",
    "Scaling: 4:3 over a blurred copy",
};

bool isReturn(platform::Keycode code) { return code == key::kReturn || code == key::kKeypadEnter; }

// keyDown drops these while a battle is in its counter phase, before gameKey can change the
// selection, the weapon or the grid mode. A key missing here still reaches gameKey in that phase.
bool heldDuringCounter(platform::Keycode code)
{
    if (code >= key::digit(1) && code <= key::digit(6)) return true;
    switch (code) {
    case key::kTab:
    case key::kSpace:
    case 'g':
    case 'i':
    case 'p':
    case 'q':
    case 'x': return true;
    default: return false;
    }
}

// Keys that play mode drops before gameKey or devKeys sees them. The list repeats case labels of
// devKeys by hand, so a developer key added there must be added here too, or players get it. Up
// and Down are absent because the quick list needs them in play mode.
bool developerKey(platform::Keycode code)
{
    switch (code) {
    case key::kBackspace:
    case key::kMinus:
    case key::kEquals:
    case key::kLeftBracket:
    case key::kRightBracket:
    case 'h':
    case 'k':
    case 'l':
    case 'm':
    case 'n':
    case 'o':
    case 'r':
    case key::kF1:
    case key::kHome: return true;
    default: return false;
    }
}

// The held keys whose repeats play mode lets through are those that scroll or step a list. 'd' is
// missing because in play mode it defends instead of scrolling, and a held key would defend again
// with each repeat.
bool repeatsInPlayMode(platform::Keycode code)
{
    return code == 'a' || code == 's' || code == 'w' || code == key::kUp || code == key::kDown;
}

} // namespace

// Outside play mode the console is open to everyone. In play mode one of three switches has to
// allow it: the saved setting, the dev flag or a non-zero command count.
bool EventHandler::consoleAllowed() const
{
    return !records_.playMode || records_.settings.console || input_.dev || input_.consoleCommands > 0;
}

// A false result does not tell whether the key was used: taken and unknown keys both give it. The
// menu and resources records may be null and are tested before use.
Result<bool> EventHandler::keyDown(const platform::Event& event)
{
    GamePlay& play = seams_.play;
    play.resetIdle();
    const platform::Keycode code = event.key;
    ConsoleInput& console = records_.console;

    // The toggle is tested ahead of the open console, so the same key closes it again. Text input
    // follows the open flag, and the banner is added just while the console has no lines, so
    // reopening does not repeat it.
    if ((code == key::kF2 || code == key::kBackquote) && consoleAllowed()) {
        console.open = !console.open;
        seams_.host.setTextInput(console.open);
        if (console.open && seams_.console.lineCount() == 0) seams_.console.addLine(kConsoleBanner);
        return false;
    }
    if (console.open) {
        if (isReturn(code)) {
            // The text is moved out and the field cleared before the command runs, so a failing
            // command still leaves an empty input line.
            const std::string line = std::move(console.line);
            console.line.clear();
            QM_TRY(seams_.console.runConsoleLine(line));
            return false;
        }
        consoleKey(event);
        return false;
    }

    bool handled = false;
    // Window keys come ahead of the menu and the modal test, so fullscreen and scaling work while
    // either is up.
    windowKeys(event, handled);
    if (handled) return false;
    QM_TRY(menuKeys(event, handled));
    if (handled) return false;

    MenuState* menu = records_.menu;
    const bool menuOpen = menu != nullptr && menu->open;
    const UiResources* resources = records_.resources;
    // A modal stats panel swallows what is left, Escape included. An open menu lets Escape
    // through, because escapeChain is what closes it or steps back.
    if ((resources != nullptr && statsPanelModal(*resources)) || (menuOpen && code != key::kEscape)) return false;

    const bool inPlay = play.inPlay();
    if (inPlay && play.battleRunning() && play.battlePhase() == kPhaseCounter && heldDuringCounter(code)) return false;
    if (records_.playMode) {
        if (developerKey(code)) return false;
        if (code == key::kTab && !(inPlay && play.hasBattleGrid())) return false;
        if (event.repeat && !repeatsInPlayMode(code)) return false;
    }

    if (code == key::kEscape) return escapeChain();
    // In ASCII 9 is Tab and 120 is 'x'. A key inside the range that gameKey does not know comes
    // back unhandled and goes on to the stages below.
    if (code >= 9 && code <= 120) {
        QM_TRY(gameKey(event, handled));
        if (handled) return false;
    }
    if ((code == key::kUp || code == key::kDown) && inPlay && resources != nullptr && resources->quickList.open) {
        seams_.hud.scrollQuickList(code == key::kUp ? -1 : 1);
        return false;
    }
    QM_TRY(devKeys(event));
    return false;
}

// `scroll` counts lines back from the newest, with 0 at the bottom. `browse` is an index into the
// history; a value equal to the history count means that no entry is picked.
void EventHandler::consoleKey(const platform::Event& event)
{
    ConsoleInput& console = records_.console;
    const platform::Keycode code = event.key;
    const bool shift = (event.mods & keymod::kShift) != 0;
    const auto lines = static_cast<uint32_t>(seams_.console.lineCount());
    const size_t history = seams_.console.historyCount();
    switch (code) {
    case key::kBackspace:
        if (!console.line.empty()) console.line.pop_back();
        return;
    case key::kEscape:
        console.open = false;
        seams_.host.setTextInput(false);
        return;
    case key::kHome: console.scroll = lines; return;
    case key::kEnd: console.scroll = 0; return;
    case key::kPageUp: console.scroll += kConsolePage; return;
    // Subtracting the smaller of the two keeps the unsigned scroll from wrapping: at 5 it takes
    // away min(5, 20) and lands on 0.
    case key::kPageDown: console.scroll -= std::min(console.scroll, kConsolePage); return;
    case key::kUp:
    case key::kDown:
        if (shift) {
            if (code == key::kUp) ++console.scroll;
            else if (console.scroll > 0) --console.scroll;
            return;
        }
        if (history == 0) return;
        // The index is clamped first, since it may lie past the end of the history. With 3 entries
        // and browse at 3, Up gives 2 and shows the newest line; Down then gives 3 again and
        // clears the line. Up at 0 stays on the oldest.
        console.browse = std::min<uint32_t>(console.browse, static_cast<uint32_t>(history));
        if (code == key::kUp && console.browse > 0) --console.browse;
        if (code == key::kDown && console.browse < history) ++console.browse;
        // A recalled entry is cut to the input line's capacity, so history cannot bring in a
        // longer line than the field takes.
        if (console.browse < history)
            console.line = seams_.console.historyEntry(console.browse).substr(0, ConsoleInput::kLineCapacity);
        else
            console.line.clear();
        return;
    default: return;
    }
}

void EventHandler::windowKeys(const platform::Event& event, bool& handled)
{
    const platform::Keycode code = event.key;
    const bool alt = (event.mods & keymod::kAlt) != 0;
    const bool gui = (event.mods & keymod::kGui) != 0;
    const bool ctrl = (event.mods & keymod::kCtrl) != 0;
    WindowSettings& settings = records_.settings;
    // Return needs Alt or Gui here. A bare Return leaves `handled` false and goes on to the menu
    // or the game.
    if (code == key::kF11 || ((alt || gui) && isReturn(code)) || (ctrl && gui && code == 'f')) {
        settings.fullscreen = !settings.fullscreen;
        seams_.host.setFullscreen(settings.fullscreen);
        handled = true;
    } else if (code == key::kF10) {
        // Mode 5 wraps back to 0, and the remainder keeps the notice lookup below in range even
        // for a larger stored number.
        settings.scaling = static_cast<uint8_t>((settings.scaling + 1) % kScalingModes);
        seams_.host.applyScaling(settings.scaling);
        seams_.host.showNotice(kScalingNotices[settings.scaling], kScalingNoticeMs);
        handled = true;
    }
    if (handled && input_.settings != nullptr) input_.settings->write(settings);
}

Status EventHandler::menuKeys(const platform::Event& event, bool& handled)
{
    MenuState* menu = records_.menu;
    const platform::Keycode code = event.key;
    // With no open menu this stage serves just the game-over prompt. Past the prompt block below,
    // `menu` is set and open: a closed or null menu gets that far only with the prompt shown, and
    // that block returns on each path.
    if (menu == nullptr || !menu->open) {
        UiResources* resources = records_.resources;
        if (resources == nullptr || !resources->promptShown) return success();
    } else if (code == key::kLeft || code == key::kRight) {
        handled = true;
        // A repeat is consumed without another step. The direction is set before stepSlider, which
        // is handed nothing but the menu state. It stays set for the volume and gamma sliders and
        // goes back to 0 for other item kinds.
        if (!event.repeat) {
            menu->sliderDirection = code == key::kLeft ? -1 : 1;
            seams_.menu.stepSlider(*menu);
            const uint8_t kind = seams_.menu.selectedItemKind(*menu);
            if (kind != kVolumeSlider && kind != kGammaSlider) menu->sliderDirection = 0;
        }
        playMenuSounds();
        return success();
    }

    if (UiResources* resources = records_.resources; resources != nullptr && resources->promptShown) {
        // The prompt takes whatever key reaches it, Escape included, so escapeChain cannot open
        // the menu over it. Highlight 0 stands for yes and 1 for no.
        handled = true;
        if (isReturn(code)) return answerGameOver(resources->promptHighlight == 0);
        if (code == 'y') return answerGameOver(true);
        if (code == 'n') return answerGameOver(false);
        if (code == key::kUp || code == key::kDown) {
            resources->promptHighlight = resources->promptHighlight == 0 ? 1 : 0;
            seams_.host.playSound("menu_open");
        }
        return success();
    }

    // Keys on the credits page stay unhandled here; keyDown then drops them because the menu is
    // open, except Escape.
    if (menu->page == kCreditsPage) return success();
    if (code == key::kBackspace) {
        handled = true;
        if (menu->wantsTextEntry) {
            if (menu->typedLength > 0) --menu->typedLength;
            seams_.host.playSound("keyboard");
        } else {
            back(*menu);
        }
        playMenuSounds();
        return success();
    }
    if (isReturn(code)) {
        handled = true;
        // During text entry Return saves to the typed slot; otherwise the menu works out the
        // action from its own state.
        const MenuAction action = menu->wantsTextEntry ? MenuAction{kActionSave, menu->typedSlot}
                                                       : seams_.menu.applyAction(*menu);
        const Status ran = seams_.menu.runAction(action);
        // A failed action leaves its mark in menuActionFailed_ and returns the error before the
        // menu sounds are played.
        if (!ran) {
            menuActionFailed_ = true;
            return ran;
        }
        playMenuSounds();
        return success();
    }
    if (code == key::kUp || code == key::kDown) {
        handled = true;
        moveSelection(*menu, code == key::kUp ? -1 : 1);
    }
    playMenuSounds();
    return success();
}

// Reached from menuKeys and from a left release, both of which have tested that resources is set.
// The prompt is taken down before the action runs, so it is gone even when the action fails.
Status EventHandler::answerGameOver(bool yes)
{
    UiResources& resources = *records_.resources;
    resources.promptShown = false;
    resources.promptHighlight = 0;
    if (seams_.play.inPlay()) seams_.play.clearGameOver();
    seams_.host.playSound("click");
    const Status ran = seams_.menu.runAction({yes ? kActionRetryBattle : kActionEndGame, 0});
    if (!ran) menuActionFailed_ = true;
    return ran;
}

// Scrolls the shared view against the picture on show: the level's background in play, otherwise
// the viewer's current frame. Keys and pointer drags both come through here.
void EventHandler::scrollBy(float dx, float dy)
{
    GamePlay& play = seams_.play;
    const platform::FPoint picture = play.inPlay() ? play.pictureSize() : seams_.viewer.pictureSize();
    play::scrollBy(records_.view, picture, nullptr, dx, dy);
}

// `handled` is set up front and taken back by the default case. A key named here is therefore
// consumed even where it has nothing to do, such as 'q' outside a battle, and devKeys does not see
// it.
Status EventHandler::gameKey(const platform::Event& event, bool& handled)
{
    GamePlay& play = seams_.play;
    const platform::Keycode code = event.key;
    const bool inPlay = play.inPlay();
    const bool battle = inPlay && play.battleRunning();
    UiResources* resources = records_.resources;
    const float step = (event.mods & keymod::kShift) != 0 ? kShiftScrollStep : kScrollStep;
    handled = true;

    if (code >= key::digit(1) && code <= key::digit(6)) {
        if (!inPlay) return success();
        // Digits 1 to 6 become positions 0 to 5.
        return play.selectPartyMember(code - key::digit(1));
    }
    switch (code) {
    case key::kTab:
        if (!inPlay) return success();
        if (play.hasBattleGrid()) {
            // From 0 the mode goes to 1 and then swaps between 1 and 2; Tab does not bring it back
            // to 0.
            records_.view.gridMode = records_.view.gridMode == 1 ? 2 : 1;
            play.restartGridFade();
        } else if (!records_.playMode) {
            play.setGameSpeed(kDeveloperSpeed);
        }
        return success();
    case key::kReturn:
    case 'e':
        if (!battle) return success();
        return play.endHeroTurn();
    case key::kSpace:
        // Out of play, Space starts or stops the viewer's animation. In play a shown dialog is
        // advanced, a scriptlet without a dialog leaves the key without effect, and with neither
        // the HUD is hidden or shown.
        if (!inPlay) {
            records_.viewer.animation = !records_.viewer.animation;
        } else if (!play.scriptletRunning() && !play.dialogShown()) {
            if (resources != nullptr) resources->hudHidden = !resources->hudHidden;
        } else if (play.dialogShown()) {
            play.advanceDialog();
        }
        return success();
    case 'a':
    case 'w':
    case 's':
        scrollBy(code == 'a' ? -step : 0.0f, code == 'w' ? -step : code == 's' ? step : 0.0f);
        // Scrolling by hand turns camera follow off in play; 'f' turns it on again.
        if (inPlay) play.setCameraFollow(false);
        return success();
    case 'd':
        if (records_.playMode) return battle ? play.defend() : success();
        scrollBy(step, 0.0f);
        if (inPlay) play.setCameraFollow(false);
        return success();
    case 'f':
        if (inPlay) play.setCameraFollow(true);
        return success();
    case 'g':
        if (!inPlay || resources == nullptr) return success();
        // The button is marked pressed and clicked at its centre, so the key takes the same HUD
        // path as a pointer click.
        resources->pressedButton = {kGrabButton, true};
        return seams_.hud.click(seams_.hud.buttonCentre(kGrabButton));
    case 'i':
        if (!inPlay || records_.inventory == nullptr) return success();
        if (records_.inventory->screenOpen) seams_.hud.closeInventory();
        else QM_TRY(seams_.hud.openInventory());
        if (battle) play.refreshSelectedRanges();
        return success();
    // Outside play mode this is the developer pause. In play mode it toggles push mode, which
    // needs a running battle and an enabled push button, so the key obeys the button's state.
    case 'p':
        if (!records_.playMode) {
            play.toggleDeveloperPause();
        } else if (resources != nullptr && battle && records_.cursor != nullptr && play.buttonEnabled(kPushModeButton)) {
            records_.cursor->pushMode = records_.cursor->pushMode != 0 ? 0 : 1;
        }
        return success();
    case 'q':
        return battle ? play.nextWeapon() : success();
    case 'x':
        return battle ? play.defend() : success();
    default: handled = false; return success();
    }
}

// Undoes one thing per press and returns after the first step that applies, so the order of the
// tests decides what Escape closes first. With a menu record, the open and the closed case both
// return false; the inventory step and the final true are for running without one.
Result<bool> EventHandler::escapeChain()
{
    GamePlay& play = seams_.play;
    InputHost& host = seams_.host;
    UiResources* resources = records_.resources;
    InventoryUi* inventory = records_.inventory;
    MenuState* menu = records_.menu;
    const bool inPlay = play.inPlay();

    if (host.videoPlaying()) {
        host.finishVideo();
        return false;
    }
    if (inventory != nullptr && inventory->countDialogOpen) {
        seams_.hud.closeCountDialog();
        inventory->countDialogOpen = false;
        return false;
    }
    if (resources != nullptr && resources->quickList.open) {
        resources->quickList.open = false;
        return false;
    }
    if (inPlay && seams_.screens.keypadOpen()) {
        if (records_.keypad != nullptr) records_.keypad->clearDigits();
        seams_.screens.releaseKeypad();
        return false;
    }
    const bool menuOpen = menu != nullptr && menu->open;
    // skipScriptlet stands last in the test because calling it acts. When it declines, the press
    // goes on and opens the menu with saving refused.
    if (inPlay && play.scriptletRunning() && !menuOpen && play.skipScriptlet()) return false;

    if (menu != nullptr && !menu->open) {
        if (!inPlay) return false;
        if (inventory != nullptr && inventory->screenOpen) seams_.hud.closeInventory();
        host.captureSaveThumbnail();
        menu->open = true;
        menu->page = kInGamePage;
        // Decided as the menu opens, from the state of play at that moment: a running battle, a
        // scriptlet or a shown dialog each rules saving out.
        menu->savingAllowed = !play.battleRunning() && !play.scriptletRunning() && !play.dialogShown();
        menu->selectedItem = {};
        menu->scroll = {};
        menu->openedFromGame = true;
        return false;
    }
    if (menu != nullptr) {
        // Escape does nothing on the main page, closes the in-game page back to the level, and
        // leaves other pages to escape.
        if (menu->page == kMainPage) return false;
        if (menu->page == kInGamePage && inPlay) {
            menu->open = false;
            host.playSound("click");
            return false;
        }
        escape(*menu);
        playMenuSounds();
        return false;
    }
    if (inventory != nullptr && inventory->screenOpen) {
        if (inPlay) {
            seams_.hud.closeInventory();
            if (resources != nullptr && resources->skillsPanel != nullptr) resources->skillsPanel->targetSet = false;
            if (play.battleRunning()) play.refreshSelectedRanges();
        }
        return false;
    }
    return true;
}

// End of the chain. In play mode developerKey has already dropped the developer letters and signs,
// which leaves the arrows, and those step viewer frames and images just while no level is in play.
// An unknown key is ignored.
Status EventHandler::devKeys(const platform::Event& event)
{
    GamePlay& play = seams_.play;
    ViewerKeys& viewer = seams_.viewer;
    ViewState& view = records_.view;
    const bool inPlay = play.inPlay();
    switch (event.key) {
    case key::kBackspace: play.switchToKeptLevel(); return success();
    // The clamps hold the zoom between 0.2 and 4.0: 0.22 less one step gives 0.2, not 0.17.
    case key::kMinus: view.zoom = std::max(view.zoom - kZoomStep, kMinZoom); return success();
    case key::kEquals: view.zoom = std::min(view.zoom + kZoomStep, kMaxZoom); return success();
    case key::kLeftBracket: return viewer.switchEntry(-1);
    case key::kRightBracket: return viewer.switchEntry(1);
    case 'h': return inPlay ? play.placeHeroesRow() : success();
    case 'k':
        if (inPlay) play.impulseActiveAnims();
        return success();
    case 'l': return viewer.openEntryLevel();
    case 'm':
        if (inPlay) play.cycleWalkOverlay();
        return success();
    case 'n':
        if (input_.masterVolume != nullptr) *input_.masterVolume = *input_.masterVolume > 0.0f ? 0.0f : 1.0f;
        return success();
    case 'o':
        if (inPlay) play.toggleObjectsOverlay();
        return success();
    case 'r':
        if (inPlay) play.toggleAreasOverlay();
        return success();
    case key::kF1: view.hudLayer = view.hudLayer != 0 ? 0 : 1; return success();
    case key::kHome: view.scroll = {0.0f, 0.0f}; return success();
    case key::kRight:
    case key::kLeft:
        if (!inPlay) viewer.stepFrame(event.key == key::kRight ? 1 : -1);
        return success();
    case key::kDown:
    case key::kUp:
        if (!inPlay) viewer.stepImage(event.key == key::kDown ? 1 : -1);
        return success();
    default: return success();
    }
}

} // namespace qm::ui
