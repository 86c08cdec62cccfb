/*
 * Forwards to SDL, which counts the starts of each subsystem, so every successful init needs its
 * own quit; quitAll ignores the counts.
 */
#include "platform/sdl/subsystems.h"

#include <SDL.h>

namespace qm::platform {

Status initVideo()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error::SdlInit;
    return success();
}

Status initAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Error::SdlInit;
    return success();
}

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
void quitAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
bool videoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
std::string videoDriver()
{
    // SDL answers null while video is not running, and a std::string must not be built from null.
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
}

bool audioRunning() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }
void quitAll() { SDL_Quit(); }

std::string lastError() { return SDL_GetError(); }

} // namespace qm::platform
