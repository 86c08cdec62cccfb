// Reading the classic bitmap fonts through an asset store: a font's base file
// with its edition's language variant merged over it, and the two interface
// fonts, read once per run from the classic archives.
#pragma once

#include "loaders/store/asset_store.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_names.h"
#include "loaders/store/io.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qm::fonts {

// "fonts/" + name + "_1.fnt", with "fonts/" + the language name + ".fnt"
// merged over it when the language index has one and that file is there and
// sound. None when the base file is missing or unreadable.
std::optional<std::vector<uint8_t>> loadFnt(AssetStore& store, std::string_view name, uint32_t languageIndex);

// A parsed font together with the file bytes its glyphs point into. Moving
// it keeps the glyphs valid; it cannot be copied.
struct LoadedFont {
    std::vector<uint8_t> bytes;
    BitmapFont font;

    LoadedFont(std::vector<uint8_t> fileBytes, const BitmapFont& parsed) : bytes(std::move(fileBytes)), font(parsed) {}
    LoadedFont(LoadedFont&&) noexcept = default;
    LoadedFont& operator=(LoadedFont&&) noexcept = default;
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;
};

// loadFnt and a parse: none when either fails.
std::optional<LoadedFont> loadFont(AssetStore& store, std::string_view name, uint32_t languageIndex);

struct UiFonts {
    std::optional<LoadedFont> small;
    std::optional<LoadedFont> system;
};

// The two interface fonts from the classic archives under the data folder; a
// font that is missing or broken stays absent.
UiFonts readUiFonts(Io& io, DirHandle datFolder, const UiFontNames& names, uint32_t languageIndex);

// readUiFonts on the first call of the run; every later call answers the
// fonts of the first, whatever it is given.
const UiFonts& loadUi(Io& io, DirHandle datFolder, const UiFontNames& names, uint32_t languageIndex);

} // namespace qm::fonts
