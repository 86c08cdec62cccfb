// Levels opened from the viewer over the sample game: the level key toggles
// the level of a level's archive and does nothing on a common archive, a
// switch to another archive closes the open level, a level that cannot be
// made or named leaves its error line and no level, neither the toggles nor
// the game's unload keep files open, a picture cut short under the open
// archive is Truncated, and a level opened gets the App's dialog font and
// learns whether the App holds the sprite store.
#include "app/content/archive_list.h"
#include "app/startup/interface_load.h"
#include "app/output/present_settings.h"
#include "app/startup/run_levels.h"
#include "app/content/start_option.h"
#include "app/startup/startup_sources.h"
#include "level/textures/asset_caches.h"
#include "core/world/world.h"
#include "level/layer/pass/layer_pass.h"
#include "level/models/model_cache.h"
#include "ui/viewer/entries.h"
#include "ui/viewer/input.h"
#include "app/startup/input_wiring.h"
#include "level/view/view_settings.h"
#include "level/scenes/scriptlets.h"
#include "level/sim/world_tick.h"
#include "platform/sdl/keys.h"
#include "loaders/store/archive.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/rgba_image_decode.h"
#include "app/hidden_renderer.h"
#include "png_file.h"
#include "sample_runs.h"

#include "fixtures/archive_writer.h"
#include "fixtures/classic_objects.h"
#include "fixtures/courtyard.h"
#include "fixtures/effect_samples.h"
#include "fixtures/sample_archives.h"
#include "fixtures/sample_game.h"
#include "fixtures/sprite_writer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm::app {
namespace {

size_t openFiles()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class LevelOpen : public SampleRuns {
protected:
    void SetUp() override
    {
        SampleRuns::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::vector<fixtures::ArchiveFile> nested = {{"nested.spr", fixtures::sampleSquareSprite(24, 3)}};
        ASSERT_TRUE(fixtures::writeArchive(game.file("dat/a/b/sprite.dat"), nested).ok());
        // An archive of two pictures, for a file cut short while it is open.
        const std::vector<fixtures::ArchiveFile> cut = {{"whole.spr", fixtures::sampleSquareSprite(24, 5)},
                                                        {"cut.spr", fixtures::sampleSquareSprite(24, 6)}};
        ASSERT_TRUE(fixtures::writeArchive(game.file("dat/N04/sprite.dat"), cut).ok());

        ASSERT_TRUE(drawing_.open("levels test").ok());
        if (withModels_) app_.assets.models = &models_;

        core::ProjectGameEnvLoader loader(content_.env, content_.rules);
        auto folders = openGameFolder({systemIo(), content_.rules, game.path(), "", std::nullopt, false, &loader});
        ASSERT_TRUE(folders.ok());
        content_.folders = std::move(folders).value();
        auto archives = buildArchiveList(systemIo(), content_.folders.dat.handle());
        ASSERT_TRUE(archives.ok());
        content_.archives = std::move(archives).value();
        auto hooks = makeGameDataHooks(systemIo(), content_.folders, content_.env.modules, content_.rules);
        ASSERT_TRUE(hooks.ok());
        content_.gameData = std::move(hooks).value();

        openRunLevels(app_, systemIo(), content_, *drawing_.renderer, levels_);
        entries_.emplace(systemIo(), content_.folders.dat.handle(), *drawing_.renderer, content_.archives, app_.view,
                         app_.viewer);
        entries_->setLevels(app_.play.level);
    }

    void TearDown() override
    {
        if (entries_) entries_->releaseTextures();
        if (app_.play.level != nullptr) app_.play.level->unloadGame();
        drawing_.close();
    }

    size_t indexOf(std::string_view archive) const
    {
        const auto found = std::find(content_.archives.begin(), content_.archives.end(), archive);
        EXPECT_NE(found, content_.archives.end()) << archive;
        return static_cast<size_t>(found - content_.archives.begin());
    }

    bool inPlay() const { return app_.play.inPlay(); }

    testing::HiddenRenderer drawing_;
    GameContent content_;
    bool withModels_ = false;  // a model cache, so that levels make their layer
    ModelCache models_;
    App app_;
    RunLevels levels_;
    std::optional<viewer::Entries> entries_;
};

// L01's effects scene, played in the World the run opens over the run's
// asset sources: the gun flash's light, held model and smoke (its frame
// count from the run's sprites), the two voltage arcs and the rocket, with
// nothing said.
TEST_F(LevelOpen, TheEffectsScenePutsItsEffectsInTheWorldsLists)
{
    log::Capture capture;
    App app;
    StartupRecords records;
    level::AssetCaches caches;
    openAssetSources(app, records, caches, systemIo(), content_.folders.dat.handle(), drawing_.renderer.get());
    ASSERT_NE(app.assets.sprites, nullptr);
    RunLevels levels;
    openRunLevels(app, systemIo(), content_, *drawing_.renderer, levels);
    viewer::Entries entries(systemIo(), content_.folders.dat.handle(), *drawing_.renderer, content_.archives, app.view,
                            app.viewer);
    entries.setLevels(app.play.level);
    ASSERT_TRUE(entries.switchEntry(indexOf("L01/sprite.dat")).ok());
    (void)entries.openEntryLevel();
    ASSERT_TRUE(app.play.inPlay()) << capture.text();
    World& world = *levels.host.current;
    ASSERT_TRUE(scene::startScriptlet(world, fixtures::kEffectsScene).ok());  // in place of the opening scene
    ASSERT_TRUE(level::tick(world).ok()) << capture.text();
    const EffectLists& lists = world.effects;
    ASSERT_EQ(lists.flashes.size(), 1u);
    ASSERT_EQ(lists.attachments.size(), 1u);
    EXPECT_EQ(lists.attachments[0].holdPoint.view(), "one_hand");
    ASSERT_EQ(lists.sprites.size(), 1u);
    EXPECT_EQ(lists.sprites[0].sprite.view(), "smoke2");
    const auto smoke = std::ranges::find(fixtures::kEffectSprites, std::string_view("smoke2"), &fixtures::EffectSprite::name);
    EXPECT_EQ(lists.sprites[0].frameCount, smoke->frames);
    ASSERT_EQ(lists.beams.size(), 2u);
    EXPECT_EQ(lists.beams[0].firstPoint.view(), "current1");
    EXPECT_EQ(lists.beams[1].firstPoint.view(), "current2");
    ASSERT_EQ(lists.projectiles.size(), 1u);
    EXPECT_EQ(lists.projectiles[0].id, 1);
    EXPECT_EQ(capture.text(), "");
    entries.releaseTextures();
    app.play.level->unloadGame();
}

// An archive opened for its level leaves its picture unloaded while the level
// is in play, and loads it when the viewer shows again: after the level
// closes, or when no level opens.
TEST_F(LevelOpen, APictureWaitsWhileTheLevelOverItIsInPlay)
{
    struct Row {
        const char* archive;
        bool opens;
    };
    for (const Row row : {Row{"L01/sprite.dat", true}, Row{"common/sprite.dat", false}}) {
        ASSERT_TRUE(entries_->switchEntry(indexOf(row.archive), false).ok()) << row.archive;
        ASSERT_GT(entries_->imageCount(), 0u) << row.archive;
        EXPECT_EQ(entries_->frame(0), nullptr) << row.archive;
        EXPECT_TRUE(entries_->openEntryLevel().ok()) << row.archive;
        EXPECT_EQ(inPlay(), row.opens) << row.archive;
        EXPECT_EQ(entries_->frame(0) == nullptr, row.opens) << row.archive;
        if (row.opens) {
            EXPECT_TRUE(entries_->openEntryLevel().ok());
            EXPECT_FALSE(inPlay());
            EXPECT_NE(entries_->frame(0), nullptr);
        }
    }
}

TEST_F(LevelOpen, TheLevelKeyTogglesTheLevelOfALevelArchiveOnly)
{
    log::Capture capture;
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    (void)entries_->openEntryLevel();
    ASSERT_TRUE(inPlay()) << capture.text();
    EXPECT_NE(app_.play.level->playState(), nullptr);
    EXPECT_EQ(app_.view.scroll.x, 0.0f);
    EXPECT_EQ(app_.view.scroll.y, 0.0f);
    (void)entries_->openEntryLevel();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(app_.play.level->playState(), nullptr);
    EXPECT_EQ(levels_.host.current, nullptr);

    ASSERT_TRUE(entries_->switchEntry(indexOf("common/sprite.dat")).ok());
    (void)entries_->openEntryLevel();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(levels_.host.current, nullptr);
    EXPECT_EQ(capture.text(), "");
}

// The start view of L01 (a picture the size of the frame) stays where it is
// through the 300 camera steps a headless run takes before its capture.
TEST_F(LevelOpen, CameraStepsAtTheStartKeepTheViewOfL01)
{
    log::Capture capture;
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    (void)entries_->openEntryLevel();
    ASSERT_TRUE(inPlay()) << capture.text();
    for (int i = 0; i < 300; ++i) app_.play.level->cameraStep();
    EXPECT_EQ(app_.view.scroll.x, 0.0f);
    EXPECT_EQ(app_.view.scroll.y, 0.0f);
    EXPECT_EQ(app_.view.zoom, 1.0f);
    EXPECT_EQ(levels_.host.current->flags.entryPlacement, 0);  // the entry's re-centring was taken
    EXPECT_EQ(capture.text(), "");
}

// A picture whose bytes end early (the open archive's file cut short
// under it) is Truncated and shows nothing; stepping onto it resets the frame and the
// scroll all the same.
TEST_F(LevelOpen, APictureCutShortIsTruncatedAndResetsTheView)
{
    log::Capture capture;
    ASSERT_TRUE(entries_->switchEntry(indexOf("N04/sprite.dat")).ok());
    ASSERT_EQ(entries_->imageCount(), 2u);
    EXPECT_NE(entries_->frame(0), nullptr);
    const std::string file = game.file("dat/N04/sprite.dat");
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100);
    app_.view.scroll = {30.0f, 40.0f};
    app_.viewer.currentFrame = 1;
    entries_->stepImage(1);
    EXPECT_EQ(entries_->imageError(), std::optional<Error>(Error::Truncated));
    EXPECT_EQ(entries_->frame(0), nullptr);
    EXPECT_EQ(app_.viewer.currentFrame, 0u);
    EXPECT_EQ(app_.viewer.frameCount, 0u);
    EXPECT_EQ(app_.view.scroll.x, 0.0f);
    EXPECT_EQ(app_.view.scroll.y, 0.0f);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(LevelOpen, SwitchingArchivesClosesTheOpenLevel)
{
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    (void)entries_->openEntryLevel();
    ASSERT_TRUE(inPlay());
    ASSERT_TRUE(entries_->stepEntry(1).ok());
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(levels_.host.current, nullptr);
}

TEST_F(LevelOpen, ALevelThatCannotBeOpenedLeavesItsErrorLineAndNoLevel)
{
    struct Case {
        std::string archive;
        std::string linePrefix;
        std::optional<std::string> errorName;  // none: any name
    };
    const Case cases[] = {
        {"L02/sprite.dat", "error: level L02: ", std::nullopt},
        {"a/b/sprite.dat", "error: level a/b: ", "NotFound"},
    };
    for (const Case& one : cases) {
        log::Capture capture;
        ASSERT_TRUE(entries_->switchEntry(indexOf(one.archive)).ok()) << one.archive;
        (void)entries_->openEntryLevel();
        EXPECT_FALSE(inPlay()) << one.archive;
        EXPECT_EQ(levels_.host.current, nullptr) << one.archive;
        const std::vector<std::string> lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << one.archive << ": " << capture.text();
        ASSERT_TRUE(lines[0].starts_with(one.linePrefix)) << lines[0];
        const std::string name = lines[0].substr(one.linePrefix.size());
        EXPECT_FALSE(name.empty()) << one.archive;
        if (one.errorName) {
            EXPECT_EQ(name, *one.errorName);
        }
    }
}

TEST_F(LevelOpen, TogglesAndUnloadsReleaseEveryFile)
{
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    // The first opening may keep process-wide files (caches, the renderer's) for good.
    (void)entries_->openEntryLevel();
    (void)entries_->openEntryLevel();
    const size_t before = openFiles();
    for (int i = 0; i < 100; ++i) {
        (void)entries_->openEntryLevel();
        ASSERT_TRUE(inPlay()) << i;
        (void)entries_->openEntryLevel();
    }
    EXPECT_EQ(openFiles(), before);

    (void)entries_->openEntryLevel();
    ASSERT_TRUE(inPlay());
    app_.play.level->unloadGame();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(levels_.host.current, nullptr);
    app_.play.level->unloadGame();
    EXPECT_FALSE(inPlay());
    EXPECT_EQ(openFiles(), before);
}

// The interface loaded as the start-up loads it, with the dialog font of the
// given name and with or without common/sprite.dat (no sprite store), then
// the level of the entry the opener picks: the viewer's l key on L01, or the
// entry --start location:L01 names, as the first entry opens it.
TEST_F(LevelOpen, ALevelOpenedGetsTheDialogFontAndTheSpriteStoreFlag)
{
    const Result<StartPlan> plan = parseStartOption("location:L01", std::nullopt);
    ASSERT_TRUE(plan.ok());
    struct FontCase {
        const char* what;
        const char* fontName;
        const char* archive;
        bool commonSprites;
    };
    const FontCase cases[] = {
        {"l key, sample font", "02_dialog", "L01/sprite.dat", true},
        {"--start, sample font", "02_dialog", plan->archive.c_str(), true},
        {"l key, no such font", "missing_dialog", "L01/sprite.dat", true},
        {"--start, no such font", "missing_dialog", plan->archive.c_str(), true},
        {"l key, no sprite store", "02_dialog", "L01/sprite.dat", false},
        {"--start, neither", "missing_dialog", plan->archive.c_str(), false},
    };
    // The width the sample dialog font's own file gives "A" (a byte it lacks has none).
    const fixtures::SampleArchives archives = fixtures::sampleArchives();
    const auto fontFile = std::ranges::find(archives.at("common/other.dat"), std::string("02_dialog_1.fnt"),
                                            &fixtures::ArchiveFile::name);
    ASSERT_NE(fontFile, archives.at("common/other.dat").end());
    const Result<BitmapFont> sampleFont = BitmapFont::parse(fontFile->bytes);
    ASSERT_TRUE(sampleFont.ok());
    ASSERT_FALSE(sampleFont->glyphs[0x01].present);
    const uint32_t sampleDialogWidthOfA = sampleFont->glyphs['A'].width;
    ASSERT_GT(sampleDialogWidthOfA, 0u);
    loadEntitySource(content_, systemIo());  // the classic texts the sprite store names things by
    const std::string sprites = game.file("dat/common/sprite.dat");
    const std::string aside = game.file("sprite.dat.aside");
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.what);
        log::Capture capture;
        if (!c.commonSprites) std::filesystem::rename(sprites, aside);
        App app;
        rows::UiAssetsRow names = content_.rules.style().interfaceAssets;
        names.dialogFont = c.fontName;
        InterfaceAssets assets;
        const ui::InterfaceSource game = interfaceSource(content_, *drawing_.renderer, systemIo());
        ui::InterfaceSource source{game.renderer, game.io,           game.datFolder,  names,
                                   game.language, game.projectTexts, game.classicMap};
        loadInterface(app, source, assets);
        if (!c.commonSprites) std::filesystem::rename(aside, sprites);
        ASSERT_EQ(app.ui.spriteStore != nullptr, c.commonSprites) << capture.text();
        const bool withFont = std::string_view(c.fontName) == "02_dialog";
        ASSERT_EQ(app.ui.dialogFont != nullptr, withFont);
        RunLevels levels;
        openRunLevels(app, systemIo(), content_, *drawing_.renderer, levels);
        viewer::Entries entries(systemIo(), content_.folders.dat.handle(), *drawing_.renderer, content_.archives, app.view,
                                app.viewer);
        entries.setLevels(app.play.level);
        ASSERT_TRUE(entries.switchEntry(indexOf(c.archive)).ok());
        (void)entries.openEntryLevel();
        ASSERT_TRUE(app.play.inPlay()) << capture.text();
        const level::PlayState& state = *app.play.level->playState();
        const World& world = *levels.host.current;
        if (withFont) {
            EXPECT_EQ(state.dialogFont.font, &app.ui.dialogFont->font.font);
            ASSERT_EQ(state.dialogFont.widths, &app.ui.dialogFont->widths);
            EXPECT_EQ((*state.dialogFont.widths)['A'], sampleDialogWidthOfA);  // the sample font's glyph
            EXPECT_EQ((*state.dialogFont.widths)[0x01], 0u);  // and one it lacks
            EXPECT_EQ(world.dialogWidths, state.dialogFont.widths);
        } else {
            EXPECT_EQ(state.dialogFont.font, nullptr);
            EXPECT_EQ(state.dialogFont.widths, nullptr);
            EXPECT_EQ(world.dialogWidths, nullptr);
        }
        EXPECT_EQ(world.spriteStore, c.commonSprites ? 1 : 0);
        entries.releaseTextures();
        app.play.level->unloadGame();
        assets.release(app);
        EXPECT_EQ(app.ui.dialogFont, nullptr);
    }
}

