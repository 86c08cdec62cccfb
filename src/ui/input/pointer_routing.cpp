/*
 * Turns pointer motion, presses, releases and wheel turns into actions on the layer that claims
 * them: stats panel, battle report, keypad, menu, inventory, quick list, HUD or world. A press
 * largely records state, such as a pressed button, a held thumb or an armed drag, and the release
 * acts on it, so the two must be changed together. Between them motion moves held thumbs and drags
 * the view. The pointer position kept in the view record serves the wheel and the stats panel
 * test, while swallowRelease and dragDistance tell release which presses are not world clicks.
 */
#include "ui/input/event_handler.h"

#include "ui/play/world_clicks.h"
#include "ui/screens/play_view.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

// Travel of an armed drag, in frame units, from which a release no longer counts as a click. The
// sum adds both axes and does not shrink on the way back: 2 right and 2 left make 4, which is a
// drag.
constexpr float kClickDistance = 4.0f;
// Presses mark HUD buttons from 412 down, while a release goes to the HUD from kInterfaceTop, 400,
// so the strip between the two is the HUD's and not the world's.
constexpr float kHudTop = 412.0f;
constexpr float kInterfaceTop = 400.0f;
constexpr float kPromptNoTop = 340.0f;
constexpr uint8_t kHandSlotButton = 2;
constexpr uint8_t kFirstPartyButton = 16;
constexpr uint64_t kWheelStepMs = 80;
constexpr uint32_t kConsoleWheelLines = 3;
constexpr uint32_t kReportPage = 16;

bool leftButton(const platform::Event& event) { return event.button == platform::mouse_button::kLeft; }
bool rightButton(const platform::Event& event) { return event.button == platform::mouse_button::kRight; }

// The list reaches down to 412, past kInterfaceTop, so release has to test it before it chooses
// between HUD and world.
bool inQuickList(platform::FPoint p) { return p.x >= 83.0f && p.x < 184.0f && p.y >= 185.0f && p.y < 412.0f; }
bool onReportScrollBar(platform::FPoint p) { return p.x >= 601.0f && p.x <= 613.0f && p.y >= 84.0f && p.y <= 354.0f; }
bool onReportCloseBar(platform::FPoint p) { return p.x >= 23.0f && p.x <= 616.0f && p.y >= 399.0f && p.y <= 424.0f; }

// A thumb's list position for a pointer on its track: `visible` rows of `count` shown.
uint32_t thumbPosition(float y, float trackTop, float trackLength, uint32_t count, uint32_t visible)
{
    // The clamp lets the pointer run past either end of the track. At y 254 on a track from 101
    // with length 306, with 36 rows and 16 shown, `along` is 0.5 and the position 10. `count` must
    // not be below `visible`, or the unsigned difference wraps; the callers test that there are
    // more rows than fit.
    const float along = std::clamp(y - trackTop, 0.0f, trackLength) / trackLength;
    return static_cast<uint32_t>(std::lround(along * static_cast<float>(count - visible)));
}

template <typename Count> void stepListScroll(Count& scroll, int step)
{
    // Subtracting at most what is there keeps a step up from the first row at 0.
    if (step < 0) scroll -= std::min<Count>(scroll, 1);
    else ++scroll;
}

} // namespace

// Clicks bound for the world are converted here, with the margins, scroll and level zoom as they
// stand at the moment of the call.
platform::FPoint EventHandler::worldPoint(platform::FPoint frame) const
{
    const platform::FPoint margins = seams_.host.margins();
    return ui::worldPoint(frame, records_.view.scroll, seams_.play.levelZoom(), margins.x, margins.y);
}

