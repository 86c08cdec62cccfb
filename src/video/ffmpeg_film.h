// FFmpeg's side of cutscene playback. Nothing outside this folder includes it:
// FFmpeg's types stay behind the player's own header.
#pragma once

#include "loaders/sound/sound_decode.h"
#include "platform/result.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace qm::video {

// Frames shown at most this often: a frame stays up until 1/15 s after its own time.
inline constexpr double kFrameSpan = 1.0 / 15.0;

// The decoder state of a film's picture.
struct VideoStream {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    double timeBase = 0.0;        // seconds per timestamp unit
    double lastFrameTime = -1.0;  // seconds; -1 before the first frame
    uint32_t streamIndex = 0;
    bool endOfInput = false;      // reading failed once: the decoder is being drained
    int width = 0;
    int height = 0;

    VideoStream() = default;
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;
    ~VideoStream() { deinit(); }
    void deinit();
};

// Opens the film at the path (under 600 bytes) for its picture: the file
// protocol only, the expected containers only. Errors: NoFfmpeg for a file
// that does not open, has no picture, decoder or scaler; NoSpaceLeft for a
// long path; OutOfMemory.
Result<std::unique_ptr<VideoStream>> openVideoStream(std::string_view path);

// The whole sound track, converted to 44,100 Hz 16-bit stereo; empty for a
// film without one or on any failure.
sound::DecodedSound decodeSoundTrack(std::string_view path);

// The time a decoded frame is shown from: its best-effort timestamp, else its
// presentation timestamp (in time-base units), else 1/15 s after the last
// frame; a first frame without either starts at 0.
double frameTime(int64_t bestEffort, int64_t presentation, double timeBase, double lastFrameTime, bool firstFrame);

} // namespace qm::video