// F1 flips the App's one hud byte, over the viewer's pictures and over an
// open level alike; the frame's sync hands the level view its copy.
TEST_F(LevelOpen, F1TogglesTheHudLayerTheLevelViewCopies)
{
    viewer::BrowseKeys keys(*entries_, app_.viewer);
    const SettingsLocation nowhere;
    RunInput input(app_, &keys, nullptr, Settings{}, nowhere, InputOptions{}, nullptr);
    platform::Event f1;
    f1.type = platform::EventType::KeyDown;
    f1.key = platform::key::kF1;
    f1.down = true;
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    EXPECT_EQ(app_.view.hudLayer, 0);  // off at start

    ASSERT_TRUE(input.handleEvent(f1).ok());
    EXPECT_EQ(app_.view.hudLayer, 1);
    (void)entries_->openEntryLevel();
    ASSERT_TRUE(inPlay());
    level::PlayState& state = *app_.play.level->playState();
    for (const uint8_t expected : {0, 1, 0}) {
        ASSERT_TRUE(input.handleEvent(f1).ok());
        EXPECT_EQ(app_.view.hudLayer, expected);
        view::syncSettings(viewSettings(app_), state);
        EXPECT_EQ(state.debugOverlays, expected);
    }
}

// In developer mode over an open level, "o" shows and hides the objects and
// Backspace makes the level the party left last the World's pending switch,
// once there is one.
TEST_F(LevelOpen, TheDeveloperKeysToggleTheObjectsAndGoBackToTheLevelLeft)
{
    viewer::BrowseKeys keys(*entries_, app_.viewer);
    const SettingsLocation nowhere;
    RunInput input(app_, &keys, nullptr, Settings{}, nowhere, InputOptions{.dev = true}, nullptr);
    const auto press = [&](uint32_t code) {
        platform::Event event;
        event.type = platform::EventType::KeyDown;
        event.key = code;
        event.down = true;
        ASSERT_TRUE(input.handleEvent(event).ok());
    };
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    (void)entries_->openEntryLevel();
    ASSERT_TRUE(inPlay());
    level::PlayState& state = *app_.play.level->playState();
    for (const uint8_t expected : {0, 1}) {
        press('o');
        EXPECT_EQ(state.showSprites, expected);
    }
    World& world = *levels_.host.current;
    press(platform::key::kBackspace);
    EXPECT_EQ(world.switchTarget, "") << "no level was left yet";
    levels_.host.previousLevel = "L03";
    press(platform::key::kBackspace);
    EXPECT_EQ(world.switchTarget, "L03");
    EXPECT_EQ(app_.play.level->pendingSwitch(), "L03");
}

