// The event queue: events as one plain record with float pointer positions
// in window points, polled, waited for and pushed (the input replay pushes
// pointer and key events that the handler then receives like real ones).
#pragma once

#include "platform/result.h"
#include "platform/sdl/keys.h"

#include <array>
#include <cstdint>

namespace qm::platform {

enum class EventType : uint8_t {
    None,
    Quit,
    WindowShown,
    WindowHidden,
    WindowExposed,
    WindowMoved,
    WindowResized, // data1 × data2 points
    WindowMinimized,
    WindowMaximized,
    WindowRestored,
    WindowMouseEnter,
    WindowMouseLeave,
    WindowFocusGained,
    WindowFocusLost,
    WindowCloseRequested,
    KeyDown,
    KeyUp,
    TextInput,
    MouseMotion,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    Other,
};

namespace mouse_button {
constexpr uint8_t kLeft = 1;
constexpr uint8_t kMiddle = 2;
constexpr uint8_t kRight = 3;
} // namespace mouse_button

struct Event {
    EventType type = EventType::None;
    uint32_t windowId = 0;

    // KeyDown, KeyUp.
    Keycode key = key::kUnknown;
    Scancode scancode = 0;
    Keymod mods = 0;
    bool repeat = false;

    // KeyDown, KeyUp, MouseButtonDown, MouseButtonUp.
    bool down = false;

    // Pointer position (motion, buttons, wheel) and relative motion.
    float x = 0.0f;
    float y = 0.0f;
    float xrel = 0.0f;
    float yrel = 0.0f;
    uint8_t button = 0; // mouse_button
    uint8_t clicks = 0;
    float wheelX = 0.0f;
    float wheelY = 0.0f; // positive away from the user

    // Window events.
    int32_t data1 = 0;
    int32_t data2 = 0;

    // TextInput: UTF-8, NUL-terminated.
    std::array<char, 32> text{};
};

// A wheel amount with positive away from the user, whichever way the
// system reports it (a flipped wheel comes with its sign turned).
constexpr float wheelAmount(float reported, bool flipped) { return flipped ? -reported : reported; }

// Each needs the video part running.
bool pollEvent(Event& event);
// Waits at most timeoutMs milliseconds for an event.
bool waitEvent(Event& event, int timeoutMs);
void pumpEvents();
// Queues the event behind those already waiting. Supported: quit, key
// down/up, text input, pointer motion, buttons and wheel, window events.
// Fails with Sdl (the queue is full or the video part is not running).
Status pushEvent(const Event& event);

} // namespace qm::platform