void EventHandler::motion(const platform::Event& event)
{
    GamePlay& play = seams_.play;
    ViewState& view = records_.view;
    // Kept before the pointer is overwritten, because the drag at the end measures its step from
    // here.
    const platform::FPoint previous = view.pointer;
    const platform::FPoint point = framePoint(event);
    view.pointer = point;

    if (UiResources* resources = records_.resources) {
        const std::optional<uint8_t> button = play.buttonAt(point);
        resources->hoveredButton = {button.value_or(0), button.has_value()};
        if (resources->promptShown) {
            // From 340 down the pointer is on the answer no. The sound goes with a change of
            // highlight, not with each motion, and release answers by this highlight instead of
            // its own point.
            const uint8_t highlight = point.y >= kPromptNoTop ? 1 : 0;
            if (highlight != resources->promptHighlight) {
                resources->promptHighlight = highlight;
                seams_.host.playSound("menu_open");
            }
        }
    }
    if (play.inPlay()) {
        InventoryUi* inventory = records_.inventory;
        if (inventory != nullptr && inventory->screenOpen && inventory->scrollBarDragged) {
            const uint32_t count = seams_.hud.inventoryListCount();
            // A list that fits its 16 rows is left where it is, which also keeps the subtraction
            // in thumbPosition from wrapping. The two thumbs below follow the same rule with 4 and
            // 3 rows.
            if (count > 16) inventory->listScroll = thumbPosition(point.y, 101.0f, 306.0f, count, 16);
        }
        if (UiResources* resources = records_.resources) {
            if (resources->quickList.thumbDragged) {
                const uint32_t count = seams_.hud.backpackCount();
                if (count > 4) {
                    resources->quickList.scroll = thumbPosition(point.y, 225.0f, 146.0f, count, 4);
                    seams_.hud.setQuickListRow(static_cast<uint32_t>(resources->quickList.scroll));
                }
            }
            if (resources->report.thumbDragged && play.battleRunning()) {
                const uint32_t count = seams_.screens.reportHeroCount();
                // The track starts at 99, which is 14 below the thumb's topmost edge of 85 in
                // press, so the thumb, 29 high, rides with its middle near the pointer.
                if (count > 3) resources->report.scroll = thumbPosition(point.y, 99.0f, 239.0f, count, 3);
            }
        }
    }
    if (input_.dragArmed) {
        // The step between two positions, not the event's own relative
        // motion, which replayed input does not carry.
        const float dx = point.x - previous.x;
        const float dy = point.y - previous.y;
        input_.dragDistance += std::fabs(dx) + std::fabs(dy);
        // Camera follow is let go once the travel reaches the click distance, so a slightly
        // unsteady click keeps it. The view moves from the first step: a pointer going 5 right
        // scrolls by -5, and the picture goes along with the pointer.
        if (play.inPlay() && input_.dragDistance >= kClickDistance) play.setCameraFollow(false);
        scrollBy(-dx, -dy);
    }
}