// A level opened in the run draws its layer with the run's pass over the
// App's raster pool; a render detail of 3 rebuilds the layer at scale 3
// without the fallback's warning, and the next frame runs the pass on it.
class LevelOpenWithModels : public LevelOpen {
protected:
    LevelOpenWithModels() { withModels_ = true; }
};

TEST_F(LevelOpenWithModels, TheRunsLayerPassFollowsTheRenderDetail)
{
    log::Capture capture;
    ASSERT_TRUE(entries_->switchEntry(indexOf("L01/sprite.dat")).ok());
    (void)entries_->openEntryLevel();
    ASSERT_TRUE(inPlay()) << capture.text();
    level::PlayState& state = *app_.play.level->playState();
    ASSERT_TRUE(levels_.layerPass.has_value());
    EXPECT_EQ(state.layerPass, &*levels_.layerPass);
    EXPECT_EQ(levels_.layerPass->pool().workers(), app_.rasterPool().workerCount());
    const layer::LayerState* layer = layer::layerOf(state);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->target.scale, 1u);

    app_.presentation.detail.level = 3;
    view::syncSettings(viewSettings(app_), state);
    EXPECT_EQ(state.layerScale, 3u);
    EXPECT_EQ(layer->target.scale, 3u);
    EXPECT_EQ(layer->target.width, 3 * state.layerWidth);
    ASSERT_TRUE(layer->layerTexture.has_value());
    ASSERT_TRUE(levels_.layerPass->render(state, *drawing_.renderer, {0.0f, 0.0f}).ok());
    EXPECT_TRUE(layer->key.valid);
    EXPECT_TRUE(layer->hasContent);  // the warden and the lantern are drawn, the warden's shadow cast
    // The pillar's depth sprite stands in the background's keys (fixed view, scale 3: the low-resolution keys).
    const auto pillar = layer->depth.sprites.entries.find("pillar");
    ASSERT_NE(pillar, layer->depth.sprites.entries.end());
    EXPECT_TRUE(pillar->second.loaded);
    const uint32_t logicalWidth = layer->target.width / 3;
    const auto keyAt = [&](float x, float y) {
        const uint32_t at = static_cast<uint32_t>(y) * logicalWidth + static_cast<uint32_t>(x);
        return layer->target.lowDepthStore.data[at];
    };
    EXPECT_LT(keyAt(448, 250), keyAt(430, 250) - 100.0f);
    EXPECT_EQ(capture.text().find("actor layer"), std::string::npos) << capture.text();
}

