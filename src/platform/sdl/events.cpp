/*
 * Translates between SDL's events and the plain Event record, in both directions. pollEvent and
 * waitEvent pass what SDL delivers through fromSdl; pushEvent builds an SDL event, which later
 * comes back through the same fromSdl. Quit, key, text and window events travel as SDL's own
 * types. Pushed pointer events travel as a registered user event, so the packing in pushEvent and
 * the unpacking in fromPointerEvent must stay in step.
 */
#include "platform/sdl/events.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace qm::platform {

namespace {

// SDL's own pointer events hold whole points. Pushed pointer events travel
// as an event type of ours so that replayed positions keep their fractions.
static_assert(sizeof(void*) == 8, "two floats travel in each pointer of a user event");

// Registers the event type on first use, and call_once keeps two threads from registering two
// different ones. SDL returns -1 as a Uint32 when it has no numbers left; that value is then kept,
// and pushEvent tests for it.
Uint32 pointerEventType()
{
    static std::once_flag once;
    static Uint32 type = static_cast<Uint32>(-1);
    std::call_once(once, [] { type = SDL_RegisterEvents(1); });
    return type;
}

// Carries two floats bit for bit in one pointer-sized word, a in the low half and b in the high
// half. 1.0 and 2.0 give 0x400000003F800000. The result is a number in disguise and must not be
// dereferenced.
void* packFloats(float a, float b)
{
    uint32_t bits[2];
    std::memcpy(&bits[0], &a, 4);
    std::memcpy(&bits[1], &b, 4);
    const uintptr_t word = static_cast<uintptr_t>(bits[0]) | (static_cast<uintptr_t>(bits[1]) << 32);
    return reinterpret_cast<void*>(word);
}

void unpackFloats(void* packed, float& a, float& b)
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(packed);
    const uint32_t low = static_cast<uint32_t>(word);
    const uint32_t high = static_cast<uint32_t>(word >> 32);
    std::memcpy(&a, &low, 4);
    std::memcpy(&b, &high, 4);
}

// A kind with no entry here becomes Other. RESIZED is one of them, so a resize by the user yields
// a single WindowResized.
EventType windowEventType(Uint8 kind)
{
    switch (kind) {
    case SDL_WINDOWEVENT_SHOWN: return EventType::WindowShown;
    case SDL_WINDOWEVENT_HIDDEN: return EventType::WindowHidden;
    case SDL_WINDOWEVENT_EXPOSED: return EventType::WindowExposed;
    case SDL_WINDOWEVENT_MOVED: return EventType::WindowMoved;
    // Every size change, by the user or by a call, comes as SIZE_CHANGED;
    // RESIZED repeats the user's ones.
    case SDL_WINDOWEVENT_SIZE_CHANGED: return EventType::WindowResized;
    case SDL_WINDOWEVENT_MINIMIZED: return EventType::WindowMinimized;
    case SDL_WINDOWEVENT_MAXIMIZED: return EventType::WindowMaximized;
    case SDL_WINDOWEVENT_RESTORED: return EventType::WindowRestored;
    case SDL_WINDOWEVENT_ENTER: return EventType::WindowMouseEnter;
    case SDL_WINDOWEVENT_LEAVE: return EventType::WindowMouseLeave;
    case SDL_WINDOWEVENT_FOCUS_GAINED: return EventType::WindowFocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST: return EventType::WindowFocusLost;
    case SDL_WINDOWEVENT_CLOSE: return EventType::WindowCloseRequested;
    default: return EventType::Other;
    }
}

