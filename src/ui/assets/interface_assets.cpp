/*
 * Reads the interface's sprite sets, fonts and glyph metrics from the archives under the data
 * folder into records that own them. The HUD and sprite store loaders demand their first set and
 * let the other sets fall back to empty ones, while the safe's loader demands everything it reads.
 * These records are held by a unique_ptr while they are filled, so an early error return runs the
 * destructor and frees what was made so far. The order of the `optional` lists fixes each set's
 * place, which the HUD's teardown and the header's constants rely on.
 */
#include "ui/assets/interface_assets.h"

#include "loaders/store/archive.h"
#include "loaders/graphics/font_names.h"
#include "loaders/store/safe_path.h"
#include "loaders/textures/texture_from_rgba.h"
#include "loaders/textures/textures_load.h"
#include "ui/assets/panel_picture.h"

#include <span>
#include <utility>

namespace qm::ui {
namespace {

// Four bytes a pixel: 1,228,800 bytes for a full screen and 174,080 for the strip.
constexpr size_t kScreenBytes = size_t{640} * 480 * 4;
constexpr size_t kStripBytes = size_t{640} * 68 * 4;
constexpr size_t kMetricsPathCapacity = 80;
constexpr size_t kPagePathCapacity = 64;
constexpr size_t kPageTextureCapacity = 96;

// openArchives fails on the first archive it cannot open, so the HUD lists just the one it needs
// and still loads when common/other.dat is missing.
constexpr std::string_view kSpriteArchive[] = {"common/sprite.dat"};
constexpr std::string_view kBothArchives[] = {"common/sprite.dat", "common/other.dat"};

// A rule row's sprite set; a name that could leave the mounts is not found.
Result<TextureSet> loadSet(const InterfaceSource& source, AssetStore& store, std::string_view name, bool keepPixels)
{
    if (!isSafePath(name)) return Error::NotFound;
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, store.readFile(name));
    return TextureSet::load(source.renderer, name, bytes, keepPixels);
}

// An error becomes an empty set, so the caller's slot is still filled and the places after it do
// not shift.
TextureSet loadOptionalSet(const InterfaceSource& source, AssetStore& store, std::string_view name)
{
    Result<TextureSet> set = loadSet(source, store, name, true);
    return set ? std::move(set).value() : TextureSet{};
}

fonts::UiFontNames uiFontNames(const rows::UiAssetsRow& names) { return {names.smallFont, names.systemFont}; }

std::optional<BitmapFont> fontOf(const std::optional<fonts::LoadedFont>& loaded)
{
    return loaded ? std::optional<BitmapFont>(loaded->font) : std::nullopt;
}

// The message font's page: its glyphs lie over the earlier page's.
void loadMessagePage(const InterfaceSource& source, UiTextures& ui, const std::string& name, uint8_t page)
{
    // A name refused here changes nothing: the glyphs and the texture of this page stay as they
    // were.
    if (!metricsPath(name, kPagePathCapacity)) return;
    const GlyphMetrics metrics = readMetricsOrZero(ui.store, name);
    // Page 1 is loaded after page 0 and takes over just the glyphs it has. If page 0 holds A and B
    // and page 1 holds B, A keeps page 0 and B moves to page 1.
    for (size_t glyph = 0; glyph < metrics.size(); ++glyph) {
        if (!metrics[glyph].present) continue;
        ui.msgMetrics[glyph] = metrics[glyph];
        ui.msgPageOf[glyph] = page;
    }
    const std::string texture = name + ".3df";
    // The "textures/" prefix is not part of `texture`, but its 9 bytes count towards the 96. The
    // metrics are merged by now, so msgPageOf can name a page whose texture is empty.
    if (texture.size() + std::string_view("textures/").size() > kPageTextureCapacity || !isSafePath(texture)) return;
    ui.msgPages[page] = textures::load(source.renderer, ui.store, texture);
    // The page is meant for additive drawing; one that cannot be switched to it is dropped rather
    // than kept with another blend mode.
    if (ui.msgPages[page] && !ui.msgPages[page]->setBlendMode(platform::BlendMode::Add).ok()) ui.msgPages[page].reset();
}

Result<ExamineTexts> readExamineEntry(const Archive& lang, std::string_view entry, std::string_view marker)
{
    const ArchiveEntry* const found = lang.find(entry);
    if (found == nullptr) return Error::NotFound;
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, lang.readEntry(*found));
    return classic::readExamineTexts(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                     marker);
}