// L01 drawn at start-up and opened from its archive: outside the torch's door
// frame (pos_x 200, pos_y 150) and the lamp's square every pixel is the
// level's background; the frame's opaque pixels sit at that place, and the
// lamp shows one of its two colours whole. The heroes' row stands without
// its model, so that it hides none of the background.
TEST_F(SampleRuns, L01ShowsTheBackgroundAndTheAnimAtItsPlace)
{
    withoutHeroModel(game.path());
    const RgbaImage background = levelPicture(game.path(), "background\\L01.bkg");
    const RgbaImage door = levelPicture(game.path(), "door.spr");
    const InterfaceBoxes boxes = interfaceBoxes(game.path());
    ASSERT_EQ(background.width, 640u);
    ASSERT_EQ(background.height, 480u);
    ASSERT_GT(door.width, 0u);

    const std::vector<std::string> runs[] = {{"--start", "location:L01"}, {"L01/sprite.dat", "--level"}};
    for (const std::vector<std::string>& run : runs) {
        log::Capture capture;
        const std::string shot = out.file(run.back() + ".png");
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--shot", shot});
        ASSERT_TRUE(runViewer(game.path(), args).ok()) << run.front() << "\n" << capture.text();
        const qm::testing::Png png = qm::testing::readPng(shot);
        ASSERT_EQ(png.width, 640) << run.front();
        ASSERT_EQ(png.height, 480) << run.front();
        const L01Match match = matchL01(png, background, door, identityTable(), l01ModelRegions(), boxes);
        EXPECT_EQ(match.differing, 0u) << run.front();
        EXPECT_GT(match.doorPixels, 0u) << run.front();
        EXPECT_NE(lampSquare(png), '?') << run.front() << ": the lamp's square, red or blue";
    }
}

