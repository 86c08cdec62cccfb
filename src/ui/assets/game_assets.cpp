/*
 * Fills one GameAssets record with what the title menu and credits screen draw. loadGameAssets
 * creates the record and sets its language, then build opens the archives into the store before
 * the loaders read through it; the credits text alone comes from an archive opened just for it.
 * Files are looked up by the names in MenuAssetNames, and an absent sprite, credits font or text
 * entry leaves its part of the record empty instead of failing the load. The destructor releases
 * the parts in a fixed order.
 */
#include "ui/assets/game_assets.h"

#include "loaders/store/classic_paths.h"
#include "ui/assets/interface_assets.h"
#include "loaders/graphics/font_names.h"
#include "loaders/store/safe_path.h"
#include "loaders/textures/textures_load.h"
#include "platform/sdl/clock.h"
#include "platform/text.h"

#include <utility>

namespace qm::ui {
namespace {

constexpr size_t kCanvasBytes = size_t{640} * 480 * 4;
constexpr size_t kCreditsFontPathCapacity = 80;

// Reads a rule row's file: a name that could leave the mounts is one that
// no archive holds.
Result<std::vector<uint8_t>> readNamed(AssetStore& store, std::string_view path)
{
    if (!isSafePath(path)) return Error::NotFound;
    return store.readFile(path);
}

void loadFonts(platform::Renderer& renderer, GameAssets& assets, const MenuAssetNames& names)
{
    const TextureFontNames menu = menuFontNames(names.font, assets.language);
    assets.menuFont = fonts::loadTextureFont(renderer, assets.store, menu.base, menu.second);
    const TextureFontNames glow = glowFontNames(names.glow, assets.language);
    assets.glowFont = fonts::loadTextureFont(renderer, assets.store, glow.base, glow.second);
}

void loadPictures(platform::Renderer& renderer, GameAssets& assets, const MenuAssetNames& names)
{
    const auto load = [&](std::string_view name) -> std::optional<platform::Texture> {
        if (!isSafePath(name)) return std::nullopt;
        return textures::load(renderer, assets.store, name);
    };
    assets.pictures[0] = load(names.menuLogo);
    // Slot 0 is the title picture, so each name moves up by one: light goes to pictures[1] and
    // cursor, the seventh, to pictures[7]. A name refused by isSafePath leaves its slot empty
    // without shifting the others.
    for (size_t i = 0; i < names.pictures.size(); ++i) assets.pictures[i + 1] = load(names.pictures[i]);
}

// Every "<credits font>_<digit>..." entry of common/other.dat but the base
// file lays its glyphs over the font of that digit.
Status overlayCreditsVariants(GameAssets& assets, std::string_view fontName, std::string_view baseFile)
{
    ArchiveSet* const set = assets.store.firstArchiveSet();
    if (set == nullptr) return Error::NotFound;
    QM_TRY_ASSIGN(const Archive* const other, set->get(assets.store.io(), "common/other.dat"));
    if (other == nullptr) return Error::NotFound;
    const std::string prefix = std::string(fontName) + "_";
    for (const ArchiveEntry& entry : other->entries()) {
        const std::string_view name = entry.name;
        if (name.size() <= prefix.size() || !text::startsWithIgnoreCase(name, prefix)) continue;
        // The base is already in all ten fonts; laying it again could cover glyphs that an earlier
        // variant had put there.
        if (text::equalsIgnoreCase(name, baseFile)) continue;
        // Only the one character after the prefix counts: for a font named abc, both abc_1 and
        // abc_12 go to font 1.
        const int digit = name[prefix.size()] - '0';
        if (digit < 0 || digit > 9) continue;
        PathBuffer path;
        const std::optional<std::string_view> enginePath = classicPaths::toEngine(path, "common/other.dat", name);
        if (!enginePath) continue;
        QM_TRY_ASSIGN(std::vector<uint8_t> bytes, assets.store.readFile(*enginePath));
        // The bytes are stored before parsing because the glyphs point into them. When fontFiles
        // grows, its inner vectors are moved and keep their buffers, so fonts parsed earlier stay
        // valid.
        assets.fontFiles.push_back(std::move(bytes));
        const Result<BitmapFont> variant = BitmapFont::parse(assets.fontFiles.back());
        if (!variant) continue;
        // Only glyphs the variant has are replaced, so the rest stay as they were. If two entries
        // share a digit and a glyph, the later one wins.
        for (size_t glyph = 0; glyph < variant->glyphs.size(); ++glyph)
            if (variant->glyphs[glyph].present) assets.creditsFonts[digit].glyphs[glyph] = variant->glyphs[glyph];
    }
    return success();
}

Status loadCreditsFonts(GameAssets& assets, std::string_view fontName)
{
    const std::string path = fonts::glyphPath(fontName, kCreditsFontPathCapacity).value_or(std::string());
    Result<std::vector<uint8_t>> bytes = readNamed(assets.store, path);
    // An absent base font, or below one that does not parse, leaves creditsBase empty and skips
    // the variants; other read errors fail the load.
    if (!bytes && bytes.error() == Error::NotFound) return success();
    QM_TRY(bytes);
    assets.fontFiles.push_back(std::move(bytes).value());
    const Result<BitmapFont> base = BitmapFont::parse(assets.fontFiles.back());
    if (!base) return success();
    assets.creditsBase = *base;
    // Done before the overlay, so that a digit with no variant still has the base font.
    assets.creditsFonts.fill(*base);
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the file name.
    // The temporary string lives until the call returns.
    return overlayCreditsVariants(assets, fontName, path.substr(path.rfind('/') + 1));
}

// The save set may be missing or broken; the credits set only missing.
Status loadSprites(platform::Renderer& renderer, GameAssets& assets, const MenuAssetNames& names)
{
    if (Result<std::vector<uint8_t>> save = readNamed(assets.store, names.save)) {
        if (Result<TextureSet> set = TextureSet::load(renderer, names.save, *save, true)) assets.save = std::move(*set);
    } else if (save.error() != Error::NotFound) {
        return save.error();
    }
    Result<std::vector<uint8_t>> credits = readNamed(assets.store, names.credits);
    if (!credits) return credits.error() == Error::NotFound ? success() : Status(credits.error());
    QM_TRY_ASSIGN(assets.credits, TextureSet::load(renderer, names.credits, *credits, false));
    return success();
}

Status loadCreditsText(Io& io, DirHandle datFolder, GameAssets& assets, std::string_view entryName)
{
    QM_TRY_ASSIGN(const Archive lang, Archive::open(io, datFolder, "common/lang.dat"));
    const ArchiveEntry* found = nullptr;
    for (const ArchiveEntry& entry : lang.entries()) {
        if (entry.name.size() == entryName.size() && text::equalsIgnoreCase(entry.name, entryName)) {
            found = &entry;
            break;
        }
    }
    // A missing entry is not an error: creditsText and creditsLines stay empty.
    if (found == nullptr) return success();
    QM_TRY_ASSIGN(assets.creditsText, lang.readEntry(*found));
    const std::string_view text(reinterpret_cast<const char*>(assets.creditsText.data()), assets.creditsText.size());
    QM_TRY_ASSIGN(assets.creditsLines, classic::splitCreditsLines(text, assets.language));
    return success();
}

Status build(platform::Renderer& renderer, Io& io, DirHandle datFolder, const MenuAssetNames& names,
             GameAssets& assets)
{
    assets.canvas.assign(kCanvasBytes, 0);
    assets.blendModes = platform::kCustomBlendModes;
    constexpr std::string_view archives[] = {"common/sprite.dat", "common/other.dat"};
    QM_TRY(openArchives(assets.store, datFolder, archives));
    loadFonts(renderer, assets, names);
    loadPictures(renderer, assets, names);
    QM_TRY(loadCreditsFonts(assets, names.creditsFont));
    QM_TRY(loadSprites(renderer, assets, names));
    QM_TRY(loadCreditsText(io, datFolder, assets, names.creditsText));
    assets.startTicks = platform::ticksMs();
    return success();
}

std::string fontBase(std::string_view name) { return fonts::baseName(name).value_or(std::string(name)); }

} // namespace

TextureFontNames menuFontNames(std::string_view font, uint8_t language)
{
    std::string base = fontBase(font);
    // The default 3d_menu gives the base 3d_menu_1 and, without a language variant, the second
    // name 3d_menu_1_1. The variant is looked up from the bare name, not from the base.
    std::string second = fonts::languageName(font, language).value_or(base + "_1");
    return {std::move(base), std::move(second)};
}

TextureFontNames glowFontNames(std::string_view glow, uint8_t language)
{
    std::string base = fontBase(glow);
    std::string second = fonts::languageName(glow, language).value_or(base);
    return {std::move(base), std::move(second)};
}

GameAssets::~GameAssets()
{
    // Swapping in an empty value frees the old one at once, buffer included, where clear() would
    // keep a vector's capacity.
    const auto release = [](auto& owned) { static_cast<void>(std::exchange(owned, {})); };
    credits.deinit();
    // From here creditsBase and creditsFonts point at freed bytes, so no later step may read a
    // glyph.
    release(fontFiles);
    release(creditsText);
    release(creditsLines);
    for (TextureFont* font : {&menuFont, &glowFont})
        for (std::optional<platform::Texture>& page : font->pages) page.reset();
    for (std::optional<platform::Texture>& picture : pictures) picture.reset();
    for (std::optional<platform::Texture>& texture : runtime.sceneTextures) texture.reset();
    // The store closes its archives with the members: no texture hangs on it.
    runtime.overlayTexture.reset();
    for (std::vector<uint8_t>& buffer : runtime.buffers) release(buffer);
    for (std::optional<platform::Texture>& texture : runtime.textTextures) texture.reset();
    save.deinit();
    release(canvas);
}

Result<std::unique_ptr<GameAssets>> loadGameAssets(platform::Renderer& renderer, Io& io, DirHandle datFolder,
                                                   const MenuAssetNames& names, uint8_t language)
{
    return catchOutOfMemory([&]() -> Result<std::unique_ptr<GameAssets>> {
        // The record is owned from the start, so if build fails midway its destructor releases
        // whatever was already loaded.
        auto assets = std::make_unique<GameAssets>(io);
        assets->language = language;
        QM_TRY(build(renderer, io, datFolder, names, *assets));
        return assets;
    });
}

} // namespace qm::ui