// The inverse of windowEventType; a new window event needs an entry in both. NONE tells pushEvent
// that the type is not a window event.
Uint8 sdlWindowEvent(EventType type)
{
    switch (type) {
    case EventType::WindowShown: return SDL_WINDOWEVENT_SHOWN;
    case EventType::WindowHidden: return SDL_WINDOWEVENT_HIDDEN;
    case EventType::WindowExposed: return SDL_WINDOWEVENT_EXPOSED;
    case EventType::WindowMoved: return SDL_WINDOWEVENT_MOVED;
    case EventType::WindowResized: return SDL_WINDOWEVENT_SIZE_CHANGED;
    case EventType::WindowMinimized: return SDL_WINDOWEVENT_MINIMIZED;
    case EventType::WindowMaximized: return SDL_WINDOWEVENT_MAXIMIZED;
    case EventType::WindowRestored: return SDL_WINDOWEVENT_RESTORED;
    case EventType::WindowMouseEnter: return SDL_WINDOWEVENT_ENTER;
    case EventType::WindowMouseLeave: return SDL_WINDOWEVENT_LEAVE;
    case EventType::WindowFocusGained: return SDL_WINDOWEVENT_FOCUS_GAINED;
    case EventType::WindowFocusLost: return SDL_WINDOWEVENT_FOCUS_LOST;
    case EventType::WindowCloseRequested: return SDL_WINDOWEVENT_CLOSE;
    default: return SDL_WINDOWEVENT_NONE;
    }
}

// Reads back what pushEvent packed: the event type from code, the position from data1, and from
// data2 whatever that type needs.
void fromPointerEvent(const SDL_UserEvent& user, Event& out)
{
    out.type = static_cast<EventType>(user.code);
    out.windowId = user.windowID;
    unpackFloats(user.data1, out.x, out.y);
    switch (out.type) {
    case EventType::MouseMotion: unpackFloats(user.data2, out.xrel, out.yrel); break;
    case EventType::MouseWheel: unpackFloats(user.data2, out.wheelX, out.wheelY); break;
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp: {
        const uintptr_t word = reinterpret_cast<uintptr_t>(user.data2);
        // The button is in the lowest byte and the click count in the next: a left double click
        // arrives as 1 | 2 << 8 = 0x201.
        out.button = static_cast<uint8_t>(word);
        out.clicks = static_cast<uint8_t>(word >> 8);
        out.down = out.type == EventType::MouseButtonDown;
        break;
    }
    default: out.type = EventType::Other; break;
    }
}

void fromSdl(const SDL_Event& in, Event& out)
{
    // Callers may reuse one record, so it is cleared first and nothing of the previous event shows
    // through in fields this type does not set.
    out = Event{};
    switch (in.type) {
    case SDL_QUIT: out.type = EventType::Quit; return;
    case SDL_WINDOWEVENT:
        out.type = windowEventType(in.window.event);
        out.windowId = in.window.windowID;
        out.data1 = in.window.data1;
        out.data2 = in.window.data2;
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = in.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        out.windowId = in.key.windowID;
        out.key = static_cast<Keycode>(in.key.keysym.sym);
        out.scancode = static_cast<Scancode>(in.key.keysym.scancode);
        out.mods = in.key.keysym.mod;
        out.repeat = in.key.repeat != 0;
        out.down = in.key.state == SDL_PRESSED;
        return;
    case SDL_TEXTINPUT:
        out.type = EventType::TextInput;
        out.windowId = in.text.windowID;
        static_assert(sizeof(in.text.text) == sizeof(out.text));
        // The assertion above makes both buffers the same size, so the copy stays in bounds. The
        // last byte is then forced to NUL, whatever the source held.
        std::memcpy(out.text.data(), in.text.text, out.text.size());
        out.text.back() = '\0';
        return;
    case SDL_MOUSEMOTION:
        out.type = EventType::MouseMotion;
        out.windowId = in.motion.windowID;
        out.x = static_cast<float>(in.motion.x);
        out.y = static_cast<float>(in.motion.y);
        out.xrel = static_cast<float>(in.motion.xrel);
        out.yrel = static_cast<float>(in.motion.yrel);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = in.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp;
        out.windowId = in.button.windowID;
        out.button = in.button.button;
        out.clicks = in.button.clicks;
        out.down = in.button.state == SDL_PRESSED;
        out.x = static_cast<float>(in.button.x);
        out.y = static_cast<float>(in.button.y);
        return;
    case SDL_MOUSEWHEEL:
        out.type = EventType::MouseWheel;
        out.windowId = in.wheel.windowID;
        // The precise amounts keep fractions of a wheel step that SDL's whole-number fields lose.
        out.wheelX = wheelAmount(in.wheel.preciseX, in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED);
        out.wheelY = wheelAmount(in.wheel.preciseY, in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED);
        out.x = static_cast<float>(in.wheel.mouseX);
        out.y = static_cast<float>(in.wheel.mouseY);
        return;
    default: break;
    }
    // The number of this type is known only at run time, so it cannot be a case label in the
    // switch.
    if (in.type == pointerEventType()) {
        fromPointerEvent(in.user, out);
        return;
    }
    out.type = EventType::Other;
}

} // namespace

