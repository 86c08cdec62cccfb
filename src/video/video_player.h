// Cutscene playback as the shell drives it: a backend that finds and opens a
// film, and the playing film that decodes up to a play time and hands its
// sound track to the mixer. The video subsystem implements them here.
#pragma once

#include "audio/mixer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm::platform {
class Texture;
}

namespace qm::video {

// A playing cutscene; decoding and drawing belong to the video subsystem.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // Decodes up to that play time; sets finished at the end of the stream.
    virtual void advance(double seconds) = 0;
    virtual bool finished() const = 0;
    // The film's sound track as a sound the mixer can play, or none.
    virtual const audio::Sound* soundTrack() const = 0;

    // The picture: the frame shown (none before the first), the film's size,
    // and where the shell places it in the 640 × 480 frame.
    virtual const platform::Texture* picture() const { return nullptr; }
    virtual uint32_t width() const { return 0; }
    virtual uint32_t height() const { return 0; }
    virtual int32_t x() const { return 0; }
    virtual int32_t y() const { return 0; }
    virtual bool doubleHeight() const { return false; }
    // The name is one the rules' video table marks for a caption.
    virtual bool listed() const { return false; }
    // Decoded frames so far, and the 16-bit values of the sound track.
    virtual uint64_t framesShown() const { return 0; }
    virtual uint64_t soundSamples() const { return 0; }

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

} // namespace qm::video
