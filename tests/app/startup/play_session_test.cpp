// The application's level session over the World host and the play slot,
// with the level's sounds through the engine's mixer and sound cache.
#include "app/startup/play_session.h"

#include "core/objects/host.h"
#include "ui/panels/experience_panel.h"

#include "audio/clip_cache.h"
#include "audio/software_mixer.h"
#include "fixtures/counting_sound_source.h"

#include "core/world_harness.h"
#include "fixtures/archive_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

class PlaySessionTest : public ::testing::Test {
protected:
    testing::TempDir dat;
    files::Dir datDir;
    testing::WorldHarness harness;
    World& world = harness.world;
    WorldHost host;
    level::PlaySlot slot;
    platform::FPoint scroll;
    float zoom = 1.0f;
    level::ViewCamera camera;
    uint64_t lastSeenTick = 0;
    uint64_t idleChatter = 0;
    uint64_t viewerIndex = 0;
    std::unique_ptr<app::PlaySession> session;

    void SetUp() override
    {
        // A level with its sprite archive and nothing to draw: no renderer is needed.
        ASSERT_TRUE(fixtures::writeArchive(dat.file("L01/sprite.dat"), std::vector<fixtures::ArchiveFile>{}).ok());
        auto opened = files::Dir::open(nullptr, dat.path());
        ASSERT_TRUE(opened.ok());
        datDir = std::move(opened).value();
        world.levelName = "L01";
        level::EnterContext parts;
        parts.viewerIndex = &viewerIndex;
        parts.scroll = &scroll;
        parts.zoom = &zoom;
        parts.camera = &camera;
        parts.lastSeenTick = &lastSeenTick;
        parts.idleChatter = &idleChatter;
        parts.playMode = true;
        parts.sources.io = &systemIo();
        parts.sources.dataFolder = dirHandleOf(datDir);
        session = std::make_unique<app::PlaySession>(host, slot, parts);
    }
};

TEST_F(PlaySessionTest, WithoutAWorldNothingIsInPlay)
{
    EXPECT_FALSE(session->inPlay());
    EXPECT_EQ(session->worldIdentity(), nullptr);
    EXPECT_EQ(session->tickCount(), 0u);
    const Status ticked = session->tick();
    ASSERT_FALSE(ticked.ok());
    EXPECT_EQ(ticked.error(), Error::NoWorld);
    EXPECT_EQ(session->enter(true).error(), Error::NoWorld);
    EXPECT_TRUE(session->takeRequestedVideos().empty());
    EXPECT_FALSE(session->creditsRequested());
    session->appendSoundRequest("door");
    // The clock stands apart from any play state.
    EXPECT_EQ(&session->playClock(), &session->playClock());
}

TEST_F(PlaySessionTest, AnEnteredLevelTicksOnThePlayStatesClock)
{
    host.current = &world;
    ASSERT_TRUE(session->enter(true).ok());
    ASSERT_TRUE(session->inPlay());
    EXPECT_EQ(&session->playClock(), &slot.state->clock);
    EXPECT_EQ(session->worldIdentity(), &world);
    EXPECT_EQ(world.playMode, 1);
    const uint64_t before = session->tickCount();
    ASSERT_TRUE(session->tick().ok());
    EXPECT_EQ(session->tickCount(), before + 1);

    host.current = nullptr;  // the harness owns its World
    session->unloadGame();
    EXPECT_FALSE(session->inPlay());
    EXPECT_EQ(slot.state, nullptr);
}

// A member's pending experience opens the stats panel with its points; the
// World's experience window and the HUD record follow the panel until the
// HUD's close request slides it out.
TEST_F(PlaySessionTest, ExperienceGainsOpenTheStatsPanel)
{
    Object* hero = harness.make("Ann", HostKind::Actor, nullptr, [](ClassRecord& record) { record.heroFlags = 1; });
    hero->host->actor.pendingExperience = 5;
    host.current = &world;
    ASSERT_TRUE(session->enter(true).ok());
    ui::UiRuntime runtime;
    ui::UiRuntime* runtimeSlot = nullptr;
    ui::HudFlags hud;
    ui::HudFlags* hudSlot = &hud;
    ui::StatsExperiencePanel panel(runtimeSlot, ui::SlidePlaces{});
    world.tickServices.experience = &panel;
    session->setCameraSources({.hud = &hudSlot, .interface = &runtimeSlot});
    session->showExperienceGains();
    EXPECT_EQ(hero->host->actor.pendingExperience, 5) << "no interface, no panel";

    runtimeSlot = &runtime;
    session->showExperienceGains();
    const ui::BattleMenuSlide& stats = runtime.statsPanels[ui::kPlayViewStats];
    EXPECT_EQ(hero->host->actor.pendingExperience, 0);
    EXPECT_EQ(stats.heroName, "Ann");
    EXPECT_EQ(stats.points, 5);
    EXPECT_EQ(world.flags.experienceWindowOpen, 1);
    session->showExperienceGains();
    EXPECT_EQ(world.flags.experienceWindowOpen, 1) << "the panel shows the amount";
    EXPECT_TRUE(hud.modalPanelOpen);
    EXPECT_TRUE(hud.experienceShown);

    hud.experienceCloseRequest = true;
    session->showExperienceGains();
    EXPECT_FALSE(stats.distributing);
    EXPECT_EQ(world.flags.experienceWindowOpen, 0);
    EXPECT_FALSE(hud.experienceShown);

    host.current = nullptr;  // the harness owns its World
    session->unloadGame();
}

