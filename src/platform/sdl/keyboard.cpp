/*
 * Answers questions about the keyboard from SDL's own state, and about Shift from the X server
 * too. This layer's codes are cast straight to and from SDL's, which holds only while the numbers
 * agree; the static_asserts stop the build if a sampled one differs. The held-key readers share
 * one stateless object that forwards to the plain functions. The Shift question tries SDL first
 * and then opens a short connection to the X server, so it can be answered before video is up.
 */
#include "platform/sdl/keyboard.h"

#include "platform/sdl/window.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <string>

namespace qm::platform {

static_assert(key::kF2 == SDLK_F2 && key::kKeypadEnter == SDLK_KP_ENTER && key::kUp == SDLK_UP &&
              key::kPageDown == SDLK_PAGEDOWN && key::kBackquote == SDLK_BACKQUOTE && key::kReturn == SDLK_RETURN);
static_assert(scancode::kLeft == SDL_SCANCODE_LEFT && scancode::kHome == SDL_SCANCODE_HOME &&
              scancode::kRightShift == SDL_SCANCODE_RSHIFT && scancode::kF11 == SDL_SCANCODE_F11);
static_assert(keymod::kLeftShift == KMOD_LSHIFT && keymod::kRightCtrl == KMOD_RCTRL && keymod::kRightGui == KMOD_RGUI &&
              keymod::kLeftAlt == KMOD_LALT);

Keycode keyFromName(std::string_view name)
{
    if (name.empty()) return key::kUnknown;
    // A string_view need not end in a null character, and SDL reads up to one.
    const std::string copy(name);
    return static_cast<Keycode>(SDL_GetKeyFromName(copy.c_str()));
}

Keymod modState() { return static_cast<Keymod>(SDL_GetModState()); }

bool scancodeHeld(Scancode code)
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Scan codes are unsigned, so only the upper bound needs a check before indexing.
    return state && code < count && state[code] != 0;
}

namespace {

class SdlKeys final : public HeldKeys {
public:
    bool held(Scancode code) const override { return scancodeHeld(code); }
    Keymod modifiers() const override { return modState(); }
};

} // namespace

const HeldKeys& sdlKeys()
{
    static const SdlKeys keys;
    return keys;
}

// SDL2 keeps one text input state for all windows.
void startTextInput(Window&) { SDL_StartTextInput(); }
void stopTextInput(Window&) { SDL_StopTextInput(); }
bool textInputActive(const Window&) { return SDL_IsTextInputActive() == SDL_TRUE; }

namespace {

// Asks the X server for its key map. Xlib is loaded only for this question,
// so that the program runs where there is no X library at all.
bool shiftHeldOnX11()
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!xlib) return false;
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    using QueryKeymap = int (*)(Display*, char[32]);
    using KeysymToKeycode = KeyCode (*)(Display*, KeySym);
    const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    const auto queryKeymap = reinterpret_cast<QueryKeymap>(dlsym(xlib, "XQueryKeymap"));
    const auto keysymToKeycode = reinterpret_cast<KeysymToKeycode>(dlsym(xlib, "XKeysymToKeycode"));
    bool held = false;
    // The functions are found by name at run time, so each pointer must be checked before the
    // first call.
    if (openDisplay && closeDisplay && queryKeymap && keysymToKeycode) {
        if (Display* display = openDisplay(nullptr)) {
            char keys[32] = {};
            queryKeymap(display, keys);
            for (const KeySym shift : {KeySym(XK_Shift_L), KeySym(XK_Shift_R)}) {
                const KeyCode code = keysymToKeycode(display, shift);
                // The map has one bit per keycode, eight to a byte: keycode 50 is bit 2 of byte 6.
                // Keycode 0 means that no key carries this symbol.
                if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) held = true;
            }
            closeDisplay(display);
        }
    }
    dlclose(xlib);
    return held;
}

} // namespace

bool shiftHeld()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // SDL's modifier state changes only as events are pumped, so a press still waiting must be
        // taken in first.
        SDL_PumpEvents();
        if (SDL_GetModState() & KMOD_SHIFT) return true;
    }
    // Also reached when SDL runs but reports no Shift, so the X server has the last word.
    return shiftHeldOnX11();
}

} // namespace qm::platform
