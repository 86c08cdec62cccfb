/*
 * Checks that shutdown() releases everything in one fixed order and that deinitApp() ends a
 * playing video. The startup records are closures and the output is a recorder; both append names
 * to one shared vector, so a single comparison fixes how the two kinds of step interleave. The
 * app's own release leaves no name there, so it is checked through the rig's unload count and the
 * state of the thread pool.
 */
#include "app/output/shutdown.h"

#include "app/loop_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::app {
namespace {

class RecordingOutput final : public RunOutput {
public:
    explicit RecordingOutput(std::vector<std::string>& calls, App& app) : calls_(calls), app_(app) {}
    // Starts true, so the test also fails if destroyRenderer() is not called at all.
    bool poolAliveAtRendererEnd = true;

    void destroyAudioStream() override { calls_.push_back("audio stream"); }
    void destroyRenderer() override
    {
        // The pool has to be looked at during this call: once shutdown() has returned, a null
        // pointer no longer tells whether the pool or the renderer went first.
        poolAliveAtRendererEnd = app_.threadPool != nullptr;
        calls_.push_back("renderer");
    }
    void destroyWindow() override { calls_.push_back("window"); }
    void quitSdl() override { calls_.push_back("sdl"); }

private:
    std::vector<std::string>& calls_;
    App& app_;
};

TEST(Shutdown, FollowsTheTeardownOrder)
{
    loop_testing::LoopRig rig;
    std::vector<std::string> calls;
    // The name is captured by value, but the vector by reference, so it must outlive the records.
    const auto record = [&calls](const char* name) { return [&calls, name] { calls.emplace_back(name); }; };
    StartupRecords records;
    records.gameAssets = record("game assets");
    records.textureSetPair = record("safe keypad textures");
    records.spriteStore = record("sprite store");
    records.uiTextures = record("hud");
    records.textureMaps = record("texture maps");
    records.textureSourceCache = record("texture source cache");
    records.namedAssetCache = record("model cache");
    records.soundCache = record("sound cache");
    records.mixerVoices = record("mixer voices");
    records.modsGameDir = record("mods game dir");
    records.modsUserDir = record("mods user dir");
    records.viewerArchiveList = record("viewer archives");
    records.datFolder = record("dat folder");
    records.contentFolder = record("content folder");
    (void)rig.app.rasterPool();
    RecordingOutput output(calls, rig.app);

    shutdown(rig.app, records, output);

    // The output's steps fall between the records: the audio stream ends before the sound cache,
    // and the renderer, window and SDL go after the mixer voices but before the folders.
    const std::vector<std::string> expected = {
        "game assets", "safe keypad textures", "sprite store", "hud",          "texture maps",
        "texture source cache", "model cache", "audio stream", "sound cache", "mixer voices",
        "renderer", "window", "sdl", "mods game dir", "mods user dir", "viewer archives",
        "dat folder", "content folder",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(rig.level.unloads, 1); // the App's release comes before everything
    EXPECT_FALSE(output.poolAliveAtRendererEnd);
}

TEST(Shutdown, AbsentRecordsAreSkipped)
{
    App app;
    std::vector<std::string> calls;
    // No closure is set, so only the output's four calls may appear.
    StartupRecords records;
    RecordingOutput output(calls, app);
    shutdown(app, records, output);
    const std::vector<std::string> expected = {"audio stream", "renderer", "window", "sdl"};
    EXPECT_EQ(calls, expected);
}

TEST(Shutdown, AppReleaseStopsTheVideoAndItsVoice)
{
    class Film final : public video::VideoPlayer {
    public:
        void advance(double) override {}
        // The film does not end by itself, so only deinitApp() can stop it.
        bool finished() const override { return false; }
        const audio::Sound* soundTrack() const override { return nullptr; }
    };
    loop_testing::LoopRig rig;
    rig.app.sound.live = true;
    const uint32_t voice = *rig.mixer.play(audio::VoiceGroup::Music, *reinterpret_cast<const audio::Sound*>(&rig), false, 1, 0);
    rig.app.video.player = std::make_unique<Film>();
    rig.app.video.player->voiceId = voice;
    rig.app.video.queue.push_back(level::VideoRequest{"intro.avi"});
    deinitApp(rig.app);
    EXPECT_FALSE(rig.app.videoPlaying());
    EXPECT_TRUE(rig.app.video.queue.empty());
    EXPECT_FALSE(rig.mixer.hasVoice(voice));
    deinitApp(rig.app); // twice is harmless
}

} // namespace
} // namespace qm::app
