// Play mode's start: the options file lands in the linked values, the slots
// are scanned, the menu opens on its first page and the films are queued.
#include "app/loop/app.h"
#include "app/startup/play_start.h"
#include "audio/software_mixer.h"
#include "loaders/store/io.h"

#include "app/loop_fakes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::app {
namespace {

// Stands in for the game's assets and records what startPlay hands over. The menu state is open to
// the test, which can fill it with old values beforehand and see whether they were reset.
class FakeAssets final : public PlayAssets {
public:
    // Holds pointers to the live option values, so it is of use only while the App and the mixer
    // behind them exist.
    OptionLinks links;
    // One entry per call: the size tells how often the slots were scanned, and an empty optional
    // records a scan without a saves folder.
    std::vector<std::optional<std::string>> scans;
    ui::MenuState menuState;

    void linkOptions(const OptionLinks& given) override { links = given; }
    void scanSaveSlots(const std::optional<std::string>& folder) override { scans.push_back(folder); }
    ui::MenuState& menu() override { return menuState; }
};

// A film that never finishes, so the first one opened stays on and the next has to remain in the
// queue.
class Film final : public video::VideoPlayer {
public:
    void advance(double) override {}
    bool finished() const override { return false; }
    const audio::Sound* soundTrack() const override { return nullptr; }
};

class Films final : public video::VideoBackend {
public:
    std::vector<std::string> opened;
    // Returns the name unchanged, so the opened list can be compared with the names in the
    // request.
    std::optional<std::string> resolvePath(std::string_view name) override { return std::string(name); }
    std::unique_ptr<video::VideoPlayer> open(std::string_view path, int32_t, int32_t, bool) override
    {
        opened.emplace_back(path);
        return std::make_unique<Film>();
    }
};

// Reduces the waiting films to their names, in queue order.
std::vector<std::string> queuedNames(const App& app)
{
    std::vector<std::string> names;
    for (const level::VideoRequest& entry : app.video.queue) names.push_back(entry.name);
    return names;
}

TEST(PlayStart, OptionsFileSetsTheLinkedValuesAndTheMenuOpens)
{
    qm::testing::TempDir saves;
    qm::testing::writeFileText(saves.file("options.cfg"), "sfx 20\nmusic 250\nshadows 0\ngamma 150\n");
    qm::testing::ScopedEnv savesEnv("QUILLMOOR_SAVES", saves.path().c_str());
    App app;
    loop_testing::FakeMixer mixer;
    app.sound.mixer = &mixer;
    FakeAssets assets;
    // Leftovers of an earlier menu: page, selection and scroll must all be back at 0 after the
    // start.
    assets.menuState.page = 3;
    assets.menuState.selectedItem[4] = 2;
    assets.menuState.scroll[1] = 9;

    startPlay(app, systemIo(), PlayStartRequest{&assets, true});

    // The group order is sfx first, then music: 20 percent becomes 0.2, and 250 percent is held at
    // 1.0.
    EXPECT_FLOAT_EQ(mixer.volumes[0], 0.2f);
    EXPECT_FLOAT_EQ(mixer.volumes[1], 1.0f);
    EXPECT_FLOAT_EQ(mixer.volumes[2], 1.0f);
    EXPECT_FALSE(app.presentation.shadowsOn);
    EXPECT_FLOAT_EQ(app.presentation.gamma.gamma, 150.0f);
    // The addresses are compared, not the values: a change made through a link has to reach the
    // mixer and the gamma in use, not a copy.
    EXPECT_EQ(assets.links.volumes[1], &mixer.volumes[1]);
    EXPECT_EQ(assets.links.gamma, &app.presentation.gamma.gamma);
    ASSERT_EQ(assets.scans.size(), 1u);
    EXPECT_EQ(assets.scans[0], saves.path());
    EXPECT_EQ(app.run.savesFolder, saves.path());
    EXPECT_TRUE(app.menuOpen());
    EXPECT_EQ(assets.menuState.page, 0);
    EXPECT_EQ(assets.menuState.selectedItem[4], 0);
    EXPECT_EQ(assets.menuState.scroll[1], 0);
    EXPECT_TRUE(app.video.queue.empty()) << "a capture queues no films";
}

// The run's own mixer: a volume past 100 leaves the effects at full volume,
// a gamma past 400 is held there.
TEST(PlayStart, OutOfRangeOptionsAreHeldAtTheirLimitsOnTheRunsMixer)
{
    struct OptionsCase {
        const char* text;
        float effects;
        float gamma;
    };
    // The second case lies inside the limits and must pass through unchanged: 40 percent is 0.4,
    // and a gamma of 50 is not raised to the default of 100.
    const OptionsCase cases[] = {
        {"sfx 250\ngamma 999\n", 1.0f, 400.0f},
        {"sfx 40\ngamma 50\n", 0.4f, 50.0f},
    };
    // Folder, App and mixer are made anew for each case, so the volume and gamma of one case
    // cannot satisfy the next.
    for (const OptionsCase& c : cases) {
        qm::testing::TempDir saves;
        qm::testing::writeFileText(saves.file("options.cfg"), c.text);
        qm::testing::ScopedEnv savesEnv("QUILLMOOR_SAVES", saves.path().c_str());
        App app;
        audio::SoftwareMixer mixer;
        app.sound.mixer = &mixer;
        FakeAssets assets;
        startPlay(app, systemIo(), PlayStartRequest{&assets, true});
        EXPECT_FLOAT_EQ(mixer.groupVolume(audio::VoiceGroup::Effects), c.effects) << c.text;
        EXPECT_FLOAT_EQ(mixer.groupVolume(audio::VoiceGroup::Music), 1.0f) << c.text;
        EXPECT_FLOAT_EQ(app.presentation.gamma.gamma, c.gamma) << c.text;
    }
}

TEST(PlayStart, WithoutASavesFolderTheSlotsAreStillScannedAndTheFilmsQueue)
{
    // A path of 600 characters is too long to be accepted, so the start goes on with no saves
    // folder and no options file to read.
    const std::string longPath(600, 'x');
    qm::testing::ScopedEnv saves("QUILLMOOR_SAVES", longPath.c_str());
    App app;
    Films films;
    app.video.backend = &films;
    FakeAssets assets;
    app.presentation.shadowsOn = false; // the rules turned shadows off

    // The film list is split at commas and the space after a comma is dropped, as the queued
    // "logo.avi" shows.
    startPlay(app, systemIo(), PlayStartRequest{&assets, false, "intro.avi, logo.avi"});

    ASSERT_EQ(assets.scans.size(), 1u);
    EXPECT_FALSE(assets.scans[0].has_value());
    EXPECT_FALSE(app.run.savesFolder.has_value());
    // With no options file, a value set before the start stays as it was; the options' own
    // default, shadows on, must not overwrite it.
    EXPECT_FALSE(app.presentation.shadowsOn);
    EXPECT_EQ(films.opened, std::vector<std::string>{"intro.avi"}) << "the first film starts at once";
    EXPECT_EQ(queuedNames(app), std::vector<std::string>{"logo.avi"});
}

TEST(PlayStart, ViewerModeTouchesNothing)
{
    App app;
    // A request without assets is viewer mode: no folder is looked up, the menu stays shut and no
    // film is queued.
    startPlay(app, systemIo(), PlayStartRequest{nullptr, false});
    EXPECT_FALSE(app.run.savesFolder.has_value());
    EXPECT_FALSE(app.menuOpen());
    EXPECT_TRUE(app.video.queue.empty());
}

} // namespace
} // namespace qm::app
