// Whole start-ups in the test process, judged by what they leave behind: a
// project whose rule rows name files outside the game opens none of them,
// the player's options file reaches the captured frame, and the viewer
// shows its pictures without the interface's archive.
#include "app/loop/gamma.h"
#include "app/startup/menu_assets.h"
#include "loaders/recording_io.h"
#include "png_file.h"
#include "sample_runs.h"

#include "fixtures/project_writer.h"
#include "fixtures/rule_rows.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::app {
namespace {

// The last element of a path, with either separator.
std::string_view lastElement(std::string_view path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The sample project's interface rows without their UiAssets and MainMenu
// rows, which the hostile rows give instead.
std::string rowsWithoutNamedOnes()
{
    std::string rows(fixtures::sampleInterfaceRows());
    for (const std::string_view kind : {"UiAssets(", "MainMenu("}) {
        const size_t start = rows.find(kind);
        const size_t end = rows.find(");", start);
        if (start == std::string::npos || end == std::string::npos) return {};
        rows.erase(start, end + 2 - start);
    }
    return rows;
}

// The hostile rows with the sample project's other interface rows, in a
// project beside the sample game's own: every name they give climbs out of
// the game or is absolute. Sentinel files wait where a climbing name could
// land; the run must touch none of them, nor any path that climbs or points
// at /etc, and each interface group answers as for a file that is not there.
TEST_F(SampleRuns, RuleRowNamesThatLeaveTheGameReachNoFile)
{
    const std::string project = game.file("hostile");
    const std::string rows = rowsWithoutNamedOnes();
    ASSERT_FALSE(rows.empty());
    const std::vector<fixtures::PackageFile> files = {
        fixtures::packageFile("src/interface.qms", rows),
        fixtures::packageFile("src/hostile.qms", fixtures::hostileProjectRules()),
    };
    ASSERT_TRUE(fixtures::writeProjectFolder(project, fixtures::manifestText({"qms", "0.1", "hostile", "Hostile", "..", "ru"}),
                                             files)
                    .ok());
    for (const std::string& sentinel : {game.file("x"), game.file("dat/x"), project + "/x"})
        qm::testing::writeFileText(sentinel, "sentinel");
    {
        // The names in force are the hostile ones.
        GameContent content;
        core::ProjectGameEnvLoader loader(content.env, content.rules);
        ASSERT_TRUE(openGameFolder({systemIo(), content.rules, project, "", std::nullopt, false, &loader}).ok());
        const ui::MenuAssetNames names = menuAssetNames(content.rules);
        EXPECT_EQ(names.font, "../../x");
        EXPECT_EQ(names.credits, "/etc/x");
        EXPECT_EQ(names.menuLogo, "..\\..\\x");
        EXPECT_EQ(names.creditsText, "../../x");
        EXPECT_EQ(std::string_view(content.rules.style().interfaceAssets.panel), "../../x");
    }

    log::Capture capture;
    qm::testing::RecordingIo io;
    const Status run = runViewer(project, {"--play", "--shot", out.file("menu.png")}, io);
    EXPECT_TRUE(run.ok()) << errorName(run.error()) << "\n" << capture.text();
    // The menu asks the model cache for the row's model, which no archive holds.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"warning: inventory: NotFound", "warning: safe: NotFound",
                                                         "warning: model /etc/x: NotFound"}));

    EXPECT_FALSE(io.opened.empty()) << "the run reads its files through the recorder";
    for (const std::string& path : io.touched) {
        EXPECT_NE(lastElement(path), "x") << path;
        // The manifest's "game = .." is the one way up, to the game folder itself.
        if (path != "..") {
            EXPECT_EQ(path.find(".."), std::string::npos) << path;
        }
        EXPECT_FALSE(path.starts_with("/etc")) << path;
    }
}

// "gamma 999" is held at 400: the frame an input script captures is L01's
// background (and the torch's door frame) through the gamma table of 400.
TEST_F(SampleRuns, TheOptionsFileGammaReachesTheCapturedFrame)
{
    const RgbaImage background = levelPicture(game.path(), "background\\L01.bkg");
    const RgbaImage door = levelPicture(game.path(), "door.spr");
    const InterfaceBoxes boxes = interfaceBoxes(game.path());
    ASSERT_EQ(background.width, 640u);
    ASSERT_GT(door.width, 0u);
    qm::testing::TempDir saves;
    qm::testing::writeFileText(saves.file("options.cfg"), "gamma 999\nsfx 250\n");
    qm::testing::ScopedEnv savesEnv("QUILLMOOR_SAVES", saves.path().c_str());

    log::Capture capture;
    const std::string shot = out.file("g.png");
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:L01", "--input", "s " + shot + ";q"}).ok())
        << capture.text();
    const qm::testing::Png png = qm::testing::readPng(shot);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    const L01Match raised = matchL01(png, background, door, buildGammaTable(400.0f), l01ModelRegions(), boxes);
    EXPECT_EQ(raised.differing, 0u);
    EXPECT_GT(raised.doorPixels, 0u);
    EXPECT_GT(matchL01(png, background, door, identityTable(), l01ModelRegions(), boxes).differing, 0u) << "the table changes the picture";
}

// Without common/sprite.dat the interface groups warn, and the viewer still
// shows the archives' pictures: the shot of L01's first picture is the one of
// the whole game.
TEST_F(SampleRuns, WithoutTheCommonSpritesTheViewerStillShowsItsPictures)
{
    qm::testing::TempDir bare;
    ASSERT_TRUE(testing::copySampleGame(bare.path()).ok());
    ASSERT_TRUE(files::remove(bare.file("dat/common/sprite.dat")).ok());
    std::vector<std::vector<uint8_t>> shots;
    for (const std::string& folder : {game.path(), bare.path()}) {
        log::Capture capture;
        const std::string shot = out.file(std::to_string(shots.size()) + ".png");
        ASSERT_TRUE(runViewer(folder, {"L01/sprite.dat", "--shot", shot}).ok()) << folder << "\n" << capture.text();
        shots.push_back(qm::testing::readBytes(shot));
    }
    ASSERT_FALSE(shots[0].empty());
    EXPECT_EQ(shots[1], shots[0]);
}

} // namespace
} // namespace qm::app
