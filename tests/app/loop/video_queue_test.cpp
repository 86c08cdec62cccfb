/*
 * Follows videos from a list of names to playback and back to the game. queueVideos turns names
 * into requests, taking position, height and captions from a table that is either built in or
 * given by a project. playNextVideo starts the first entry that can be opened, and finishVideo
 * ends it and moves on to the next or drops them all. The fake backend decides which names fail.
 */
#include "app/loop/app.h"
#include "app/loop/video_queue.h"

#include "app/loop_fakes.h"
#include "rules/loading/loader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qm::app {
namespace {

class QueuedFilm final : public video::VideoPlayer {
public:
    explicit QueuedFilm(bool withSound) : sound_(withSound) {}
    void advance(double) override {}
    // The film does not end by itself, so in these tests it stops only through finishVideo.
    bool finished() const override { return false; }
    const audio::Sound* soundTrack() const override { return sound_ ? reinterpret_cast<const audio::Sound*>(this) : nullptr; }

private:
    bool sound_;
};

// Files exist for every name but "missing.avi"; "broken.avi" does not open.
class Backend final : public video::VideoBackend {
public:
    // Holds only the paths that produced a player, in the order they were opened.
    std::vector<std::string> opened;
    std::optional<std::string> resolvePath(std::string_view name) override
    {
        // An entry can fail at two points: here no path is found, while in open a path exists but
        // no player comes back. The queue has to get past both.
        if (name == "missing.avi") return std::nullopt;
        return "/game/avi/" + std::string(name);
    }
    std::unique_ptr<video::VideoPlayer> open(std::string_view path, int32_t, int32_t, bool) override
    {
        if (path.ends_with("broken.avi")) return nullptr;
        opened.emplace_back(path);
        return std::make_unique<QueuedFilm>(true);
    }
};

// The parts refer to the App's own state, so what the video functions change can be checked on the
// App afterwards.
CutsceneParts parts(App& app) { return {app.video, app.sound, app.play, app.platform}; }

TEST(VideoQueue, NamesBecomeEntriesThroughTheTable)
{
    App app;
    // Blanks and commas both separate names, and the empty pieces between or after them add no
    // entry, which leaves three.
    queueVideos(app.video, videoTable(nullptr), " intro.avi,,INTRO.AVI own.avi,");
    ASSERT_EQ(app.video.queue.size(), 3u);
    const level::VideoRequest& second = app.video.queue[1];
    // The table is matched without regard to case, and the request carries the name in small
    // letters.
    EXPECT_EQ(second.name, "intro.avi");
    EXPECT_EQ(second.y, 60);
    EXPECT_TRUE(second.doubleHeight);
    const level::VideoRequest& third = app.video.queue[2];
    EXPECT_EQ(third.name, "own.avi");
    // A name the table does not know is still queued, at (0, 0) and normal height.
    EXPECT_EQ(third.x, 0);
    EXPECT_EQ(third.y, 0);
    EXPECT_FALSE(third.doubleHeight);
    queueVideos(app.video, videoTable(nullptr), "logo1.avi");
    EXPECT_EQ(app.video.queue.back().x, -1000);
}

TEST(VideoQueue, AProjectsVideoBlocksGiveTheTable)
{
    // A project's own video blocks replace the built-in table as a whole and are not merged with
    // it. The built-in row puts intro.avi at y 60 with double height, and neither value may appear
    // here.
    rules::RulesState rules;
    const rules::Source sources[] = {{"game.qms", R"(
game g {
    start = "L01";
    intro = [Video(name = "opening.avi", y = 40, double = true), Video(name = "cards.avi", caption = true)];
}
)"}};
    ASSERT_TRUE(rules::load(rules, sources).ok());
    App app;
    queueVideos(app.video, videoTable(&rules), "OPENING.AVI intro.avi cards.avi");
    ASSERT_EQ(app.video.queue.size(), 3u);
    EXPECT_EQ(app.video.queue[0].name, "opening.avi");
    EXPECT_EQ(app.video.queue[0].x, 0);
    EXPECT_EQ(app.video.queue[0].y, 40);
    EXPECT_TRUE(app.video.queue[0].doubleHeight);
    // The classic rows are not the project's: its intro plays at (0, 0).
    EXPECT_EQ(app.video.queue[1].name, "intro.avi");
    EXPECT_EQ(app.video.queue[1].y, 0);
    EXPECT_FALSE(app.video.queue[1].doubleHeight);
    // The caption list comes from the same table, so it changes with the project too.
    EXPECT_EQ(captionNames(videoTable(&rules)), std::vector<std::string>{"cards.avi"});
    EXPECT_EQ(captionNames(videoTable(nullptr)), std::vector<std::string>{"introkon.avi"});
}

TEST(VideoQueue, UnplayableEntriesAreSkipped)
{
    App app;
    Backend backend;
    app.video.backend = &backend;
    queueVideos(app.video, videoTable(nullptr), "missing.avi broken.avi logo.avi presents.avi");
    // One call passes over both unplayable entries and starts logo.avi, which leaves only
    // presents.avi waiting.
    playNextVideo(parts(app));
    ASSERT_TRUE(app.videoPlaying());
    EXPECT_EQ(backend.opened, std::vector<std::string>{"/game/avi/logo.avi"});
    EXPECT_EQ(app.video.queue.size(), 1u);
    playNextVideo(parts(app)); // one plays already
    EXPECT_EQ(app.video.queue.size(), 1u);
    // Finishing with false starts the next video at once, with no further call to playNextVideo.
    // After the last one nothing plays.
    finishVideo(parts(app), false);
    EXPECT_EQ(backend.opened.back(), "/game/avi/presents.avi");
    finishVideo(parts(app), false);
    EXPECT_FALSE(app.videoPlaying());
}

TEST(VideoQueue, SkipAllEndsTheWholeSequence)
{
    App app;
    Backend backend;
    app.video.backend = &backend;
    queueVideos(app.video, videoTable(nullptr), "logo1.avi cairnway.avi fernlock.avi");
    playNextVideo(parts(app));
    // With true the two videos still waiting are dropped as well, and none of them is started.
    finishVideo(parts(app), true);
    EXPECT_FALSE(app.videoPlaying());
    EXPECT_TRUE(app.video.queue.empty());
}

TEST(VideoQueue, SceneVideoDuringPlayPausesTheLevelSounds)
{
    loop_testing::LoopRig rig;
    Backend backend;
    App& app = rig.app;
    app.video.backend = &backend;
    app.sound.live = true;
    // Queued directly, without the name table, as a scene's own request made during play.
    app.video.queue.push_back(level::VideoRequest{"scene.avi", 0, 0, false, true});
    playNextVideo(parts(app));
    ASSERT_TRUE(app.videoPlaying());
    // The level sounds are stopped once, and the two flags remember that they must come back when
    // the video is over.
    EXPECT_EQ(rig.level.stops, 1);
    EXPECT_TRUE(app.video.interrupted);
    EXPECT_TRUE(app.video.resumePending);
    ASSERT_TRUE(app.video.player->voiceId.has_value());
    EXPECT_TRUE(rig.mixer.hasVoice(*app.video.player->voiceId));
    EXPECT_EQ(app.video.player->startMs, rig.platform.ticksMs());

    // The id is copied first because it is read from the player, which finishVideo ends.
    const uint32_t voice = *app.video.player->voiceId;
    finishVideo(parts(app), false);
    EXPECT_FALSE(rig.mixer.hasVoice(voice));
    // The level is asked exactly once to restore its sounds, and the flags are cleared so that it
    // does not happen again.
    EXPECT_EQ(rig.level.restores, std::vector<bool>{true});
    EXPECT_FALSE(app.video.interrupted);
    EXPECT_FALSE(app.video.resumePending);
}

} // namespace
} // namespace qm::app
