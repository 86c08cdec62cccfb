/*
 * Reads and switches SDL's cursor state; SDL_QUERY asks for it without changing it.
 */
#include "platform/sdl/mouse.h"

#include <SDL.h>

namespace qm::platform {

bool cursorVisible() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
void hideCursor() { SDL_ShowCursor(SDL_DISABLE); }
void showCursor() { SDL_ShowCursor(SDL_ENABLE); }

} // namespace qm::platform