// L01's models at tick 0 where the fixture places them: the warden's box
// pure green save where the pillar's depth stands before it (the background
// shows there, unless depth is off), the lantern's pure blue, and the
// warden's shadow darkening the floor to at most half its brightness.
TEST_F(SampleRuns, L01ModelsShowTheirColoursBehindThePillarAndCastShadows)
{
    namespace yard = fixtures::courtyard;
    const auto inPillar = [&](uint32_t x, uint32_t y) {
        const auto left = static_cast<uint32_t>(fixtures::kPillarX), top = static_cast<uint32_t>(fixtures::kPillarY);
        return x >= left && x < left + fixtures::kPillarWidth && y >= top && y < top + fixtures::kPillarHeight;
    };
    const auto green = [](const uint8_t* p) { return p[0] == 0 && p[2] == 0 && p[1] > 0; };
    const auto blue = [](const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] > 0; };
    const RgbaImage background = levelPicture(game.path(), "background\\L01.bkg");
    ASSERT_EQ(background.width, 640u);
    const auto backgroundAt = [&](uint32_t x, uint32_t y) {
        return background.pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
    };
    const std::vector<ModelRegion> regions = l01ModelRegions();
    const InterfaceBoxes interface = interfaceBoxes(game.path());
    const ModelRegion& warden = regions[0];
    const ModelRegion& lantern = regions[1];
    // L01's keys put depth 29,000 at height 0: the wall, the floor and the
    // sky lie below 0.
    const std::vector<uint16_t> depths = yard::depths();
    const auto belowZero = [&](uint32_t x, uint32_t y) {
        return yard::heightOfDepth(depths[static_cast<size_t>(y) * 640 + x]) < 0.0f;
    };

    // The colours the models must show are ones the background never has there.
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            if (warden.silhouetteInside(x, y) >= 1.0) {
                ASSERT_FALSE(green(backgroundAt(x, y))) << x << "," << y;
            }
            if (lantern.silhouetteInside(x, y) >= 1.0) {
                ASSERT_FALSE(blue(backgroundAt(x, y))) << x << "," << y;
            }
        }

    for (const bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "with depth" : "--no-depth");
        log::Capture capture;
        const std::string shot = out.file(depth ? "models.png" : "flat.png");
        std::vector<std::string> args = {"--start", "location:L01", "--shot", shot};
        if (!depth) args.insert(args.begin(), "--no-depth");
        ASSERT_TRUE(runViewer(game.path(), args).ok()) << capture.text();
        const qm::testing::Png png = qm::testing::readPng(shot);
        ASSERT_EQ(png.width, 640);
        ASSERT_EQ(png.height, 480);
        size_t greenPixels = 0, hiddenPixels = 0, bluePixels = 0, shadowPixels = 0;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t x = 0; x < 640; ++x) {
                if (interface.holds(x, y)) continue;
                const uint8_t* got = png.at(static_cast<int>(x), static_cast<int>(y));
                const uint8_t* want = backgroundAt(x, y);
                if (warden.silhouetteInside(x, y) >= 1.0) {
                    if (depth && inPillar(x, y)) {
                        EXPECT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << x << "," << y;
                        ++hiddenPixels;
                    } else {
                        EXPECT_TRUE(green(got)) << x << "," << y;
                        ++greenPixels;
                    }
                }
                if (lantern.silhouetteInside(x, y) >= 1.0) {
                    EXPECT_TRUE(blue(got)) << x << "," << y;
                    ++bluePixels;
                }
                const bool nearSilhouette = warden.silhouetteInside(x, y) > -1.0 ||
                                            lantern.silhouetteInside(x, y) > -1.0;
                if (depth && warden.shadowInside(x, y) >= 4.0 && !nearSilhouette && !inPillar(x, y) &&
                    belowZero(x, y)) {
                    EXPECT_TRUE(got[0] <= want[0] && got[1] <= want[1] && got[2] <= want[2]) << x << "," << y;
                    EXPECT_LE(2 * (got[0] + got[1] + got[2]), want[0] + want[1] + want[2]) << x << "," << y;
                    ++shadowPixels;
                }
            }
        EXPECT_GT(greenPixels, 0u);
        // The lantern stands at the frame's foot: the HUD bar covers it.
        if (interface.barTop == 480) {
            EXPECT_GT(bluePixels, 0u);
        }
        if (depth) {
            EXPECT_GT(hiddenPixels, 0u);
            EXPECT_GT(shadowPixels, 0u);
        }
    }
}

