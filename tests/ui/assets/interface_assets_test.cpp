// The interface groups read at start-up, over the sample game's archives
// with parts taken away: which groups load, their failures, the message
// font's language page, the examine texts and the font-name buffers.
#include "ui/assets/interface_assets.h"
#include "ui/assets/panel_picture.h"

#include "fixtures/sample_archives.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/store_folder.h"
#include "loaders/textures/renderer_fixture.h"
#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qm::ui {
namespace {

using Archives = fixtures::SampleArchives;

// Takes entries or whole archives out of the sample game in memory, writes the rest to a folder
// and runs the interface loaders over it, so a missing file can be tied to the group it breaks.
// The fixture bundles renderer, folder, asset names, language and classic texts into one source,
// and tests change its text pointers to act as a project or as a game without texts. A loaded
// sprite store points at the text map it was given or at the project copy in the caller's
// InterfaceTexts, so those must outlive it.
void drop(Archives& archives, const std::string& archive, std::string_view entry)
{
    std::erase_if(archives[archive], [&](const fixtures::ArchiveFile& file) { return file.name == entry; });
}

class InterfaceAssets : public testing::RendererTest {
protected:
    // The archive keys have no "dat/" in front, so it is added here to match the directory that
    // source() hands to the loaders.
    void write(qm::testing::StoreFolder& folder, const Archives& archives)
    {
        for (const auto& [path, files] : archives) folder.archive("dat/" + path, files);
    }

    // The classic game's, with its texts by id.
    InterfaceSource source(qm::testing::StoreFolder& folder, uint32_t language)
    {
        InterfaceSource from{renderer(), systemIo(), folder.dir("dat"), rules::classicStyle().interfaceAssets,
                             language};
        // Only the address is handed over, so the returned source must not be used after the
        // fixture is gone. Tests clear this pointer to stand for a game without its texts.
        from.classicMap = &classicMap_;
        return from;
    }