// items.inf is required and activeareas.inf is not. Errors other than OutOfMemory are folded into
// NotFound, so the caller can tell just these two apart.
Status readExamine(const InterfaceSource& source, ExamineMaps& examine)
{
    Result<Archive> lang = Archive::open(source.io, source.datFolder, "common/lang.dat");
    if (!lang) return Error::NotFound;
    Result<ExamineTexts> items = readExamineEntry(*lang, "items.inf", classic::kItemExamineMarker);
    if (!items) return items.error() == Error::OutOfMemory ? Error::OutOfMemory : Error::NotFound;
    examine.items = std::move(items).value();
    // Three outcomes: without the entry `areas` keeps its earlier value, an entry that cannot be
    // read or parsed gives an empty map, and a good one replaces the map.
    if (lang->find("activeareas.inf") != nullptr) {
        Result<ExamineTexts> areas = readExamineEntry(*lang, "activeareas.inf", classic::kAreaExamineMarker);
        if (!areas && areas.error() == Error::OutOfMemory) return Error::OutOfMemory;
        examine.areas = areas ? std::move(areas).value() : ExamineTexts{};
    }
    return success();
}

// A project's item descriptions come from its catalogue; the classic game
// reads its examine texts from its archives.
Status readRecordTexts(const InterfaceSource& source, InterfaceTexts& texts, SpriteStore& sprites)
{
    // For a project this pointer leads into `texts.projectMap`, so `texts` must outlive the sprite
    // store. It is null only for a classic game without its map.
    QM_TRY_ASSIGN(sprites.texts, recordTexts(source, texts));
    if (source.projectTexts != nullptr)
        return source.projectTexts->itemDescriptions.empty() ? Status(Error::NotFound) : success();
    if (sprites.texts == nullptr) return Error::NotFound;
    return readExamine(source, texts.examine);
}

Status buildSpriteStore(const InterfaceSource& source, InterfaceTexts& texts, SpriteStore& sprites)
{
    QM_TRY(openArchives(sprites.store, source.datFolder, kBothArchives));
    const fonts::UiFonts& fonts =
        fonts::loadUi(source.io, source.datFolder, uiFontNames(source.names), source.language);
    // The texts come before the font check on purpose: they land in the caller's `texts`, which
    // keeps them when a missing font or inventory sprite ends the build.
    QM_TRY(readRecordTexts(source, texts, sprites));
    if (!fonts.small || !fonts.system) return Error::NotFound;
    sprites.smallFont = fonts.small->font;
    sprites.systemFont = fonts.system->font;
    sprites.canvas.assign(kScreenBytes, 0);
    const rows::UiAssetsRow& n = source.names;
    QM_TRY_ASSIGN(sprites.sets[0], loadSet(source, sprites.store, n.inventory, true));
    // Entry i goes to place i + 1, since the inventory holds place 0: itemList lands in 1 and
    // atlas, the fifth, in 5, the last of the six.
    const std::string_view optional[] = {n.itemList, n.giveMan, n.examine, n.examineBox, n.atlas};
    for (size_t i = 0; i < std::size(optional); ++i)
        sprites.sets[i + 1] = loadOptionalSet(source, sprites.store, optional[i]);
    sprites.hpMetrics = readMetricsOrZero(sprites.store, n.hpFont);
    sprites.canvas2.assign(kScreenBytes, 0);
    return success();
}

