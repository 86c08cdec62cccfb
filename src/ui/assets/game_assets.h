// The title menu's and credits screen's assets: the two texture fonts and the
// pictures of the 3D menu, the title picture, the save and credits sprites,
// the credits fonts and text, and the main menu's state. Loaded once, for
// interactive play only.
#pragma once

#include "core/catalogue/text_map.h"
#include "loaders/store/asset_store.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/texts/credits_lines.h"
#include "loaders/store/io.h"
#include "loaders/textures/texture_font.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "ui/state/interface_records.h"
#include "ui/state/menu_runtime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::ui {

// The file names the group reads: the MainMenu row's, three of the UiAssets
// row's and two of the Campaign row's.
struct MenuAssetNames {
    std::string_view font = "3d_menu";
    std::string_view glow = "3d_menug";
    // light, circle, flare, lens, lens2, arrow, cursor
    std::array<std::string_view, 7> pictures{};
    std::string_view save;
    std::string_view credits;
    std::string_view creditsFont;
    std::string_view menuLogo;
    std::string_view creditsText; // the entry of common/lang.dat
};

inline constexpr size_t kMenuPictureCount = 8; // the title picture, then the MainMenu row's seven

// Textures and sets must go before their renderer: drop the record first.
// The teardown frees the credits, the fonts' files and texts, the menu's
// textures and pictures, the runtime's, then the save set and the canvas.
struct GameAssets {
    explicit GameAssets(Io& io) : store(io) {}
    GameAssets(const GameAssets&) = delete;
    GameAssets& operator=(const GameAssets&) = delete;
    ~GameAssets();

    AssetStore store;
    TextureFont menuFont;
    TextureFont glowFont;
    std::array<std::optional<platform::Texture>, kMenuPictureCount> pictures; // logo first
    TextureSet credits;
    TextureSet save;
    std::vector<std::vector<uint8_t>> fontFiles; // the credits fonts' glyphs point into them
    std::optional<BitmapFont> creditsBase;
    std::array<BitmapFont, 10> creditsFonts{};
    std::vector<uint8_t> creditsText;
    std::vector<classic::CreditsLine> creditsLines;
    std::vector<uint8_t> canvas; // 640 × 480 RGBA
    std::array<platform::BlendMode, 4> blendModes{};
    uint8_t language = 0;
    uint64_t startTicks = 0;
    // Set once the record is in place: the dialog font when it loaded, the
    // texts things are named by (a project's, the classic game's, or none)
    // and the project's title (empty in the classic game).
    const BitmapFont* dialogFont = nullptr;
    const core::TextMap* texts = nullptr;
    std::string_view projectTitle;
    MenuRuntime runtime;
    MenuState menu;
};

// The two names of a texture font: its base file and its second page's.
struct TextureFontNames {
    std::string base;
    std::string second;
};
// The menu font: name + "_1", then the language's variant or name + "_1_1".
// The glow font: name + "_1", then the language's variant or the base again.
// A name too long for "_1" is kept bare.
TextureFontNames menuFontNames(std::string_view font, uint8_t language);
TextureFontNames glowFontNames(std::string_view glow, uint8_t language);

// Builds the record from the classic archives under `datFolder`. A name that
// is no safe relative path is one no archive holds. Errors: the archives'
// (FileNotFound when one is missing), OutOfMemory, a credits font or entry
// that cannot be read, a broken credits sprite.
Result<std::unique_ptr<GameAssets>> loadGameAssets(platform::Renderer& renderer, Io& io, DirHandle datFolder,
                                                   const MenuAssetNames& names, uint8_t language);

} // namespace qm::ui
