/*
 * Copies the language of SDL's first preferred locale into a string and frees SDL's list.
 */
#include "platform/sdl/locale.h"

#include <SDL.h>

namespace qm::platform {

std::string preferredLanguage()
{
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    // The list ends with a null language, so an empty list gives an empty string.
    std::string language = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    return language;
}

} // namespace qm::platform