Status EventHandler::press(const platform::Event& event)
{
    GamePlay& play = seams_.play;
    // Clears what an earlier press may have left set when its release returned before reading the
    // flag.
    input_.swallowRelease = false;
    play.resetIdle();
    const platform::FPoint point = framePoint(event);
    // Replayed presses may come without a motion before them.
    records_.view.pointer = point;
    const bool left = leftButton(event);
    const bool inPlay = play.inPlay();
    UiResources* resources = records_.resources;
    InventoryUi* inventory = records_.inventory;
    MenuState* menu = records_.menu;
    const bool menuOpen = menu != nullptr && menu->open;

    // A modal stats panel takes the press whole; a button other than the left does nothing there.
    if (resources != nullptr && statsPanelModal(*resources)) return left ? seams_.hud.levelUpPress(point) : success();
    if (resources != nullptr && resources->report.open) {
        const uint32_t count = seams_.screens.reportHeroCount();
        // The count test also guards the division below: with 3 heroes `most` would be 0.
        if (left && inPlay && play.battleRunning() && count > 3 && onReportScrollBar(point)) {
            BattleReportState& report = resources->report;
            const uint32_t most = count - 3;
            // With 7 heroes and scroll 2, `most` is 4 and `top` is 2 / 4 * 239 + 85 = 204.5, so
            // the thumb spans 204.5 to 233.5. A press above it pages up and stops at 0; one below
            // pages down and stops at `most`.
            const float top = static_cast<float>(report.scroll) / static_cast<float>(most) * 239.0f + 85.0f;
            if (point.y >= top && point.y <= top + 29.0f) report.thumbDragged = true;
            else if (point.y < top) report.scroll -= std::min(report.scroll, kReportPage);
            else report.scroll = std::min(report.scroll + kReportPage, most);
        }
        return success();
    }
    if (inventory != nullptr) {
        // Recorded ahead of the keypad and menu returns, so the mark is set even when one of them
        // takes the press. Another button resets the position.
        inventory->pressed = left;
        inventory->pressPosition = left ? point : platform::FPoint{};
    }
    if (resources != nullptr && left) {
        resources->pressedButton = {};
        // Each condition names something that covers the HUD or takes it away. A button found here
        // is marked, but the press still goes on down the layers; the ordinary click comes with
        // the release, through worldRelease.
        const bool hudTakes = !seams_.host.videoPlaying() && !resources->promptShown && inPlay && !menuOpen &&
                              !resources->hudHidden && !play.worldDialogFlag() && point.y >= kHudTop;
        const std::optional<uint8_t> button = hudTakes ? play.buttonAt(point) : std::nullopt;
        if (button && play.buttonEnabled(*button)) {
            resources->pressedButton = {*button, true};
            const bool counter = play.battleRunning() && play.battlePhase() == kPhaseCounter;
            // In the counter phase the hand slot is not pressed and the stats panel is not
            // toggled.
            if (*button == kHandSlotButton && !counter) {
                QM_TRY(seams_.hud.pressHandSlot());
            } else if (*button >= kFirstPartyButton && event.clicks > 1) {
                // A repeated click on a party button is for the stats panel, so the pressed mark
                // set above is taken off again.
                resources->pressedButton.on = false;
                if (!counter) QM_TRY(seams_.hud.toggleStatsPanel());
            }
        }
    }
    if (inPlay && seams_.screens.keypadOpen() && records_.keypad != nullptr) {
        if (left) {
            // The press just marks the key, and release sends the click. A point between the keys
            // stores kNoKey.
            const std::optional<uint8_t> key = seams_.screens.keypadKeyAt(point);
            records_.keypad->pressedKey = key ? static_cast<int8_t>(*key) : KeypadState::kNoKey;
        }
        return success();
    }
    if (menuOpen) {
        if (left) {
            const int8_t arrow = seams_.menu.sliderArrowAt(*menu, point);
            if (arrow != 0) {
                // The first slider step comes with the press. A non-zero heldArrow makes the
                // following release skip clickItem, so one click on an arrow does not also act on
                // an item.
                menu->heldArrow = arrow;
                seams_.menu.stepSlider(*menu);
            }
        }
        return success();
    }
    // In play mode a press does not arm a drag, so motion then neither scrolls the view nor adds
    // to dragDistance.
    const bool armsDrag = left && !records_.playMode;
    if (seams_.host.videoPlaying() || !inPlay) {
        if (armsDrag) {
            input_.dragArmed = true;
            input_.dragDistance = 0.0f;
        }
        return success();
    }
    if (inventory != nullptr) {
        // The loot window and the examine menu act on the release, so while one of them is open
        // the press does not go to the inventory.
        if (inventory->screenOpen && !seams_.screens.lootOpen() && !seams_.screens.examineOpen()) {
            if (left || rightButton(event)) return seams_.hud.inventoryPress(event.button, point);
            return success();
        }
        if (!inventory->screenOpen && inventory->countDialogOpen) {
            // The dialog acts on the press. Swallowing the release keeps the same click from
            // reaching the world as well; the quick list below does the same.
            input_.swallowRelease = true;
            return seams_.hud.countDialogPress(point);
        }
    }
    if (left && resources != nullptr && resources->quickList.open && inQuickList(point)) {
        input_.swallowRelease = true;
        return seams_.hud.quickListPress(point);
    }
    if (armsDrag) {
        input_.dragArmed = true;
        input_.dragDistance = 0.0f;
    }
    return success();
}