// The game's unload frees every kept play state and keeps the map's storage
// for the next game's levels; a second unload finds nothing to free.
TEST_F(PlaySessionTest, UnloadingTheGameEmptiesTheKeptStatesAndKeepsTheirMap)
{
    for (const char* name : {"L01", "L02", "L03", "L04"}) slot.kept.emplace(name, std::make_unique<level::PlayState>());
    const size_t buckets = slot.kept.bucket_count();
    session->unloadGame();
    EXPECT_TRUE(slot.kept.empty());
    EXPECT_EQ(slot.kept.bucket_count(), buckets);
    EXPECT_EQ(host.current, nullptr);
    session->unloadGame();
    EXPECT_TRUE(slot.kept.empty());
    EXPECT_FALSE(session->inPlay());
}

TEST_F(PlaySessionTest, TheWorldsRequestListsAreTakenOnce)
{
    host.current = &world;
    world.sound.videos.push_back({.name = "intro", .x = -1000, .y = 20, .doubleHeight = 1});
    world.sound.videos.push_back({.name = "outro", .x = 5, .y = 6});
    const std::vector<level::VideoRequest> videos = session->takeRequestedVideos();
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos[0].name, "intro");
    EXPECT_EQ(videos[0].x, -1000);
    EXPECT_EQ(videos[0].y, 20);
    EXPECT_TRUE(videos[0].doubleHeight);
    EXPECT_EQ(videos[1].name, "outro");
    EXPECT_FALSE(videos[1].doubleHeight);
    EXPECT_TRUE(world.sound.videos.empty());
    EXPECT_TRUE(session->takeRequestedVideos().empty());

    world.play.screen.endOfGame = 1;
    EXPECT_TRUE(session->creditsRequested());
    session->clearCreditsRequest();
    EXPECT_FALSE(session->creditsRequested());

    {
        std::string name = "door";
        session->appendSoundRequest(name);
        name = "xxxx";  // the request keeps its own copy
    }
    ASSERT_EQ(world.sound.sounds.size(), 1u);
    EXPECT_EQ(world.sound.sounds[0].name, "door");
    EXPECT_EQ(world.sound.sounds[0].loop, 0);
}

// The level's sounds through the session: the frame's update plays the
// World's requests; a cutscene stops the looping sounds and music and drops
// the record with the music requests; afterwards the record is made again
// and, with resume, the level's music starts once more.
TEST_F(PlaySessionTest, TheLevelsSoundsStopForACutsceneAndComeBack)
{
    fixtures::CountingSoundSource source;
    source.add(true, "L01.mp3", 44100);
    source.add(false, "door.wav", 100);
    audio::SoftwareMixer mixer;
    audio::ClipCache cache(&source);
    const level::AudioContext audio{&mixer, &cache, {}, true};
    level::EnterContext parts;
    parts.viewerIndex = &viewerIndex;
    parts.scroll = &scroll;
    parts.zoom = &zoom;
    parts.camera = &camera;
    parts.lastSeenTick = &lastSeenTick;
    parts.idleChatter = &idleChatter;
    parts.sources.io = &systemIo();
    parts.sources.dataFolder = dirHandleOf(datDir);
    parts.sources.audio = &audio;
    app::PlaySession withSound(host, slot, parts);
    host.current = &world;
    ASSERT_TRUE(withSound.enter(false).ok());
    ASSERT_TRUE(slot.state->audio.has_value());
    const std::optional<uint32_t> music = slot.state->audio->musicVoice;
    ASSERT_TRUE(music.has_value());
    EXPECT_TRUE(mixer.hasVoice(*music));

    withSound.appendSoundRequest("door");
    ASSERT_TRUE(withSound.updateSounds(0.0f, 0.0f).ok());
    EXPECT_EQ(mixer.groupVoiceCount(audio::VoiceGroup::Effects), 1u);

    world.sound.music.push_back(MusicRequest{"theme", 0});
    world.play.musicFade = 1;
    world.play.levelMusicResume = 1;
    withSound.stopLevelSounds();
    EXPECT_FALSE(mixer.hasVoice(*music));
    EXPECT_FALSE(slot.state->audio.has_value());
    EXPECT_TRUE(world.sound.music.empty());
    EXPECT_EQ(world.play.musicFade, 0);
    EXPECT_EQ(world.play.levelMusicResume, 0);
    // Without the record the frame's update plays nothing.
    withSound.appendSoundRequest("door");
    ASSERT_TRUE(withSound.updateSounds(0.0f, 0.0f).ok());
    EXPECT_EQ(world.sound.sounds.size(), 1u);

    withSound.restoreLevelSounds(false);
    ASSERT_TRUE(slot.state->audio.has_value());
    EXPECT_EQ(mixer.groupVoiceCount(audio::VoiceGroup::Music), 0u);
    withSound.restoreLevelSounds(true);
    EXPECT_EQ(mixer.groupVoiceCount(audio::VoiceGroup::Music), 1u);
    EXPECT_EQ(slot.state->audio->currentMusic, "L01");
    EXPECT_EQ(source.loads, (std::vector<std::string>{"voice L01.mp3", "sound door.wav"}));

    host.current = nullptr;  // the harness owns its World
    withSound.unloadGame();
}

} // namespace
} // namespace qm
