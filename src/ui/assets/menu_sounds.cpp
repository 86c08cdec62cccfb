/*
 * Works out from the menu's state which film or track it asks for and starts nothing itself; an
 * empty view means nothing is wanted.
 */
#include "ui/assets/menu_sounds.h"

namespace qm::ui {

bool creditsPageOpen(const MenuState& menu) { return menu.open && menu.page == kCreditsPage; }

std::string_view creditsVideoWanted(const MenuState& menu, const MediaNames& media, bool creditsVideoStarted)
{
    if (!creditsPageOpen(menu) || creditsVideoStarted) return {};
    return media.creditsVideo;
}

std::string_view menuMusicWanted(const MenuState& menu, const MediaNames& media, bool videoPlaying, bool levelInPlay)
{
    if (videoPlaying || !menu.open) return {};
    // Tested before `levelInPlay`, so the credits page has its music even over a running level.
    if (creditsPageOpen(menu)) return media.creditsMusic;
    if (!levelInPlay) return media.menuMusic;
    return {};
}

} // namespace qm::ui
