/*
 * Routes each window event to the menu, the console or the running game and decides what a failure
 * does to the run. `handleEvent` wraps `dispatch`: a true result passes a quit request up, and of
 * the errors only the fatal ones leave it, the rest being logged and answered with false. Typed
 * text has a single receiver, the menu's save name before the console. The records are shared with
 * other code, so flags such as changed options or queued sounds are cleared here once they are
 * served.
 */
#include "ui/input/event_handler.h"

#include "core/catalogue/cp1251.h"
#include "platform/log.h"
#include "platform/sdl/presentation.h"

#include <algorithm>
#include <array>
#include <memory_resource>
#include <string>

namespace qm::ui {
namespace {

constexpr uint64_t kActionNoticeMs = 2000;

bool endsTheRun(Error error) { return error == Error::Sdl || error == Error::OutOfMemory; }

// Letters, digits and blanks are always taken; any other byte only when the
// menu font draws it. Control bytes and DEL never are.
bool saveNameByte(uint8_t byte, const MenuActions& menu)
{
    if (byte < 0x20 || byte == 0x7F) return false;
    // The bytes are in code page 1251, so Cyrillic letters, from 0xC0 up, are not plain and depend
    // on the font's glyphs.
    const bool plain = byte == ' ' || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= 'A' && byte <= 'Z');
    return plain || menu.fontHasGlyph(byte);
}

} // namespace

Result<bool> EventHandler::handleEvent(const platform::Event& event)
{
    // Cleared for every event, so that a menu failure from an earlier one cannot turn a later game
    // failure into a mere notice.
    menuActionFailed_ = false;
    Result<bool> result = dispatch(event);
    if (result.ok()) return result;
    const Error error = result.error();
    if (endsTheRun(error)) return error;
    const std::string name(errorName(error));
    if (menuActionFailed_) {
        log::error("save: " + name);
        seams_.host.showNotice("save: " + name, kActionNoticeMs);
    } else {
        log::error("input failed, game stopped: " + name);
        seams_.play.stopClock();
    }
    // The failure has been dealt with, so the caller sees an ordinary event and the run goes on.
    return false;
}

Result<bool> EventHandler::dispatch(const platform::Event& event)
{
    using platform::EventType;
    switch (event.type) {
    case EventType::Quit:
    case EventType::WindowCloseRequested: return true;
    case EventType::KeyDown: return keyDown(event);
    case EventType::KeyUp: keyUp(event); return false;
    case EventType::TextInput: QM_TRY(textInput(event)); return false;
    case EventType::MouseMotion: motion(event); return false;
    case EventType::MouseButtonDown: QM_TRY(press(event)); return false;
    case EventType::MouseButtonUp: QM_TRY(release(event)); return false;
    case EventType::MouseWheel: wheel(event); return false;
    default: return false;
    }
}

void EventHandler::keyUp(const platform::Event& event)
{
    namespace key = platform::key;
    if (event.key == key::kTab && !records_.playMode && seams_.play.inPlay()) seams_.play.setGameSpeed(1);
    MenuState* menu = records_.menu;
    // Letting go of either arrow stops the slider. Changed options are written here, once per
    // release, rather than at each step while the key is held.
    if ((event.key == key::kLeft || event.key == key::kRight) && menu != nullptr) {
        menu->sliderDirection = 0;
        if (menu->optionsChanged) {
            menu->optionsChanged = false;
            seams_.menu.writeOptions();
        }
    }
}

Status EventHandler::textInput(const platform::Event& event)
{
    // The text ends at the first NUL, or fills the whole array when there is none.
    const auto end = std::find(event.text.begin(), event.text.end(), '\0');
    const std::string_view typed(event.text.data(), static_cast<size_t>(end - event.text.begin()));
    MenuState* menu = records_.menu;
    if (menu != nullptr && menu->open && menu->wantsTextEntry) {
        // The save name is kept in the menu font's code page, one byte a character.
        std::array<std::byte, 256> buffer;
        // The arena must outlive the loop, since the converted view may point into it. Text too
        // long for the 256 bytes spills to the heap.
        std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
        QM_TRY_ASSIGN(const std::string_view bytes, core::utf8ToCp1251(arena, typed));
        for (const char c : bytes) {
            // A full name drops the rest of the text, while a refused byte is only skipped,
            // without a sound, and the ones after it are still tried.
            if (menu->typedLength >= kSaveNameCapacity) break;
            const auto byte = static_cast<uint8_t>(c);
            if (!saveNameByte(byte, seams_.menu)) continue;
            menu->typedName[menu->typedLength++] = c;
            seams_.host.playSound("keyboard");
        }
        // Returns even when no byte was taken, so text meant for the save name never lands in an
        // open console.
        return success();
    }
    ConsoleInput& console = records_.console;
    if (!console.open) return success();
    for (const char c : typed) {
        const auto byte = static_cast<uint8_t>(c);
        // Keeps printable ASCII only. The bytes of a multi-byte UTF-8 character are all 0x80 or
        // higher, so such a character is dropped whole.
        if (byte < 0x20 || byte > 0x7E || c == '`') continue;
        if (console.line.size() >= ConsoleInput::kLineCapacity) break;
        console.line.push_back(c);
    }
    return success();
}

platform::FPoint EventHandler::framePoint(const platform::Event& event) const
{
    const platform::FPoint margins = seams_.host.margins();
    return platform::logicalToFrame({event.x, event.y}, margins.x, margins.y);
}

// The queue is a set of bits: a sound asked for twice before this call plays once, and different
// ones all play. Clearing it keeps the next call from repeating them.
void EventHandler::playMenuSounds()
{
    MenuState* menu = records_.menu;
    if (menu == nullptr) return;
    if ((menu->queuedSounds & menu_sound::kMoved) != 0) seams_.host.playSound("menu_open");
    if ((menu->queuedSounds & menu_sound::kClick) != 0) seams_.host.playSound("click");
    if ((menu->queuedSounds & menu_sound::kAccept) != 0) seams_.host.playSound("key_accept");
    menu->queuedSounds = 0;
}

} // namespace qm::ui