Status EventHandler::release(const platform::Event& event)
{
    GamePlay& play = seams_.play;
    const platform::FPoint point = framePoint(event);
    const bool left = leftButton(event);
    const bool right = rightButton(event);
    const bool inPlay = play.inPlay();
    UiResources* resources = records_.resources;
    InventoryUi* inventory = records_.inventory;
    MenuState* menu = records_.menu;
    PlayCursor* cursor = records_.cursor;

    // Disarmed ahead of the returns below, so a release taken by a menu or panel does not leave
    // the view stuck to the pointer. dragDistance is kept for the click test further down.
    input_.dragArmed = false;
    if (inventory != nullptr) {
        inventory->pressed = false;
        inventory->pressPosition = {};
    }
    if (resources != nullptr && resources->promptShown) return left ? answerGameOver(resources->promptHighlight == 0) : success();
    if (resources != nullptr) {
        resources->quickList.thumbDragged = false;
        resources->report.thumbDragged = false;
    }
    const bool inventoryOpen = inventory != nullptr && inventory->screenOpen;
    if (inventoryOpen && !left) return success();
    // The release that ends a video does nothing else, so the same click cannot act on what the
    // video covers.
    if (seams_.host.videoPlaying()) {
        seams_.host.finishVideo();
        return success();
    }
    if (resources != nullptr) {
        if (statsPanelModal(*resources)) return success();
        const platform::FPoint pointer = records_.view.pointer;
        if (inStatsPanel(*resources, pointer.x, pointer.y)) return success();
        if (resources->report.open) {
            // The right button closes the report from anywhere, another button just on the close
            // bar. Other releases are dropped, so nothing behind the report is clicked.
            if (right || onReportCloseBar(point)) {
                resources->report.open = false;
                resources->report.closed = true;
                // The won battle goes back to its level once its report is read.
                resources->flags.experienceCloseRequest = true;
                if (inPlay) play.queueUiSound("", "invgive");
            }
            return success();
        }
    }
    if (inPlay && seams_.screens.keypadOpen()) {
        if (right) {
            if (records_.keypad != nullptr) records_.keypad->clearDigits();
            seams_.screens.releaseKeypad();
            return success();
        }
        QM_TRY_ASSIGN(const bool accepted, seams_.screens.keypadClick(point));
        // A refused key makes no sound here, and a failed click has already returned its error.
        if (accepted) play.queueUiSound("safe_key", "safekey");
        return success();
    }
    if (menu != nullptr && menu->open) {
        // Read before it is cleared, because the test further down still needs to know whether
        // this release ends an arrow press.
        const bool arrowHeld = menu->heldArrow != 0;
        menu->heldArrow = 0;
        if (right) {
            // Matches Escape: the in-game page closes back to the level, while another page steps
            // back.
            if (menu->page == kInGamePage && inPlay) {
                menu->open = false;
                seams_.host.playSound("click");
            } else {
                back(*menu);
            }
            playMenuSounds();
            return success();
        }
        if (!arrowHeld) {
            const Status ran = seams_.menu.runAction(seams_.menu.clickItem(*menu, point));
            if (!ran) {
                menuActionFailed_ = true;
                return ran;
            }
        }
        playMenuSounds();
        // Options are written on the release, so the steps of a held slider do not each cause a
        // write.
        if (menu->optionsChanged) {
            menu->optionsChanged = false;
            seams_.menu.writeOptions();
        }
        return success();
    }

    const bool click = input_.dragDistance < kClickDistance;
    if (right) {
        // A press on the count dialog sets the flag whatever the button, so a right release has to
        // honour it too.
        if (input_.swallowRelease) {
            input_.swallowRelease = false;
            return success();
        }
        // A right release first undoes what the pointer carries; only a bare
        // one reaches the world.
        if (resources != nullptr && inPlay) {
            // One release undoes one thing: push mode first, then the quick list together with the
            // held item, and further down the item in use. What remains waits for the next right
            // click.
            if (cursor != nullptr && cursor->pushMode != 0) {
                cursor->pushMode = 0;
                return success();
            }
            if (resources->quickList.open || (cursor != nullptr && cursor->heldItem != nullptr)) {
                resources->quickList.open = false;
                if (cursor != nullptr) cursor->heldItem = nullptr;
                return success();
            }
        }
        if (!inPlay) {
            if (resources != nullptr) resources->quickList.open = false;
            return success();
        }
        if (inventoryOpen) return success();
        if (cursor != nullptr && cursor->useItem != nullptr) {
            cursor->useItem = nullptr;
            return success();
        }
        if (!click) return success();
        if (play.battleRunning()) return play.rightClickBattle(worldPoint(point));
        return play.rightClickWorld(worldPoint(point));
    }

    // A drag ends here, as does a release with no level in play; what follows deals with clicks.
    if (!click || !inPlay) return success();
    if (inventory != nullptr) {
        // The first open one takes the click: the loot window, then the examine menu, then the
        // inventory's panels.
        if (seams_.screens.lootOpen()) return seams_.screens.lootClick(point);
        if (seams_.screens.examineOpen()) return seams_.screens.examineMenuClick(point);
        if (inventory->screenOpen) return seams_.hud.panelButton(point);
    }
    if (play.dialogWaiting()) {
        play.advanceDialog();
        return success();
    }
    if (resources != nullptr) {
        if (inSkillsPanel(*resources, point.x, point.y)) return success();
        if (resources->quickList.open && inQuickList(point)) return success();
        // A click above the interface closes the list and drops the held item without reaching the
        // world. One on the interface goes on to the HUD with the list still open.
        if (resources->quickList.open && point.y < kInterfaceTop) {
            resources->quickList.open = false;
            if (cursor != nullptr) cursor->heldItem = nullptr;
            return success();
        }
    }
    if (input_.swallowRelease) {
        input_.swallowRelease = false;
        return success();
    }
    return worldRelease(point);
}

