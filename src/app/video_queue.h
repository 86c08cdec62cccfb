// Cutscene videos played one after another from the App's queue: names
// become entries through the rules' video table, the next playable one
// starts, and the end of the sequence gives the level its sounds back.
#pragma once

#include "app/audio_seam.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::app {

struct App;

// The entry owns its name: the World that asked for it may be freed first.
struct VideoQueueEntry {
    std::string name;
    int32_t x = 0; // -1000 centres the picture across the 640-pixel frame
    int32_t y = 0;
    bool doubleHeight = false;
    bool resume = false; // restart the level's music when the queue has run out
};

// One row of the rules' video table.
struct VideoRow {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    bool doubleHeight = false;
    bool caption = false;
};

// The classic game's table, used without project rules.
std::vector<VideoRow> classicVideoTable();

// A playing cutscene; decoding and drawing belong to the video subsystem.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // Decodes up to that play time; sets finished at the end of the stream.
    virtual void advance(double seconds) = 0;
    virtual bool finished() const = 0;
    // The film's sound track as a sound the mixer can play, or none.
    virtual const Sound* soundTrack() const = 0;

    uint64_t startMs = 0;               // the clock when picture and sound started
    std::optional<uint32_t> voiceId;    // the sound track's mixer voice
};

class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    // The existing file of the name under the game's or package's folder, or none.
    virtual std::optional<std::string> resolvePath(std::string_view name) = 0;
    virtual std::unique_ptr<VideoPlayer> open(std::string_view path, int32_t x, int32_t y, bool doubleHeight) = 0;
};

struct VideoState {
    std::deque<VideoQueueEntry> queue;
    std::unique_ptr<VideoPlayer> player;
    std::vector<VideoRow> table = classicVideoTable();
    VideoBackend* backend = nullptr; // none: no video ever plays
    bool interrupted = false;    // a video started while a level was played
    bool quitRequested = false;  // ends the frame loop
    bool resumePending = false;
    bool creditsVideoStarted = false;
};

// Splits the names at commas and blanks and appends one entry per name.
void queueVideos(App& app, std::string_view names);
// Starts the next playable video unless one plays.
void playNextVideo(App& app);
// Ends the current video and goes on with the queue, or ends the sequence.
void finishVideo(App& app, bool skipAll);
// Releases the player and its sound track voice.
void destroyVideo(App& app);

} // namespace qm::app
