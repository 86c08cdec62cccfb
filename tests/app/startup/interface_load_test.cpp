// The interface records over the sample game and small projects on it: which
// texts the sprite store and the main menu's record name things by, and the
// main menu's links to the dialog font and the project's title.
#include "app/startup/interface_load.h"

#include "app/loop/app.h"
#include "app/startup/startup_sources.h"
#include "app/hidden_renderer.h"

#include "fixtures/project_writer.h"
#include "fixtures/sample_game.h"
#include "fixtures/sample_project.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::app {
namespace {

// Each test works on its own copy of the sample game, with two project folders written inside it
// and a hidden renderer open for the interface's pictures.
class InterfaceLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drawing_.open("interface test").ok());
        ASSERT_TRUE(testing::copySampleGame(game_.path()).ok());
        // The name serves as folder name, manifest name and title suffix at once, so the test's
        // table relies on it: folder "examined" must yield "Title examined".
        for (const bool withExamine : {true, false}) {
            const std::string name = withExamine ? "examined" : "plain";
            const std::string manifest = fixtures::manifestText({"qms", "0.1", name, "Title " + name, "..", ""});
            ASSERT_TRUE(fixtures::writeProjectFolder(game_.file(name), manifest,
                                                     fixtures::classicNamesProjectFiles(withExamine))
                            .ok());
        }
    }

    // The content as the run has it once its entity source is loaded.
    Status open(GameContent& content, const std::string& path)
    {
        // The loader holds the content's env and rules, and openGameFolder gets its address, so it
        // has to stay alive across that call.
        core::ProjectGameEnvLoader loader(content.env, content.rules);
        QM_TRY_ASSIGN(content.folders,
                      openGameFolder({systemIo(), content.rules, path, "", std::nullopt, false, &loader}));
        loadEntitySource(content, systemIo());
        return success();
    }

    void TearDown() override { drawing_.close(); }

    platform::Renderer& renderer() { return *drawing_.renderer; }

    testing::ScopedEnv gameEnv_{"QUILLMOOR_GAME", nullptr};
    testing::TempDir game_;
    testing::HiddenRenderer drawing_;
};

TEST_F(InterfaceLoad, TextsDialogFontAndTitleOfTheClassicGameAndOfProjects)
{
    // The expected text map is chosen by projectMap and compared by address.
    struct InterfaceLoadCase {
        std::string folder;
        bool spriteStore;
        bool projectMap; // else the classic map
        std::string_view title;
    };
    // An empty folder stands for the sample game itself. "plain" expects no sprite store but still
    // a menu record using the project's map.
    const InterfaceLoadCase cases[] = {
        {"", true, false, ""},
        {"examined", true, true, "Title examined"},
        {"plain", false, true, "Title plain"},
    };
    for (const InterfaceLoadCase& c : cases) {
        // Content is declared before the assets, which end up pointing into its catalogue in the
        // classic case, so it is destroyed after them.
        GameContent content;
        const std::string path = c.folder.empty() ? game_.path() : game_.file(c.folder);
        ASSERT_TRUE(open(content, path).ok()) << path;
        App app;
        InterfaceAssets assets;
        loadInterface(app, content, renderer(), systemIo(), true, assets);

        // Both maps have the same number of entries for a project, so the pointer, not the size,
        // tells which one was linked.
        const core::TextMap* texts = c.projectMap ? &assets.texts.projectMap : &content.catalogue.texts().byId;
        EXPECT_EQ(assets.sprites != nullptr, c.spriteStore) << path;
        EXPECT_EQ(app.ui.spriteStore != nullptr, c.spriteStore) << path;
        if (assets.sprites) {
            EXPECT_EQ(assets.sprites->texts, texts) << path;
        }
        ASSERT_NE(assets.menu, nullptr) << path;
        const ui::GameAssets& menu = assets.menu->assets();
        EXPECT_EQ(menu.texts, texts) << path;
        EXPECT_EQ(menu.projectTitle, c.title) << path;
        ASSERT_TRUE(assets.dialogFont.has_value()) << path;
        // The menu must point at the font inside the assets record, not at a copy.
        EXPECT_EQ(menu.dialogFont, &assets.dialogFont->font.font) << path;
        if (c.projectMap) {
            EXPECT_EQ(assets.texts.projectMap.size(), content.catalogue.texts().byId.size()) << path;
        }
        // The App is declared before the assets and outlives them, so its links to them are
        // released while both still exist.
        assets.release(app);
    }
}

} // namespace
} // namespace qm::app
