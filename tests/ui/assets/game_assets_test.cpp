// The main menu's assets: the texture font names, the credits fonts, lines
// and sprites from the classic archives, and the answers for a missing
// archive and for names that could leave the mounts.
#include "ui/assets/game_assets.h"

#include "fixtures/archive_writer.h"
#include "fixtures/font_writer.h"
#include "loaders/recording_io.h"
#include "loaders/store_folder.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qm::ui {
namespace {

TEST(MenuFontNames, BaseNamesAndLanguageVariants)
{
    struct Case {
        std::string_view name;
        uint8_t language;
        TextureFontNames menu;
        TextureFontNames glow;
    };
    // The base name takes "_1" in each language. Languages 0 and 1 share their names, and there
    // the second name differs between menu and glow; from the rows for 2 and 3 on, both use the
    // language's number and code.
    const Case cases[] = {
        {"3d_menu", 0, {"3d_menu_1", "3d_menu_1_1"}, {"3d_menu_1", "3d_menu_1"}},
        {"3d_menu", 1, {"3d_menu_1", "3d_menu_1_1"}, {"3d_menu_1", "3d_menu_1"}},
        {"3d_menu", 2, {"3d_menu_1", "3d_menu_2_pl"}, {"3d_menu_1", "3d_menu_2_pl"}},
        {"3d_menug", 3, {"3d_menug_1", "3d_menug_3_de"}, {"3d_menug_1", "3d_menug_3_de"}},
    };
    for (const Case& c : cases) {
        const TextureFontNames menu = menuFontNames(c.name, c.language);
        const TextureFontNames glow = glowFontNames(c.name, c.language);
        // The braces turn the uint8_t into an int, which prints as a number; streamed as it is, it
        // would print as a character.
        EXPECT_EQ(menu.base, c.menu.base) << c.name << int{c.language};
        EXPECT_EQ(menu.second, c.menu.second) << c.name << int{c.language};
        EXPECT_EQ(glow.base, c.glow.base) << c.name << int{c.language};
        EXPECT_EQ(glow.second, c.glow.second) << c.name << int{c.language};
    }
    // A name this long comes back as it was given, without the "_1" that the short names get.
    const std::string longName(60, 'f');
    EXPECT_EQ(menuFontNames(longName, 0).base, longName);
}

fixtures::FontGlyph glyph(uint8_t ink) { return {1, 1, {ink}, {}}; }

class GameAssetsLoad : public testing::RendererTest {
protected:
    // The font and text names match entries that writeGame stores. The two sprites and the logo
    // have none there, so a load with these names also covers absent pictures.
    MenuAssetNames classicNames() const
    {
        MenuAssetNames names;
        names.save = "sprites/save.spr";
        names.credits = "sprites/credits.spr";
        names.creditsFont = "01_credits";
        names.menuLogo = "harrowdeep.3df";
        names.creditsText = "credits.inf";
        return names;
    }

    // Without sprites the archive common/sprite.dat does not exist at all, which fails the load;
    // with them it exists but is empty, which does not.
    static void writeGame(qm::testing::StoreFolder& folder, bool withSprites)
    {
        if (withSprites) folder.archive("dat/common/sprite.dat", {});
        // Each file holds a different letter, so a loaded font shows which files it was built
        // from: 'A' from the base, 'B' from number 3, and 'C' from a suffix that is no font
        // number.
        const std::vector<fixtures::ArchiveFile> fonts = {
            {"01_credits_1.fnt", fixtures::czc1File({{'A', glyph(1)}})},
            {"01_credits_3.fnt", fixtures::czc1File({{'B', glyph(2)}})},
            {"01_credits_x.fnt", fixtures::czc1File({{'C', glyph(3)}})},
        };
        folder.archive("dat/common/other.dat", fonts);
        // Stored in capitals while classicNames asks for "credits.inf", so finding the text
        // depends on a lookup that ignores case.
        const std::vector<fixtures::ArchiveFile> texts = {fixtures::archiveFile("CREDITS.INF", "#2\nLead: Someone\n")};
        folder.archive("dat/common/lang.dat", texts);
    }

    // The Io is a parameter so that a test can pass a recording one and see which files were
    // opened.
    Result<std::unique_ptr<GameAssets>> load(qm::testing::StoreFolder& folder, Io& io, const MenuAssetNames& names)
    {
        return loadGameAssets(renderer(), io, folder.dir("dat"), names, 0);
    }

    // The record over the whole game with the classic names, into whole_.
    void loadWhole()
    {
        writeGame(wholeFolder_, true);
        auto assets = load(wholeFolder_, systemIo(), classicNames());
        ASSERT_TRUE(assets.ok()) << errorName(assets.error());
        whole_ = std::move(assets).value();
    }