    core::TextMap classicMap_ = [] {
        core::TextMap map;
        map.put(950, "0");
        return map;
    }();
};

TEST_F(InterfaceAssets, GroupsOverPartsOfTheSampleGame)
{
    // An empty error means that the group must load. The interface textures have only a flag,
    // because their loader gives a null pointer and no error.
    struct Case {
        const char* name;
        void (*change)(Archives&);
        bool uiTextures;
        std::optional<Error> sprites;
        std::optional<Error> safe;
    };
    // An archive that is gone altogether gives FileNotFound, while an entry missing from an
    // archive that is there gives NotFound. Each row takes away one thing at most, so the groups
    // that still load show that they do not depend on it.
    const Case cases[] = {
        {"whole sample game", [](Archives&) {}, true, std::nullopt, std::nullopt},
        {"no common/sprite.dat", [](Archives& a) { a.erase("common/sprite.dat"); }, false, Error::FileNotFound,
         Error::FileNotFound},
        {"no panel", [](Archives& a) { drop(a, "common/sprite.dat", "game_box.spr"); }, false, std::nullopt,
         std::nullopt},
        {"no items.inf", [](Archives& a) { drop(a, "common/lang.dat", "items.inf"); }, true, Error::NotFound,
         std::nullopt},
        {"no inventory", [](Archives& a) { drop(a, "common/sprite.dat", "inventory.spr"); }, true, Error::NotFound,
         std::nullopt},
        {"no safe font", [](Archives& a) { drop(a, "common/other.dat", "03_sejf.fnt"); }, true, std::nullopt,
         Error::NotFound},
        {"no hp font is a zero table", [](Archives& a) { drop(a, "common/other.dat", "02_hp.fnt"); }, true,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so what one row removes is back for the next.
        Archives archives = fixtures::sampleArchives();
        c.change(archives);
        qm::testing::StoreFolder folder;
        write(folder, archives);
        const InterfaceSource from = source(folder, 0);
        const auto ui = loadUiTextures(from);
        EXPECT_EQ(ui != nullptr, c.uiTextures) << c.name;
        if (ui != nullptr) {
            EXPECT_TRUE(ui->panelTexture.has_value()) << c.name;
        }
        InterfaceTexts texts;
        const auto sprites = loadSpriteStore(from, texts);
        // Success is turned into an empty optional, so one comparison checks both whether the load
        // failed and with which error.
        EXPECT_EQ(sprites.ok() ? std::nullopt : std::optional<Error>(sprites.error()), c.sprites) << c.name;
        const auto safe = loadSafeAssets(from);
        EXPECT_EQ(safe.ok() ? std::nullopt : std::optional<Error>(safe.error()), c.safe) << c.name;
        if (sprites.ok()) {
            const bool hasHpFont = std::ranges::any_of((*sprites)->hpMetrics, &GlyphMetric::present);
            // The row is recognised by its name: renaming it in the table without changing this
            // text would break the check. Without the font the store still loads, with no glyph
            // marked present.
            EXPECT_EQ(hasHpFont, std::string_view(c.name) != "no hp font is a zero table") << c.name;
            EXPECT_TRUE((*sprites)->sets[5].keepPixels) << c.name;
        }
        if (safe.ok()) {
            EXPECT_FALSE((*safe)->atlas.keepPixels) << c.name;
        }
    }
}

// The screens' runtime fields as loading leaves them.
TEST_F(InterfaceAssets, RuntimeFieldsAtTheirStartValues)
{
    qm::testing::StoreFolder folder;
    write(folder, fixtures::sampleArchives());
    const auto ui = loadUiTextures(source(folder, 0));
    ASSERT_NE(ui, nullptr);
    const UiRuntime& r = ui->runtime;
    EXPECT_TRUE(r.setCache.empty());
    // The flag and the texture are both checked, as a slot could hold one without the other.
    EXPECT_TRUE(std::ranges::none_of(r.labels.slots, [](const CachedTextureSlot& slot) {
        return slot.present || slot.texture.has_value();
    }));
    EXPECT_FALSE(r.firstTexture.has_value());
    EXPECT_FALSE(r.secondTexture.has_value());
    EXPECT_EQ(r.skillsPanel.heroName, "");
    EXPECT_FALSE(r.skillsPanel.enabled);
    // The panel starts left of the screen's edge and has 155 to travel to its target at 5. The
    // stats panels below start at 700 and go the other way, 250 to the left.
    EXPECT_EQ(r.skillsPanel.x, -150.0f);
    EXPECT_EQ(r.skillsPanel.y, 40.0f);
    EXPECT_EQ(r.skillsPanel.targetX, 5.0f);
    for (const BattleMenuSlide& w : r.statsPanels) {
        EXPECT_FALSE(w.shown);
        EXPECT_EQ(w.heroName, "");
        EXPECT_EQ(w.x, 700.0f);
        EXPECT_EQ(w.y, 50.0f);
        EXPECT_EQ(w.targetX, 450.0f);
        EXPECT_TRUE(std::ranges::all_of(w.amounts, [](int32_t a) { return a == 0; }));
        EXPECT_EQ(w.points, 0);
        EXPECT_EQ(w.arrowPhase, -7.0f);
    }

    InterfaceTexts texts;
    const auto sprites = loadSpriteStore(source(folder, 0), texts);
    ASSERT_TRUE(sprites.ok());
    const SpriteStoreRuntime& s = (*sprites)->runtime;
    EXPECT_FALSE(s.firstTexture.has_value());
    EXPECT_FALSE(s.secondTexture.has_value());
    EXPECT_TRUE(s.setCache.empty());
}

TEST(PanelPicture, AnOpaquePlateWithLighterRivets)
{
    const auto plate = panelPicture();
    ASSERT_TRUE(plate.ok());
    ASSERT_EQ(plate->width, kPanelWidth);
    ASSERT_EQ(plate->height, kPanelHeight);
    const auto bytes = plate->bytes();
    // Alpha is the fourth byte of a pixel, so the walk starts at 3 and steps by 4; i / 4 in the
    // message is the pixel's number. The first pixel that is not opaque ends the test.
    for (size_t i = 3; i < bytes.size(); i += 4) ASSERT_EQ(bytes[i], 255) << i / 4;
    const auto red = [&](uint32_t x, uint32_t y) { return bytes[(size_t{y} * kPanelWidth + x) * 4]; };
    EXPECT_GT(red(14, 14), red(111, 60)); // a rivet against the plate
}

TEST_F(InterfaceAssets, MessageFontPagesFollowTheLanguage)
{
    qm::testing::StoreFolder folder;
    const Archives archives = fixtures::sampleArchives();
    write(folder, archives);
    // The Polish page of the sample's message font has "A" as the base font
    // has, and no "0".
    const auto metricsOf = [&](std::string_view name) {
        // The metrics are parsed straight from the archive's bytes and not through the interface
        // loader, so what the test expects does not rest on the code it checks.
        const auto& other = archives.at("common/other.dat");
        const auto file = std::ranges::find(other, name, &fixtures::ArchiveFile::name);
        return file == other.end() ? Result<GlyphMetrics>(Error::NotFound) : fonts::parseMetrics(file->bytes);
    };
    const Result<GlyphMetrics> base = metricsOf("3d_msg_1.fnt");
    const Result<GlyphMetrics> page = metricsOf("3d_msg_2_pl.fnt");
    ASSERT_TRUE(base.ok() && page.ok());
    ASSERT_TRUE((*base)['A'].present && (*page)['A'].present && (*base)['0'].present);
    // The cases below mean something only while the page lacks "0" and the base font has it. If
    // the sample changes, the test stops here and not at a puzzling page number.
    ASSERT_FALSE((*page)['0'].present);
    struct Case {
        uint32_t language;
        bool secondPage;
        uint8_t pageOfA;
    };
    // Only language 2 brings a second page. There "A" moves to page 1, while "0" stays on page 0
    // because the language's page has no such glyph; the other languages keep both on page 0.
    for (const Case& c : {Case{0, false, 0}, Case{1, false, 0}, Case{2, true, 1}, Case{3, false, 0}}) {
        const auto ui = loadUiTextures(source(folder, c.language));
        ASSERT_NE(ui, nullptr) << c.language;
        EXPECT_TRUE(ui->msgPages[0].has_value()) << c.language;
        EXPECT_EQ(ui->msgPages[1].has_value(), c.secondPage) << c.language;
        EXPECT_EQ(ui->msgPageOf['A'], c.pageOfA) << c.language;
        EXPECT_EQ(ui->msgPageOf['0'], 0) << c.language;
        // With language 2 this glyph's metrics must still come from the base font, so loading the
        // second page may not wipe what it does not replace.
        EXPECT_TRUE(ui->msgMetrics['0'].present) << c.language;
    }
}

TEST_F(InterfaceAssets, ExamineTextsWithAndWithoutActiveAreas)
{
    for (const bool withAreas : {true, false}) {
        Archives archives = fixtures::sampleArchives();
        // Area texts are optional: without this entry the load still succeeds and areas is left
        // without a value, which differs from an empty map.
        if (!withAreas) drop(archives, "common/lang.dat", "activeareas.inf");
        qm::testing::StoreFolder folder;
        write(folder, archives);
        InterfaceTexts texts;
        ASSERT_TRUE(loadSpriteStore(source(folder, 0), texts).ok()) << withAreas;
        const ExamineMaps& examine = texts.examine;
        EXPECT_EQ(examine.items.at(1), "A rusty key.");
        EXPECT_EQ(examine.areas.has_value(), withAreas);
        if (withAreas) {
            EXPECT_EQ(examine.areas->at(4), "A heavy door.");
        }
    }
}

// A project names things by a copy of its texts by id and needs item
// descriptions from its catalogue; the classic game by its own map, and it
// reads its examine texts from common/lang.dat.
TEST_F(InterfaceAssets, SpriteStoreTextsOfAProjectAndOfTheClassicGame)
{
    enum class Texts { Classic, NoClassicMap, Project, ProjectWithoutItems };
    struct SpriteTextsCase {
        const char* name;
        Texts texts;
        std::optional<Error> error;
    };
    const SpriteTextsCase cases[] = {
        {"classic", Texts::Classic, std::nullopt},
        {"classic without its texts", Texts::NoClassicMap, Error::NotFound},
        {"project with item descriptions", Texts::Project, std::nullopt},
        {"project without item descriptions", Texts::ProjectWithoutItems, Error::NotFound},
    };
    qm::testing::StoreFolder folder;
    write(folder, fixtures::sampleArchives());
    for (const SpriteTextsCase& c : cases) {
        // The catalogue is made anew for each case, so descriptions put in for one row cannot help
        // the next. The source keeps its address, so it has to live until the checks at the end of
        // the loop.
        core::CatalogueTexts project;
        // Put in for both project rows, so that the copy can be looked for even when the load then
        // fails for want of descriptions.
        project.byId.put(300, "New game");
        if (c.texts == Texts::Project) project.itemDescriptions.put(1000005, "An old key.");
        InterfaceSource from = source(folder, 0);
        if (c.texts == Texts::NoClassicMap) from.classicMap = nullptr;
        const bool isProject = c.texts == Texts::Project || c.texts == Texts::ProjectWithoutItems;
        if (isProject) from.projectTexts = &project;

        InterfaceTexts texts;
        const auto sprites = loadSpriteStore(from, texts);
        EXPECT_EQ(sprites.ok() ? std::nullopt : std::optional<Error>(sprites.error()), c.error) << c.name;
        // A project's copy is made before its descriptions are looked at.
        EXPECT_EQ(core::textMap::getOr(&texts.projectMap, 300, ""), isProject ? "New game" : "") << c.name;
        // Only the classic row that loads fills the item texts. A project leaves them empty, and
        // so does the classic game when it fails for lack of its map.
        EXPECT_EQ(texts.examine.items.empty(), isProject || c.error.has_value()) << c.name;
        if (!sprites.ok()) continue;
        // Addresses are compared: the store must refer to the map itself and not to a copy with
        // equal contents.
        EXPECT_EQ((*sprites)->texts, isProject ? &texts.projectMap : &classicMap_) << c.name;
    }
}

TEST_F(InterfaceAssets, RecordTextsRefreshTheProjectsCopy)
{
    qm::testing::StoreFolder folder;
    // An empty data folder is enough, since recordTexts gets its answer here without any archive.
    folder.folder("dat");
    core::CatalogueTexts project;
    project.byId.put(1, "one");
    InterfaceSource from = source(folder, 0);
    InterfaceTexts texts;
    EXPECT_EQ(recordTexts(from, texts).value(), &classicMap_);
    from.classicMap = nullptr;
    // No texts at all is a success with a null map here, whereas loadSpriteStore reports NotFound
    // for the same source.
    EXPECT_EQ(recordTexts(from, texts).value(), nullptr);
    from.projectTexts = &project;
    EXPECT_EQ(recordTexts(from, texts).value(), &texts.projectMap);
    project.byId.put(2, "two");
    // The copy is taken when recordTexts runs. A text added to the project afterwards stays out of
    // it until the next call, which refreshes the same map and leaves its address as it was.
    EXPECT_EQ(core::textMap::getOr(&texts.projectMap, 2, ""), "");
    ASSERT_EQ(recordTexts(from, texts).value(), &texts.projectMap);
    EXPECT_EQ(core::textMap::getOr(&texts.projectMap, 2, ""), "two");
    EXPECT_EQ(texts.projectMap.size(), 2u);
}

TEST_F(InterfaceAssets, DialogFontWidthsAndFontNameBuffers)
{
    qm::testing::StoreFolder folder;
    write(folder, fixtures::sampleArchives());
    const auto dialog = loadDialogFont(systemIo(), folder.dir("dat"), "02_dialog", 0);
    ASSERT_TRUE(dialog.has_value());
    for (size_t glyph = 0; glyph < 256; ++glyph) {
        const BitmapGlyph& g = dialog->font.font.glyphs[glyph];
        // A glyph that is not present must count as zero wide, whatever width its record holds.
        EXPECT_EQ(dialog->widths[glyph], g.present ? g.width : 0u) << glyph;
    }
    EXPECT_GT(dialog->widths['A'], 0u);
    EXPECT_FALSE(loadDialogFont(systemIo(), folder.dir("dat"), "missing", 0).has_value());
    EXPECT_FALSE(loadDialogFont(systemIo(), folder.dir("dat"), "../02_dialog", 0).has_value());

    struct Case {
        size_t nameLength;
        size_t capacity;
        bool fits;
    };
    // "fonts/" + name + ".fnt" takes ten bytes beside the name.
    for (const Case c : {Case{70, 80, true}, Case{71, 80, false}, Case{54, 64, true}, Case{55, 64, false}}) {
        // A path may fill the capacity exactly: 70 + 10 = 80 fits in 80, while 71 gives 81 and is
        // refused. In the same way 54 fits in 64 and 55 does not.
        const std::string name(c.nameLength, 'n');
        EXPECT_EQ(metricsPath(name, c.capacity).has_value(), c.fits) << c.nameLength << " in " << c.capacity;
    }
    // The path would easily fit in 80 bytes, so it is the name itself that is refused.
    EXPECT_FALSE(metricsPath("../x", 80).has_value());
}

} // namespace
} // namespace qm::ui
