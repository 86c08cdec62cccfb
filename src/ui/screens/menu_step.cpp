/*
 * Moves the menu on by one frame and computes the pointer-driven positions its drawing uses.
 * stepMenu first lets a moved pointer choose the item, then runs the fixed clock steps that fit
 * the elapsed time, and last clamps the selection. Each clock step adds to the flash phase and may
 * scroll the slot list or repeat the slider. MenuMotion keeps the clock, pointer and timers
 * between calls, while selection and scroll live in MenuState.
 */
#include "ui/screens/menu_step.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

constexpr size_t kSlotWindow = 5;
constexpr float kHoverRepeat = 1.0f;
constexpr float kHoverFall = 0.15f;

bool isSlotPage(uint8_t page) { return page == kLoadPage || page == kSavePage; }

bool inside(const platform::FRect& rect, platform::FPoint point)
{
    return point.x >= rect.x && point.x < rect.x + rect.w && point.y >= rect.y && point.y < rect.y + rect.h;
}

void hoverPointer(Menu& menu, MenuState& state, MenuMotion& motion, platform::FPoint pointer)
{
    // A resting pointer leaves the selection alone, so a choice made by other means is not pulled
    // back to the item under it.
    if (motion.lastPointer.x == pointer.x && motion.lastPointer.y == pointer.y) return;
    motion.lastPointer = pointer;
    if (state.page >= state.selectedItem.size()) return;
    const std::optional<size_t> hit = menu.itemAt(pointer);
    if (!hit || *hit == state.selectedItem[state.page]) return;
    state.selectedItem[state.page] = static_cast<uint8_t>(*hit);
    state.queuedSounds |= menu_sound::kMoved;
}

// Resting on the first or last visible row scrolls the list a row at a time.
void scrollSlotList(Menu& menu, MenuState& state, MenuMotion& motion, platform::FPoint pointer)
{
    const size_t count = pageItemCount(state);
    const uint8_t selected = state.selectedItem[state.page];
    const MenuRows rows = visibleMenuRows(state, count);
    const std::optional<size_t> hit = menu.itemAt(pointer);
    int step = 0;
    if (hit && *hit == selected && motion.hoverTimer < 0.0f) {
        if (selected == rows.first && selected != 0) step = -1;
        else if (size_t{selected} + 1 == rows.end && rows.end < count) step = 1;
    }
    if (step == 0) {
        // The timer falls on each step that does not scroll, wherever the pointer is. From 1.0,
        // seven falls of 0.15 bring it below zero, so the eighth step, 264 ms after a scroll, can
        // scroll again.
        motion.hoverTimer -= kHoverFall;
        return;
    }
    const auto moved = static_cast<size_t>((static_cast<int>(selected) + step + static_cast<int>(count)) %
                                           static_cast<int>(count));
    state.selectedItem[state.page] = static_cast<uint8_t>(moved);
    uint16_t& first = state.scroll[state.page];
    // The window moves just far enough to hold the selection: with first at 0, moving to row 5
    // sets first to 1.
    if (moved < first) first = static_cast<uint16_t>(moved);
    else if (moved >= first + kSlotWindow) first = static_cast<uint16_t>(moved - (kSlotWindow - 1));
    state.queuedSounds |= menu_sound::kMoved;
    motion.hoverTimer = kHoverRepeat;
}

void repeatSlider(Menu& menu, const MenuState& state, platform::FPoint pointer)
{
    // A set direction repeats wherever the pointer is; a held arrow repeats only while the pointer
    // is over that same arrow.
    if (state.sliderDirection != 0) {
        menu.stepSlider();
        return;
    }
    if (state.heldArrow == 0) return;
    const std::optional<std::array<platform::FRect, 2>> arrows = menu.sliderArrows();
    if (!arrows) return;
    if ((inside((*arrows)[0], pointer) && state.heldArrow == -1) ||
        (inside((*arrows)[1], pointer) && state.heldArrow == 1))
        menu.stepSlider();
}

} // namespace

uint8_t lastMenuIndex(const MenuState& state)
{
    const uint8_t count = pageItemCount(state);
    if (isSlotPage(state.page)) return static_cast<uint8_t>(kSlotCount);
    // An empty page gives 0, since 0 - 1 cast to uint8_t would be 255.
    return count == 0 ? 0 : static_cast<uint8_t>(count - 1);
}

void stepMenu(Menu& menu, MenuState& state, MenuMotion& motion, platform::FPoint pointer, uint64_t nowMs,
              float flashSpeed)
{
    hoverPointer(menu, state, motion, pointer);
    // These cases only restart the clock, so time lost in a stall is not replayed. Testing for a
    // clock that ran backwards first keeps the unsigned subtraction from wrapping.
    if (motion.lastStepMs == 0 || nowMs < motion.lastStepMs || nowMs - motion.lastStepMs > kMenuStallMs) {
        motion.lastStepMs = nowMs;
    } else {
        // The remainder carries over: a gap of 100 ms runs three steps and leaves 1 ms for the
        // next frame.
        while (nowMs - motion.lastStepMs >= kMenuStepMs) {
            motion.lastStepMs += kMenuStepMs;
            motion.flashPhase += flashSpeed;
            if (isSlotPage(state.page)) scrollSlotList(menu, state, motion, pointer);
            repeatSlider(menu, state, pointer);
        }
    }
    if (state.page < state.selectedItem.size())
        state.selectedItem[state.page] = std::min(state.selectedItem[state.page], lastMenuIndex(state));
}

platform::FPoint menuLightCentre(platform::FPoint pointer)
{
    constexpr float kRight = 637.0f;
    constexpr float kBottom = 477.0f;
    // std::min would pass a NaN first argument through, hence the explicit tests. Negative
    // coordinates are not limited.
    return {std::isnan(pointer.x) ? kRight : std::min(pointer.x, kRight),
            std::isnan(pointer.y) ? kBottom : std::min(pointer.y, kBottom)};
}

float parallaxShift(float distance)
{
    // The product truncated to an integer, then shifted arithmetically: a floor division by 256.
    const auto scaled = static_cast<int64_t>(distance * 10.0f);
    // A distance of 100 gives 1000 / 256 = 3, while -100 gives -(1255 / 256) = -4, where plain
    // division would give -3.
    const int64_t shifted = scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);
    return static_cast<float>(std::clamp<int64_t>(shifted, -20, 20));
}

platform::FPoint lensCentre(platform::FPoint light, float factor)
{
    return {320.0f + (320.0f - light.x) * factor, 240.0f + (240.0f - light.y) * factor};
}

MenuRows visibleMenuRows(const MenuState& state, size_t count)
{
    if (!isSlotPage(state.page)) return {0, count};
    // A scroll too far down is pulled back to keep the window full: 12 rows with scroll 10 show
    // rows 7 to 11.
    const size_t first = std::min<size_t>(state.scroll[state.page], count > kSlotWindow ? count - kSlotWindow : 0);
    return {first, std::min(count, first + kSlotWindow)};
}

uint32_t menuModelFrame(uint32_t first, uint32_t last, uint64_t elapsedMs)
{
    if (last < first) return first;
    // Widening before the addition keeps the full 32-bit range from giving a span of 0. For frames
    // 10 to 19 at 500 ms, 15 % 10 = 5 gives frame 15.
    const uint64_t span = uint64_t{last} - first + 1;
    return first + static_cast<uint32_t>((elapsedMs * 30 / 1000) % span);
}

} // namespace qm::ui
