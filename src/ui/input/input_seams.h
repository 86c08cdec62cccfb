// What the event handler hands on to the parts of the interface that act on
// it: the console's lines, the menu's actions, the HUD and its panels, the
// screens' clicks and the viewer's keys. Each answers nothing until the part
// that fills it lands; the application wires in the ones that exist.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "ui/state/menu.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::ui {

struct MenuState;

// The console's output lines and history, and the running of a typed line.
class ConsoleLines {
public:
    virtual ~ConsoleLines() = default;
    virtual size_t lineCount() const { return 0; }
    virtual void addLine(std::string_view) {}
    // The lines run before, oldest first.
    virtual size_t historyCount() const { return 0; }
    virtual std::string_view historyEntry(size_t) const { return {}; }
    virtual Status runConsoleLine(std::string_view) { return success(); }
};

class MenuActions {
public:
    virtual ~MenuActions() = default;
    virtual Status runAction(MenuAction) { return success(); }
    virtual MenuAction applyAction(MenuState&) { return {}; }
    virtual void stepSlider(MenuState&) {}
    // The kind of the selected item of the current page (3 a volume slider, 5 the gamma slider).
    virtual uint8_t selectedItemKind(const MenuState&) const { return 0; }
    // The slider arrows of the current page: -1 left, +1 right, 0 neither.
    virtual int8_t sliderArrowAt(const MenuState&, platform::FPoint) const { return 0; }
    virtual MenuAction clickItem(MenuState&, platform::FPoint) { return {}; }
    virtual void writeOptions() {}
    // The menu font draws the byte with a positive width.
    virtual bool fontHasGlyph(uint8_t) const { return false; }
};

// The HUD's clicks, the quick list, the inventory screen with its count
// dialog and the panels.
class HudPanels {
public:
    virtual ~HudPanels() = default;
    virtual Status click(platform::FPoint) { return success(); }
    virtual platform::FPoint buttonCentre(uint8_t) const { return {}; }
    virtual Status pressHandSlot() { return success(); }
    virtual Status toggleStatsPanel() { return success(); }
    virtual Status levelUpPress(platform::FPoint) { return success(); }
    virtual void scrollQuickList(int) {}
    // The quick list's scroll bar or a row under the point took a press.
    virtual Status quickListPress(platform::FPoint) { return success(); }
    virtual void setQuickListRow(uint32_t) {}
    virtual uint32_t backpackCount() const { return 0; }
    virtual uint32_t inventoryListCount() const { return 0; }
    virtual Status openInventory() { return success(); }
    virtual void closeInventory() {}
    virtual Status inventoryPress(uint8_t /*button*/, platform::FPoint) { return success(); }
    virtual Status countDialogPress(platform::FPoint) { return success(); }
    virtual void closeCountDialog() {}
    virtual Status panelButton(platform::FPoint) { return success(); }
};

// The code keypad, the loot window, the examine menu and the battle report.
class ScreenClicks {
public:
    virtual ~ScreenClicks() = default;
    virtual bool keypadOpen() const { return false; }
    virtual void releaseKeypad() {}
    virtual std::optional<uint8_t> keypadKeyAt(platform::FPoint) const { return std::nullopt; }
    // True when the key was accepted.
    virtual Result<bool> keypadClick(platform::FPoint) { return false; }
    virtual bool lootOpen() const { return false; }
    virtual Status lootClick(platform::FPoint) { return success(); }
    virtual bool examineOpen() const { return false; }
    virtual Status examineMenuClick(platform::FPoint) { return success(); }
    // Heroes' fighters the report lists (not "outside_party"), at most 8.
    virtual uint32_t reportHeroCount() const { return 0; }
};

// The viewer's browsing: its entries, pictures and frames. The viewer fills it.
class ViewerKeys {
public:
    virtual ~ViewerKeys() = default;
    // Steps to the entry `step` away, wrapping.
    virtual Status switchEntry(int) { return success(); }
    virtual void stepImage(int) {}
    virtual void stepFrame(int) {}
    virtual Status openEntryLevel() { return success(); }
    // The current frame of the current picture; (0, 0) without one.
    virtual platform::FPoint pictureSize() const { return {}; }
};

} // namespace qm::ui
