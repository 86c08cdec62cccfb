// What the main menu asks of films and music, page by page.
#include "ui/assets/menu_sounds.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qm::ui {
namespace {

// Checks which film and which music the menu asks for, given whether it is open, its page and what
// is already running. An empty name means that nothing is wanted. This page must differ from
// kCreditsPage, or rows of the tables would contradict each other.
constexpr uint8_t kOtherPage = 1;

MediaNames media() { return MediaNames{"credits.avi", "credits", "theme", "screenoff4"}; }

TEST(MenuSounds, CreditsFilmOnceThePageOpens)
{
    struct Case {
        bool open;
        uint8_t page;
        bool started;
        std::string_view film;
    };
    // The film is asked for only until it has started; the second row differs from the first in
    // that flag alone.
    const Case cases[] = {
        {true, kCreditsPage, false, "credits.avi"},
        {true, kCreditsPage, true, ""},
        {true, kOtherPage, false, ""},
        {false, kCreditsPage, false, ""},
    };
    for (const Case& c : cases) {
        const MenuState menu{.open = c.open, .page = c.page};
        EXPECT_EQ(creditsVideoWanted(menu, media(), c.started), c.film) << int(c.page) << c.open << c.started;
    }
}

TEST(MenuSounds, MusicFollowsThePageFilmAndLevel)
{
    struct Case {
        bool open;
        uint8_t page;
        bool videoPlaying;
        bool levelInPlay;
        std::string_view music;
    };
    // The credits music plays even over a level, while the theme gives way to one. A playing film
    // silences the credits music.
    const Case cases[] = {
        {true, kCreditsPage, false, false, "credits"},
        {true, kCreditsPage, false, true, "credits"},
        {true, kOtherPage, false, false, "theme"},
        {true, kOtherPage, false, true, ""},
        {true, kCreditsPage, true, false, ""},
        {false, kOtherPage, false, false, ""},
    };
    for (const Case& c : cases) {
        const MenuState menu{.open = c.open, .page = c.page};
        EXPECT_EQ(menuMusicWanted(menu, media(), c.videoPlaying, c.levelInPlay), c.music)
            << int(c.page) << c.open << c.videoPlaying << c.levelInPlay;
    }
}

} // namespace
} // namespace qm::ui
