// The cutscene player over FFmpeg: the whole sound track decoded at open,
// the picture decoded lazily up to the play time the caller passes and shown
// through one streaming texture of the film's size.
#pragma once

#include "loaders/sound/sound_decode.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "video/video_player.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::video {

struct VideoStream;

// Given as x, the picture is centred across the 640-pixel frame.
inline constexpr int32_t kCentreX = -1000;

inline constexpr uint32_t kHeadlessSide = 4096;

struct FilmPlacement {
    int32_t x = 0;
    int32_t y = 0;
    bool doubleHeight = false;
};

class FilmPlayer final : public VideoPlayer {
public:
    // None on any failure: a path of 600 bytes or more, a file that does not
    // open or has no picture, a size whose pixels overflow or that passes the
    // renderer's largest texture side, out of memory, or no texture. A film
    // without sound opens with an empty track. `captionNames` are the table
    // names marked for a caption; the film is listed when the path holds one
    // of them without its folder and extension. Without a renderer the
    // frames are decoded into the pixels only (benchmarks, fuzzing), films
    // up to kHeadlessSide a side.
    static std::unique_ptr<FilmPlayer> open(platform::Renderer* renderer, std::string_view path,
                                            FilmPlacement placement, std::span<const std::string> captionNames);
    ~FilmPlayer() override;

    // A play time that is not a number decodes nothing.
    void advance(double seconds) override;
    bool finished() const override { return finished_; }
    const audio::Sound* soundTrack() const override { return nullptr; }

    const platform::Texture* picture() const override
    {
        return framesShown_ > 0 && texture_ ? &*texture_ : nullptr;
    }
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    int32_t x() const override { return x_; }
    int32_t y() const override { return placement_.y; }
    bool doubleHeight() const override { return placement_.doubleHeight; }
    bool listed() const override { return listed_; }
    uint64_t framesShown() const override { return framesShown_; }
    uint64_t soundSamples() const override { return track_.samples.size(); }

    // The decoded track: 44,100 Hz, 16-bit, stereo; empty without sound.
    const sound::DecodedSound& track() const { return track_; }
    // The RGBA bytes of the frame shown, width × 4 a row.
    std::span<const uint8_t> pixels() const { return pixels_; }
    double lastFrameTime() const;

private:
    FilmPlayer() = default;
    static Result<std::unique_ptr<FilmPlayer>> openFilm(platform::Renderer* renderer, std::string_view path,
                                                        FilmPlacement placement,
                                                        std::span<const std::string> captionNames);
    bool decodeOne();
    void upload();

    std::unique_ptr<VideoStream> stream_;
    std::vector<uint8_t> pixels_;
    std::optional<platform::Texture> texture_;
    sound::DecodedSound track_;
    FilmPlacement placement_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int32_t x_ = 0;
    uint64_t framesShown_ = 0;
    bool finished_ = false;
    bool listed_ = false;
};

// Whether the path holds, byte for byte, one of the names without its folder and extension.
bool pathNamesOneOf(std::string_view path, std::span<const std::string> names);

} // namespace qm::video