// The store is local and closes with this function; the pair keeps just the two sets and the
// metrics. The atlas is loaded without keeping its pixels, unlike the safe's set.
Status buildSafeAssets(const InterfaceSource& source, TextureSetPair& pair)
{
    AssetStore store(source.io);
    QM_TRY(openArchives(store, source.datFolder, kBothArchives));
    QM_TRY_ASSIGN(pair.safe, loadSet(source, store, source.names.safe, true));
    QM_TRY_ASSIGN(pair.atlas, loadSet(source, store, source.names.atlas, false));
    // Done step by step instead of through readMetricsOrZero, because a missing or broken safe
    // font has to fail the load here rather than pass as a zero table.
    const std::optional<std::string> path = metricsPath(source.names.safeFont, kMetricsPathCapacity);
    if (!path) return Error::NotFound;
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, store.readFile(*path));
    QM_TRY_ASSIGN(pair.safeMetrics, fonts::parseMetrics(bytes));
    return success();
}

} // namespace

// On a failure the mount and the archives opened before it stay in the store, so a caller should
// give up the store rather than try again on it.
Status openArchives(AssetStore& store, DirHandle datFolder, std::span<const std::string_view> archives)
{
    store.addMount(Mount::archives(datFolder));
    for (const std::string_view archive : archives) {
        QM_TRY_ASSIGN(const Archive* const opened, store.openArchive(archive));
        if (opened == nullptr) return Error::NotFound;
    }
    return success();
}

std::optional<DialogFont> loadDialogFont(Io& io, DirHandle datFolder, std::string_view name, uint32_t language)
{
    if (!isSafePath(name)) return std::nullopt;
    AssetStore store(io);
    store.addMount(Mount::archives(datFolder));
    std::optional<fonts::LoadedFont> loaded = fonts::loadFont(store, name, language);
    if (!loaded) return std::nullopt;
    // `loaded` is moved from here, so the loop below must read the glyphs through `dialog.font`.
    DialogFont dialog{std::move(*loaded), {}};
    for (size_t glyph = 0; glyph < dialog.widths.size(); ++glyph)
        if (dialog.font.font.glyphs[glyph].present) dialog.widths[glyph] = dialog.font.font.glyphs[glyph].width;
    return dialog;
}

std::optional<std::string> metricsPath(std::string_view name, size_t capacity)
{
    std::optional<std::string> path = fonts::variantPath(name, capacity);
    if (path && !isSafePath(*path)) return std::nullopt;
    return path;
}

// The three failures look alike to the caller. With a zero table no glyph is present, so
// loadMessagePage, for one, merges nothing from it.
GlyphMetrics readMetricsOrZero(AssetStore& store, std::string_view name)
{
    const std::optional<std::string> path = metricsPath(name, kMetricsPathCapacity);
    if (!path) return {};
    const Result<std::vector<uint8_t>> bytes = store.readFile(*path);
    if (!bytes) return {};
    Result<GlyphMetrics> metrics = fonts::parseMetrics(*bytes);
    return metrics ? *metrics : GlyphMetrics{};
}

UiTextures::~UiTextures()
{
    enum : size_t { Panel, Cursor, FighterInfo, Border, Spinner, Atlas, Skills, Intro, HeroStats, DialogBox, Report,
                    ItemList, Scrollbar };
    for (const size_t set : {Panel, Atlas, Skills, Intro, DialogBox, Report, ItemList}) sets[set].deinit();
    for (std::optional<platform::Texture>& page : msgPages) page.reset();
    sets[Scrollbar].deinit();
    runtime.firstTexture.reset();
    // Exchanging with an empty vector gives the memory back at this point in the order; clear()
    // would keep the capacity until the member itself is destroyed.
    static_cast<void>(std::exchange(screen, {}));
    runtime.secondTexture.reset();
    panelTexture.reset();
    for (CachedTextureSlot& slot : runtime.labels.slots)
        if (slot.present) slot = CachedTextureSlot{};
    static_cast<void>(std::exchange(strip, {}));
    sets[HeroStats].deinit();
    releaseSetCache(runtime.setCache);
    for (const size_t set : {Cursor, FighterInfo, Border, Spinner}) sets[set].deinit();
}

// `texts` is only borrowed and is left alone. The sets go before the runtime's textures and set
// cache, and the canvases are freed between and after them.
SpriteStore::~SpriteStore()
{
    for (TextureSet& set : sets) set.deinit();
    runtime.firstTexture.reset();
    static_cast<void>(std::exchange(canvas2, {}));
    releaseSetCache(runtime.setCache);
    runtime.secondTexture.reset();
    static_cast<void>(std::exchange(canvas, {}));
}

