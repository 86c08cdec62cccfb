// The stretch of the start-up that readies play mode once the interface
// records exist: where saves live, the player's options, the save slots,
// the main menu and the start-up videos.
#pragma once

#include "app/startup/options_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {
struct TextureFontLayout;
}

namespace qm::core {
class TextMap;
}

namespace qm::ui {
struct MenuState;
struct GameAssets;
}

namespace qm::platform {
class Texture;
}

namespace qm::saves {
class SlotThumbnails;
}

namespace qm::app {

struct App;

// Where the options menu reads and writes the option values; the values stay
// in the App and its mixer.
struct OptionLinks {
    std::array<float*, 3> volumes{}; // sound effects, music, voice
    bool* shadows = nullptr;
    float* gamma = nullptr;
};

// The play-mode interface records as the start-up sees them.
class PlayAssets {
public:
    virtual ~PlayAssets() = default;
    virtual void linkOptions(const OptionLinks& links) = 0;
    // Fills the save-slot list from the folder; none leaves it empty.
    virtual void scanSaveSlots(const std::optional<std::string>& savesFolder) = 0;
    virtual ui::MenuState& menu() = 0;
    // What the menu's pages measure with and read; none without them.
    virtual const TextureFontLayout* menuFont() const { return nullptr; }
    virtual const core::TextMap* menuTexts() const { return nullptr; }
    // Where the slot list's thumbnails go; none: nowhere.
    virtual saves::SlotThumbnails* slotThumbnails() { return nullptr; }
    // What the menu and credits screens draw with, and a slot's thumbnail; none without them.
    virtual ui::GameAssets* screenAssets() { return nullptr; }
    virtual const platform::Texture* slotThumbnail(uint32_t) const { return nullptr; }
};

// The classic game's start-up films, played while no project rules name others.
inline constexpr std::string_view kClassicStartupVideos =
    "logo1.avi cairnway.avi fernlock.avi logo.avi presents.avi intro.avi";

struct PlayStartRequest {
    PlayAssets* assets = nullptr; // none in viewer mode or when loading them failed
    bool capture = false;         // --shot: no films
    std::string_view startupVideos = kClassicStartupVideos;
};

// Does nothing without assets; with them it sets the App's saves folder,
// links and applies the options (read through `io`), fills the slots and opens the main menu.
void startPlay(App& app, Io& io, const PlayStartRequest& request);

} // namespace qm::app