    // Declared before whole_ and so destroyed after it: the folder outlasts the record loaded from
    // it.
    qm::testing::StoreFolder wholeFolder_;
    std::unique_ptr<GameAssets> whole_;
};

TEST_F(GameAssetsLoad, CreditsFontsTextAndEmptySprites)
{
    // An ASSERT inside loadWhole returns from that helper alone. Without this wrapper the test
    // would go on and dereference a null whole_.
    ASSERT_NO_FATAL_FAILURE(loadWhole());
    const GameAssets& a = *whole_;
    ASSERT_TRUE(a.creditsBase.has_value());
    // All ten fonts start from the base file's glyphs, and a font with its own file adds to them.
    // Font 3 therefore has both 'A' and 'B', the other nine just 'A'.
    for (uint8_t font = 0; font < 10; ++font) {
        EXPECT_TRUE(a.creditsFonts[font].glyphs['A'].present) << int{font};
        EXPECT_EQ(a.creditsFonts[font].glyphs['B'].present, font == 3) << int{font};
        EXPECT_FALSE(a.creditsFonts[font].glyphs['C'].present) << int{font};
    }
    // "#2" picks the font for what follows and makes no line itself. The newline at the end of the
    // text leaves a second, empty line, still in font 2.
    ASSERT_EQ(a.creditsLines.size(), 2u);
    EXPECT_EQ(a.creditsLines[0].text, "Lead: Someone");
    EXPECT_TRUE(a.creditsLines[0].hasColon);
    EXPECT_EQ(a.creditsLines[0].font, 2);
    EXPECT_EQ(a.creditsLines[1].text, "");
    EXPECT_EQ(a.creditsLines[1].font, 2);
    // Sprites that are absent from an existing archive load as zero frames, not as an error.
    EXPECT_EQ(a.credits.frameCount(), 0u);
    EXPECT_EQ(a.save.frameCount(), 0u);
    EXPECT_EQ(a.canvas.size(), size_t{640} * 480 * 4);
    EXPECT_FALSE(a.pictures[0].has_value());
}

// The record as loading leaves it: the custom blend modes composed, the
// screens' runtime fields at their start values, and the links that the
// start-up sets once the record is in place still empty.
TEST_F(GameAssetsLoad, StartValues)
{
    ASSERT_NO_FATAL_FAILURE(loadWhole());
    const GameAssets& a = *whole_;
    using platform::BlendMode;
    EXPECT_EQ(a.blendModes,
              (std::array<BlendMode, 4>{BlendMode::Additive, BlendMode::Darken, BlendMode::Screen, BlendMode::Multiply}));
    // A composed mode may still be refused by the renderer, so each is set on a real one-pixel
    // texture and read back.
    for (const BlendMode mode : a.blendModes) {
        const std::array<uint8_t, 4> pixel{255, 255, 255, 255};
        Result<platform::Texture> texture = platform::Texture::fromRgba(renderer(), 1, 1, pixel);
        ASSERT_TRUE(texture.ok());
        EXPECT_TRUE(texture->setBlendMode(mode).ok()) << int(mode);
        EXPECT_EQ(texture->blendMode(), mode);
    }
    const MenuRuntime& r = a.runtime;
    EXPECT_TRUE(std::ranges::none_of(r.sceneTextures, [](const auto& t) { return t.has_value(); }));
    EXPECT_FALSE(r.overlayTexture.has_value());
    EXPECT_TRUE(std::ranges::all_of(r.buffers, [](const auto& b) { return b.empty(); }));
    EXPECT_TRUE(std::ranges::none_of(r.textTextures, [](const auto& t) { return t.has_value(); }));
    // Both coordinates are negative, so the pointer starts off the canvas.
    EXPECT_EQ(r.pointer, (std::array<float, 2>{-1.0f, -1.0f}));
    EXPECT_EQ(r.scale, 1.0f);
    EXPECT_TRUE(r.needsLayout);
    EXPECT_EQ(a.dialogFont, nullptr);
    EXPECT_EQ(a.texts, nullptr);
    EXPECT_EQ(a.projectTitle, "");
    EXPECT_EQ(a.language, 0);
}

TEST_F(GameAssetsLoad, FailuresAndHostileNames)
{
    struct Case {
        const char* name;
        bool withSprites;
        MenuAssetNames names;
        // Empty means that the load must succeed.
        std::optional<Error> error;
    };
    // Each name tries to get out in its own way: steps to the parent, an absolute path, a step out
    // and back into a folder that exists, and ".." in the middle of a path. The text name stays
    // valid, so the load has to succeed without the rest.
    MenuAssetNames hostile = classicNames();
    hostile.creditsFont = "../../../secret";
    hostile.save = "../common/other.dat";
    hostile.credits = "/etc/passwd";
    hostile.menuLogo = "../../outside";
    hostile.pictures = {"/etc/passwd", "..", "a/../../b", "", "", "", ""};
    MenuAssetNames noEntry = classicNames();
    noEntry.creditsText = "none.inf";
    const Case cases[] = {
        {"no common/sprite.dat", false, classicNames(), Error::FileNotFound},
        {"names leaving the mounts are not found", true, hostile, std::nullopt},
        {"no credits entry", true, noEntry, std::nullopt},
    };
    for (const Case& c : cases) {
        // Folder and recorder are new for each case, so the opened list holds this case's files
        // alone.
        qm::testing::StoreFolder folder;
        writeGame(folder, c.withSprites);
        qm::testing::RecordingIo io;
        const auto assets = load(folder, io, c.names);
        // Success is turned into an empty optional, so one comparison covers both outcomes and
        // prints the case's name.
        EXPECT_EQ(assets.ok() ? std::nullopt : std::optional<Error>(assets.error()), c.error) << c.name;
        // Holds for failed loads too: whatever was opened before the error must lie under common/.
        for (const std::string& opened : io.opened)
            EXPECT_NE(opened.find("common/"), std::string::npos) << c.name << ": " << opened;
        if (assets.ok()) {
            // With any font name but the classic one, no base font may have been loaded; the case
            // without a credits entry keeps the classic name and passes either way.
            EXPECT_FALSE((*assets)->creditsBase.has_value() && c.names.creditsFont != "01_credits");
        }
    }
}

} // namespace
} // namespace qm::ui
