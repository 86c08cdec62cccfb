/*
 * Loads bitmap fonts in layers: the file bytes with a language variant merged in, then a parsed
 * font that owns those bytes, then the pair of interface fonts. Failures come out as an absent
 * font, without an error code.
 */
#include "loaders/textures/font_files.h"

namespace qm::fonts {

std::optional<std::vector<uint8_t>> loadFnt(AssetStore& store, std::string_view name, uint32_t languageIndex)
{
    const std::optional<std::string> basePath = glyphPath(name);
    if (!basePath) return std::nullopt;
    auto base = store.readFile(*basePath);
    if (!base) return std::nullopt;

    // From here on each failure falls back to the base bytes, so a missing or broken variant costs
    // only its own glyphs.
    const std::optional<std::string> language = languageName(name, languageIndex);
    if (!language) return std::move(base).value();
    const std::optional<std::string> variant = variantPath(*language);
    if (!variant) return std::move(base).value();
    const auto variantBytes = store.readFile(*variant);
    if (!variantBytes) return std::move(base).value();
    auto merged = mergeVariant(*base, *variantBytes);
    if (!merged) return std::move(base).value();
    return std::move(merged).value();
}

std::optional<LoadedFont> loadFont(AssetStore& store, std::string_view name, uint32_t languageIndex)
{
    std::optional<std::vector<uint8_t>> bytes = loadFnt(store, name, languageIndex);
    if (!bytes) return std::nullopt;
    const Result<BitmapFont> font = BitmapFont::parse(*bytes);
    if (!font) return std::nullopt;
    // The vector's heap block moves with it, so the glyph views stay valid.
    return LoadedFont(std::move(*bytes), *font);
}

UiFonts readUiFonts(Io& io, DirHandle datFolder, const UiFontNames& names, uint32_t languageIndex)
{
    // The store can go when this returns, because each loaded font owns its bytes.
    AssetStore store(io);
    store.addMount(Mount::archives(datFolder));
    UiFonts fonts;
    fonts.small = loadFont(store, names.small, languageIndex);
    fonts.system = loadFont(store, names.system, languageIndex);
    return fonts;
}

// The static is set up once even when threads race for it, and a font absent after that first read
// stays absent.
const UiFonts& loadUi(Io& io, DirHandle datFolder, const UiFontNames& names, uint32_t languageIndex)
{
    // The interface fonts are read once and live for the run.
    static const UiFonts fonts = readUiFonts(io, datFolder, names, languageIndex);
    return fonts;
}

} // namespace qm::fonts