TextureSetPair::~TextureSetPair()
{
    atlas.deinit();
    safe.deinit();
}

std::unique_ptr<UiTextures> loadUiTextures(const InterfaceSource& source)
{
    // The caller learns only that there is no HUD: whatever error comes out of this block,
    // OutOfMemory included, ends as nullptr.
    Result<std::unique_ptr<UiTextures>> built = catchOutOfMemory([&]() -> Result<std::unique_ptr<UiTextures>> {
        auto ui = std::make_unique<UiTextures>(source.io);
        QM_TRY(openArchives(ui->store, source.datFolder, kSpriteArchive));
        const rows::UiAssetsRow& n = source.names;
        QM_TRY_ASSIGN(ui->sets[0], loadSet(source, ui->store, n.panel, true));
        // The built-in plate is optional: if drawing it or making its texture fails, panelTexture
        // stays empty and loading goes on.
        if (const Result<RgbaImage> plate = panelPicture()) {
            if (Result<platform::Texture> texture = texture::fromRgbaLinear(source.renderer, *plate))
                ui->panelTexture = std::move(texture).value();
        }
        // The panel holds place 0, so entry i goes to place i + 1: cursor lands in kCursorSet (1)
        // and scrollbar, the twelfth, in kScrollbarSet (12). A new name in the middle would shift
        // those after it.
        const std::string_view optional[] = {n.cursor, n.fighterInfo, n.border,    n.spinner, n.atlas,    n.skills,
                                             n.intro,  n.heroStats,   n.dialogBox, n.report,  n.itemList, n.scrollbar};
        for (size_t i = 0; i < std::size(optional); ++i)
            ui->sets[i + 1] = loadOptionalSet(source, ui->store, optional[i]);
        ui->hpMetrics = readMetricsOrZero(ui->store, n.hpFont);
        const fonts::UiFonts& fonts = fonts::loadUi(source.io, source.datFolder, uiFontNames(n), source.language);
        ui->smallFont = fontOf(fonts.small);
        ui->systemFont = fontOf(fonts.system);
        ui->strip.assign(kStripBytes, 0);
        // The base page must come first, because the language's page overwrites the glyphs the two
        // share. Without a variant name page 1 stays empty.
        if (const std::optional<std::string> base = fonts::baseName(n.msgFont))
            loadMessagePage(source, *ui, *base, 0);
        if (const std::optional<std::string> variant = fonts::languageName(n.msgFont, source.language))
            loadMessagePage(source, *ui, *variant, 1);
        ui->screen.assign(kScreenBytes, 0);
        return ui;
    });
    if (!built) return nullptr;
    return std::move(built).value();
}

// The project's result is the address of `texts.projectMap`, so moving or dropping `texts` leaves
// it dangling. A later call, such as the one inside loadSpriteStore, assigns the same map again.
Result<const core::TextMap*> recordTexts(const InterfaceSource& source, InterfaceTexts& texts)
{
    if (source.projectTexts == nullptr) return source.classicMap;
    const Status copied = catchOutOfMemory([&]() -> Status {
        texts.projectMap = source.projectTexts->byId;
        return success();
    });
    if (!copied.ok()) {
        // Clears whatever a copy cut short may have left, so no caller reads part of the texts.
        texts.projectMap = core::TextMap{};
        return copied.error();
    }
    return &texts.projectMap;
}

Result<std::unique_ptr<SpriteStore>> loadSpriteStore(const InterfaceSource& source, InterfaceTexts& texts)
{
    return catchOutOfMemory([&]() -> Result<std::unique_ptr<SpriteStore>> {
        auto sprites = std::make_unique<SpriteStore>(source.io);
        QM_TRY(buildSpriteStore(source, texts, *sprites));
        return sprites;
    });
}

Result<std::unique_ptr<TextureSetPair>> loadSafeAssets(const InterfaceSource& source)
{
    return catchOutOfMemory([&]() -> Result<std::unique_ptr<TextureSetPair>> {
        auto pair = std::make_unique<TextureSetPair>();
        QM_TRY(buildSafeAssets(source, *pair));
        return pair;
    });
}

} // namespace qm::ui
