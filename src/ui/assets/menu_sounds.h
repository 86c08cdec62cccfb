// What the main menu asks of the films and the music: the credits film when
// its page opens, and the music of the page shown.
#pragma once

#include "ui/state/interface_records.h"

#include <string_view>

namespace qm::ui {

// The credits film to start: the page is open, the rules name a film and it
// has not started since the page opened; empty otherwise.
std::string_view creditsVideoWanted(const MenuState& menu, const MediaNames& media, bool creditsVideoStarted);

// The music the menu wants while no film plays: the credits music on the
// credits page, the menu music on the others while no level is in play,
// nothing while the menu is closed.
std::string_view menuMusicWanted(const MenuState& menu, const MediaNames& media, bool videoPlaying, bool levelInPlay);

bool creditsPageOpen(const MenuState& menu);

} // namespace qm::ui