// Settles a click that no layer above has taken. In the world a held item goes first, then a push,
// and a plain click is what is left.
Status EventHandler::worldRelease(platform::FPoint frame)
{
    GamePlay& play = seams_.play;
    const UiResources* resources = records_.resources;
    PlayCursor* cursor = records_.cursor;
    // The whole frame belongs to the world while the HUD is missing, hidden or put aside by a
    // world dialog; otherwise just the part above 400 does.
    const bool toWorld =
        resources == nullptr || resources->hudHidden || play.worldDialogFlag() || frame.y < kInterfaceTop;
    if (!toWorld) return seams_.hud.click(frame);
    if (cursor != nullptr && cursor->heldItem != nullptr) return play.giveHeldItem(worldPoint(frame));
    if (cursor != nullptr && cursor->pushMode != 0 && play.battleRunning()) {
        QM_TRY_ASSIGN(const bool started, play.push(worldPoint(frame)));
        // Push mode ends once a push has started; one that did not start leaves the mode on for
        // another try.
        if (started) cursor->pushMode = 0;
        return success();
    }
    const Status clicked = play.leftClick(worldPoint(frame));
    // A failed click is logged and goes no further, unlike a failed gift or push, whose error is
    // returned.
    if (!clicked) play::logClickError(clicked.error());
    return success();
}

void EventHandler::wheel(const platform::Event& event)
{
    const float amount = event.wheelY;
    // Small turns in one direction add up: 0.4 three times makes 1.2 and gives a step. Turning the
    // other way starts afresh, so 0.8 followed by -0.3 leaves -0.3.
    if (input_.wheelSum != 0.0f && (input_.wheelSum > 0.0f) == (amount > 0.0f)) input_.wheelSum += amount;
    else input_.wheelSum = amount;
    if (std::fabs(input_.wheelSum) < 1.0f) return;
    const uint64_t now = seams_.host.ticksMs();
    // Within 80 ms of the last step the sum is kept, so a later turn the same way can still use
    // it. wheelStepped lets the first step through without a wait.
    if (input_.wheelStepped && now - input_.lastWheelStepMs < kWheelStepMs) return;
    const int step = input_.wheelSum > 0.0f ? -1 : 1; // away from the user: back up the list
    // One step is taken however large the sum, and the excess is dropped: 3.0 moves as far as 1.0.
    input_.wheelSum = 0.0f;
    input_.lastWheelStepMs = now;
    input_.wheelStepped = true;

    const platform::FPoint pointer = records_.view.pointer;
    ConsoleInput& console = records_.console;
    if (console.open) {
        // The console's scroll counts back from the newest line, so turning the wheel up adds to
        // it, while the lists below go down in number.
        if (step < 0) console.scroll += kConsoleWheelLines;
        else console.scroll -= std::min(console.scroll, kConsoleWheelLines);
        return;
    }
    UiResources* resources = records_.resources;
    if (resources != nullptr && resources->quickList.open && inQuickList(pointer)) {
        if (seams_.play.inPlay()) seams_.hud.scrollQuickList(step);
        return;
    }
    if (resources != nullptr && inSkillsPanel(*resources, pointer.x, pointer.y)) {
        stepListScroll(resources->skillsPanel->listScroll, step);
        return;
    }
    if (InventoryUi* inventory = records_.inventory) {
        // Unlike the quick list and the skills panel, the inventory and loot lists take the wheel
        // wherever the pointer is.
        if (inventory->screenOpen) stepListScroll(inventory->listScroll, step);
        else if (seams_.play.inPlay() && seams_.screens.lootOpen()) stepListScroll(inventory->lootScroll, step);
    }
}

} // namespace qm::ui