bool pollEvent(Event& event)
{
    // When the queue is empty, the caller's record is left as it was. An event this code does not
    // translate still returns true, as Other, so a loop that drains the queue does not stop early
    // at it.
    SDL_Event sdl;
    if (!SDL_PollEvent(&sdl)) return false;
    fromSdl(sdl, event);
    return true;
}

bool waitEvent(Event& event, int timeoutMs)
{
    SDL_Event sdl;
    // SDL returns 0 for a timeout and for an error alike, so false does not tell them apart.
    if (!SDL_WaitEventTimeout(&sdl, timeoutMs)) return false;
    fromSdl(sdl, event);
    return true;
}

void pumpEvents() { SDL_PumpEvents(); }

Status pushEvent(const Event& event)
{
    SDL_Event sdl;
    SDL_zero(sdl);
    switch (event.type) {
    case EventType::Quit: sdl.type = SDL_QUIT; break;
    case EventType::KeyDown:
    case EventType::KeyUp:
        sdl.type = event.type == EventType::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        sdl.key.windowID = event.windowId;
        // The state follows the event's type; event.down is not read, so a KeyUp is sent as
        // released even if its down flag is set.
        sdl.key.state = event.type == EventType::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        sdl.key.repeat = event.repeat ? 1 : 0;
        sdl.key.keysym.sym = static_cast<SDL_Keycode>(event.key);
        sdl.key.keysym.scancode = static_cast<SDL_Scancode>(event.scancode);
        sdl.key.keysym.mod = event.mods;
        break;
    case EventType::TextInput:
        sdl.type = SDL_TEXTINPUT;
        sdl.text.windowID = event.windowId;
        std::memcpy(sdl.text.text, event.text.data(), sizeof(sdl.text.text));
        sdl.text.text[sizeof(sdl.text.text) - 1] = '\0';
        break;
    case EventType::MouseMotion:
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
    case EventType::MouseWheel: {
        const Uint32 type = pointerEventType();
        // Without a registered number, fromSdl would have no reliable way to recognise the event
        // when it comes back.
        if (type == static_cast<Uint32>(-1)) return Error::Sdl;
        sdl.type = type;
        sdl.user.code = static_cast<Sint32>(event.type);
        sdl.user.windowID = event.windowId;
        sdl.user.data1 = packFloats(event.x, event.y);
        if (event.type == EventType::MouseMotion)
            sdl.user.data2 = packFloats(event.xrel, event.yrel);
        else if (event.type == EventType::MouseWheel)
            sdl.user.data2 = packFloats(event.wheelX, event.wheelY);
        else
            sdl.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(event.button) |
                                                     (static_cast<uintptr_t>(event.clicks) << 8));
        break;
    }
    default: {
        const Uint8 kind = sdlWindowEvent(event.type);
        // None and Other end up here too, as they have no SDL counterpart to send.
        if (kind == SDL_WINDOWEVENT_NONE) return Error::BadArgs;
        sdl.type = SDL_WINDOWEVENT;
        sdl.window.event = kind;
        sdl.window.windowID = event.windowId;
        sdl.window.data1 = event.data1;
        sdl.window.data2 = event.data2;
        break;
    }
    }
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error; the last two are both reported as Sdl. The event is copied into the queue, so the
    // local one may go out of scope.
    if (SDL_PushEvent(&sdl) != 1) return Error::Sdl;
    return success();
}

} // namespace qm::platform