// At render detail 3 the layer is made at scale 3 for the whole window, with
// no fallback warning, and the capture is taken at that size.
TEST_F(SampleRuns, L01AtDetailThreeRunsTheLayerAtScaleThree)
{
    log::Capture capture;
    const std::string shot = out.file("hires.png");
    ASSERT_TRUE(runViewer(game.path(), {"--hires", "3", "--start", "location:L01", "--shot", shot}).ok())
        << capture.text();
    const qm::testing::Png png = qm::testing::readPng(shot);
    EXPECT_EQ(png.width, 1920);
    EXPECT_EQ(png.height, 1440);
    EXPECT_EQ(capture.text().find("actor layer"), std::string::npos) << capture.text();
}

// The viewer's keys over an open level: "]" closes it and steps to the next
// archive (L02, whose World cannot be made, so that the level key then
// writes its error line); the level key on L01 twice leaves nothing open.
TEST_F(SampleRuns, TheArchiveKeysCloseTheOpenLevel)
{
    struct Case {
        std::string script;
        bool l02Error;
    };
    const Case cases[] = {
        {"p l; p ]; p l; q", true},
        {"p l; p l; p ]; q", false},
        {"p l; p l; p l; p [; p ]; p ]; p l; q", true},
    };
    for (const Case& one : cases) {
        log::Capture capture;
        EXPECT_TRUE(runViewer(game.path(), {"L01/sprite.dat", "--input", one.script}).ok())
            << one.script << "\n" << capture.text();
        const std::string text = capture.text();
        EXPECT_EQ(text.find("error: level L02: ") != std::string::npos, one.l02Error) << one.script << "\n" << text;
    }
}

} // namespace
} // namespace qm::app
