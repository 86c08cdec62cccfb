/*
 * Shows message boxes through one process-wide function pointer, which starts as SDL's own box.
 * The pointer is atomic, so it can be swapped while another thread reads it. It is never null,
 * since setting null stores SDL's function instead, and callers need no check.
 */
#include "platform/sdl/message_box.h"

#include <SDL.h>

#include <atomic>
#include <string>

namespace qm::platform {

namespace {

bool showSdlMessageBox(MessageBoxKind kind, std::string_view title, std::string_view text)
{
    const Uint32 flags = kind == MessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                         : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                           : SDL_MESSAGEBOX_INFORMATION;
    // SDL needs null-terminated text, which a string_view does not promise.
    const std::string titleCopy(title);
    const std::string textCopy(text);
    return SDL_ShowSimpleMessageBox(flags, titleCopy.c_str(), textCopy.c_str(), nullptr) == 0;
}

std::atomic<MessageBoxHook> currentHook{&showSdlMessageBox};

} // namespace

bool showSimpleMessageBox(MessageBoxKind kind, std::string_view title, std::string_view text)
{
    return currentHook.load()(kind, title, text);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    return currentHook.exchange(hook ? hook : &showSdlMessageBox);
}

} // namespace qm::platform
