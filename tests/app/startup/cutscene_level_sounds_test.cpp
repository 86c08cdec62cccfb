// A scene's film over a level in play: the level's looping sounds, its music
// requests and the sound effects stop while the film plays, and when the
// sequence ends the level gets its audio record back, with its music again
// when the film asked for it.
#include "app/loop/app.h"
#include "app/loop/video_queue.h"
#include "app/startup/play_session.h"

#include "audio/clip_cache.h"
#include "audio/software_mixer.h"
#include "core/world_harness.h"
#include "fixtures/archive_writer.h"
#include "fixtures/counting_sound_source.h"
#include "level/play/play_state.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

// Never reports its end, so the film plays until the test calls finishVideo().
class SceneFilm final : public video::VideoPlayer {
public:
    void advance(double) override {}
    bool finished() const override { return false; }
    const audio::Sound* soundTrack() const override { return &track_; }

private:
    // One second of constant stereo sound: 88,200 samples over 2 channels at 44,100 a second. The
    // film owns it, and soundTrack() hands out a pointer that is valid only as long as the film.
    audio::Sound track_{std::vector<int16_t>(44'100 * 2, 100), 2, 44'100};
};

// Accepts every name as its own path and ignores the size arguments, so no film file is needed on
// disk.
class SceneFilms final : public video::VideoBackend {
public:
    std::optional<std::string> resolvePath(std::string_view name) override { return std::string(name); }
    std::unique_ptr<video::VideoPlayer> open(std::string_view, int32_t, int32_t, bool) override
    {
        return std::make_unique<SceneFilm>();
    }
};

// The bool parameter is the request's resume flag. Members are destroyed in reverse order, so
// those that hold pointers to others are declared after them: the cache after its source, the
// context after the mixer and cache, the session after the host and slot.
class CutsceneOverPlay : public ::testing::TestWithParam<bool> {
protected:
    // The audio first: the play state stops its voices when it goes.
    fixtures::CountingSoundSource source;
    audio::ClipCache cache{&source};
    audio::SoftwareMixer mixer;
    level::AudioContext context{&mixer, &cache, {}, true};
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
    SceneFilms films;
    app::App app;

    void SetUp() override
    {
        // An archive without entries is enough for the level to be entered.
        ASSERT_TRUE(fixtures::writeArchive(dat.file("L01/sprite.dat"), std::vector<fixtures::ArchiveFile>{}).ok());
        auto opened = files::Dir::open(nullptr, dat.path());
        ASSERT_TRUE(opened.ok());
        datDir = std::move(opened).value();
        // Named after the level, this clip becomes the music that enter() starts; the test relies
        // on that voice being there.
        source.add(true, "L01.mp3", 44'100);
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
        parts.sources.audio = &context;
        session = std::make_unique<app::PlaySession>(host, slot, parts);
        host.current = &world;
        ASSERT_TRUE(session->enter(true).ok());
        // The app only borrows the session; the fixture keeps ownership.
        app.play.level = session.get();
        app.sound.mixer = &mixer;
        app.sound.live = true;
        app.video.backend = &films;
    }

    app::CutsceneParts parts() { return {app.video, app.sound, app.play, app.platform}; }
    // Valid only while the slot holds a state, which SetUp() ensures through enter().
    level::PlayState& state() { return *slot.state; }
};

TEST_P(CutsceneOverPlay, TheLevelFallsSilentAndComesBack)
{
    const bool resume = GetParam();
    ASSERT_TRUE(state().audio.has_value());
    ASSERT_TRUE(state().audio->musicVoice.has_value());
    // The id is copied now because the film clears the audio record, and the old voice must still
    // be looked up afterwards.
    const uint32_t levelMusic = *state().audio->musicVoice;
    const audio::Sound* effect = cache.get(audio::SoundCollection::Voices, "L01", ".mp3");
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(mixer.play(audio::VoiceGroup::Effects, *effect, true, 1.0f, 0.0f).ok());
    // The request and the fade are set to non-empty values first, so finding them cleared later
    // shows that starting the film did it.
    world.sound.music.push_back({"battle", 0});
    world.play.musicFade = 1;

    app.video.queue.push_back(level::VideoRequest{"scene.avi", 0, 0, false, resume});
    app::playNextVideo(parts());
    ASSERT_TRUE(app.videoPlaying());
    EXPECT_FALSE(state().audio.has_value());
    EXPECT_FALSE(mixer.hasVoice(levelMusic));
    EXPECT_EQ(mixer.groupVoiceCount(audio::VoiceGroup::Effects), 0u);
    EXPECT_TRUE(world.sound.music.empty());
    EXPECT_EQ(world.play.musicFade, 0);
    // The film's own sound plays as music.
    ASSERT_TRUE(app.video.player->voiceId.has_value());
    EXPECT_TRUE(mixer.hasVoice(*app.video.player->voiceId));
    // Exactly one voice: the film's sound has replaced the level's music and does not play beside
    // it.
    EXPECT_EQ(mixer.groupVoiceCount(audio::VoiceGroup::Music), 1u);

    // The queue held a single request, so ending this film ends the sequence and the level gets
    // its audio back.
    app::finishVideo(parts(), false);
    EXPECT_FALSE(app.videoPlaying());
    ASSERT_TRUE(state().audio.has_value());
    EXPECT_EQ(state().audio->musicVoice.has_value(), resume);
    // With resume the one voice is the level's music, since the film's has stopped; without it the
    // count of 0 shows that neither is left, although the audio record is back.
    EXPECT_EQ(mixer.groupVoiceCount(audio::VoiceGroup::Music), resume ? 1u : 0u);
}

// Bool() runs the test twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutResume, CutsceneOverPlay, ::testing::Bool());

} // namespace
} // namespace qm
