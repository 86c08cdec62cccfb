// The interface's pictures and fonts read at start-up: the dialog font with
// its advance widths, the HUD's sprites and fonts, the inventory's sprite
// store with the classic examine texts, and the safe keypad's sprites.
#pragma once

#include "core/catalogue/catalogue.h"
#include "core/catalogue/text_map.h"
#include "loaders/store/asset_store.h"
#include "loaders/texts/examine_texts.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/store/io.h"
#include "loaders/textures/font_files.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "rules/rows/row_types.h"
#include "ui/state/interface_records.h"
#include "ui/state/interface_runtime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qm::ui {

// The dialog box's font and the width of each byte's glyph (0 without one),
// by which the scene commands measure their text.
struct DialogFont {
    fonts::LoadedFont font;
    GlyphWidths widths{};
};

// Puts one classic archive mount over the data folder into the store and
// opens the archives in it. Errors: theirs (FileNotFound when missing).
Status openArchives(AssetStore& store, DirHandle datFolder, std::span<const std::string_view> archives);

// "fonts/" + name + "_1.fnt" with the language's variant over it; none when
// missing or broken.
std::optional<DialogFont> loadDialogFont(Io& io, DirHandle datFolder, std::string_view name, uint32_t language);

// The path of a metrics file, "fonts/" + name + ".fnt" in a buffer of
// `capacity` bytes; none when it does not fit or is no safe relative path.
std::optional<std::string> metricsPath(std::string_view name, size_t capacity);

// The file's metrics; the zero table when it is missing, unreadable or broken.
GlyphMetrics readMetricsOrZero(AssetStore& store, std::string_view name);

// Sets and textures must go before their renderer: drop the record first.
// The teardown frees them in a fixed order, the first sets, the message
// pages and the runtime's textures between them, the HUD's frame sets last.
struct UiTextures {
    explicit UiTextures(Io& io) : store(io) {}
    ~UiTextures();
    UiTextures(const UiTextures&) = delete;
    UiTextures& operator=(const UiTextures&) = delete;

    AssetStore store;
    // panel, cursor, fighter_info, border, spinner, atlas, skills, intro,
    // hero_stats, dialog_box, report, item_list, scrollbar
    std::array<TextureSet, 13> sets;  // by the set places below
    std::optional<platform::Texture> panelTexture; // the built-in plate, linear scaling
    GlyphMetrics hpMetrics{};
    std::optional<BitmapFont> smallFont;
    std::optional<BitmapFont> systemFont;
    std::vector<uint8_t> strip; // 640 × 68 RGBA
    GlyphMetrics msgMetrics{};
    std::array<uint8_t, 256> msgPageOf{};
    std::array<std::optional<platform::Texture>, 2> msgPages;
    std::vector<uint8_t> screen; // 640 × 480 RGBA
    UiRuntime runtime;
    // The textures the HUD layer (strip) and the list layer (screen) are shown through.
    std::optional<platform::Texture> stripTexture;
    std::optional<platform::Texture> screenTexture;
};

// Places in UiTextures::sets.
inline constexpr size_t kPanelSet = 0;
inline constexpr size_t kCursorSet = 1;
inline constexpr size_t kFighterInfoSet = 2;
inline constexpr size_t kBorderSet = 3;
inline constexpr size_t kAtlasSet = 5;
inline constexpr size_t kSkillsSet = 6;
inline constexpr size_t kHeroStatsSet = 8;
inline constexpr size_t kIntroSet = 7;
inline constexpr size_t kDialogBoxSet = 9;
inline constexpr size_t kReportSet = 10;
inline constexpr size_t kItemListSet = 11;
inline constexpr size_t kScrollbarSet = 12;

struct SpriteStore {
    explicit SpriteStore(Io& io) : store(io) {}
    ~SpriteStore();
    SpriteStore(const SpriteStore&) = delete;
    SpriteStore& operator=(const SpriteStore&) = delete;

    AssetStore store;
    BitmapFont smallFont;
    BitmapFont systemFont;
    std::vector<uint8_t> canvas; // 640 × 480 RGBA
    // inventory, item_list, give_man, examine, examine_box, atlas
    std::array<TextureSet, 6> sets;
    GlyphMetrics hpMetrics{};
    std::vector<uint8_t> canvas2;
    // The texts examine and names read: a project's map or the classic one.
    const core::TextMap* texts = nullptr;
    SpriteStoreRuntime runtime;
    SpriteStoreFlags flags;
};

struct TextureSetPair {
    ~TextureSetPair();
    TextureSet safe;
    TextureSet atlas;
    GlyphMetrics safeMetrics{};
};

// The examine texts the sprite store reads for the classic game.
struct ExamineMaps {
    ExamineTexts items;
    std::optional<ExamineTexts> areas; // none: no activeareas.inf, left as it was
};

// The texts the records read things by, kept beside them for the run: the
// classic examine texts the sprite store reads, and a project's copy of its
// texts by id that the records point to.
struct InterfaceTexts {
    ExamineMaps examine;
    core::TextMap projectMap;
};

struct InterfaceSource {
    platform::Renderer& renderer;
    Io& io;
    DirHandle datFolder;
    const rows::UiAssetsRow& names;
    uint32_t language = 0;
    // A project's texts (its item descriptions filled by the catalogue); none
    // for the classic game.
    const core::CatalogueTexts* projectTexts = nullptr;
    // The classic game's texts by id; none when they could not be read.
    const core::TextMap* classicMap = nullptr;
};

// The map the records name things by: for a project its texts by id, copied
// anew into `texts.projectMap`; else the classic map, none when it is missing.
// Errors: OutOfMemory (the project's copy is then empty).
Result<const core::TextMap*> recordTexts(const InterfaceSource& source, InterfaceTexts& texts);

// None when common/sprite.dat or the panel cannot be read; no warning.
std::unique_ptr<UiTextures> loadUiTextures(const InterfaceSource& source);

// Errors: the archives' (FileNotFound when missing), NotFound without the
// examine texts (a project's item descriptions, or the classic map and
// items.inf) or the two interface fonts, OutOfMemory, the inventory
// sprite's. The texts are read even when a later step fails.
Result<std::unique_ptr<SpriteStore>> loadSpriteStore(const InterfaceSource& source, InterfaceTexts& texts);

// Errors: the archives', the safe and atlas sprites', the safe font's.
Result<std::unique_ptr<TextureSetPair>> loadSafeAssets(const InterfaceSource& source);

} // namespace qm::ui
