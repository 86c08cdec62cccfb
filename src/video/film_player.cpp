/*
 * Decodes a film's picture step by step as time advances, with its whole sound track decoded at
 * opening. openFilm gives either a complete player or an error, which open turns into null. After
 * that advance drives the picture: it calls decodeOne until the frame in pixels_ is still due at
 * the given time, then upload hands that frame to the texture. The last frame's time and the count
 * of decoded frames are carried between calls and decide when decoding stops.
 */
#include "video/film_player.h"

#include "platform/checked.h"
#include "video/ffmpeg_film.h"
#include "video/film_path.h"

#include <cmath>

namespace qm::video {
namespace {

constexpr int32_t kFrameWidth = 640;

// A film 320 wide is centred at (640 - 320) / 2 = 160. One of 640 or more starts at 0, and testing
// the width first keeps the unsigned subtraction from wrapping.
int32_t placedX(int32_t x, uint32_t width)
{
    if (x != kCentreX) return x;
    return width < uint32_t(kFrameWidth) ? static_cast<int32_t>((uint32_t(kFrameWidth) - width) / 2) : 0;
}

// The folder part goes first, so a dot in a folder name is never taken for the extension's. Only
// the last dot cuts: "video/a.b.avi" gives "a.b", and ".avi" gives an empty name.
std::string_view bareName(std::string_view name)
{
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return name;
}

} // namespace

bool pathNamesOneOf(std::string_view path, std::span<const std::string> names)
{
    for (const std::string& name : names) {
        const std::string_view bare = bareName(name);
        // An empty text is found in every path, so without the first test one empty name would
        // mark all films. The search minds case and covers the folders in the path as well.
        if (!bare.empty() && path.find(bare) != std::string_view::npos) return true;
    }
    return false;
}

std::unique_ptr<FilmPlayer> FilmPlayer::open(platform::Renderer* renderer, std::string_view path,
                                             FilmPlacement placement, std::span<const std::string> captionNames)
{
    Result<std::unique_ptr<FilmPlayer>> player =
        catchOutOfMemory([&] { return openFilm(renderer, path, placement, captionNames); });
    return player ? std::move(*player) : nullptr;
}

Result<std::unique_ptr<FilmPlayer>> FilmPlayer::openFilm(platform::Renderer* renderer, std::string_view path,
                                                         FilmPlacement placement,
                                                         std::span<const std::string> captionNames)
{
    if (path.size() >= kFilmPathBuffer) return Error::NoSpaceLeft;
    QM_TRY_ASSIGN(std::unique_ptr<VideoStream> stream, openVideoStream(path));
    // openVideoStream refuses sizes of 0 or less, so these casts keep the values.
    const auto width = static_cast<uint32_t>(stream->width);
    const auto height = static_cast<uint32_t>(stream->height);
    const int side = renderer != nullptr ? renderer->maxTextureSide() : int(kHeadlessSide);
    if (side <= 0 || width > uint32_t(side) || height > uint32_t(side)) return Error::Texture;
    // Four bytes a pixel, so 640 × 480 takes 1,228,800; the width is widened first so that the
    // product isn't formed in 32 bits.
    const std::optional<uint64_t> bytes = checked::mul<uint64_t>(uint64_t{width} * height, 4);
    if (!bytes || *bytes > SIZE_MAX) return Error::Overflow;

    std::unique_ptr<FilmPlayer> player(new FilmPlayer);
    player->pixels_.assign(static_cast<size_t>(*bytes), 0);
    if (renderer != nullptr) {
        QM_TRY_ASSIGN(platform::Texture texture,
                      platform::Texture::create(*renderer, platform::TextureFormat::Rgba,
                                                platform::TextureAccess::Streaming, int(width), int(height)));
        player->texture_.emplace(std::move(texture));
    }
    // This opens the file a second time by itself, so the picture stream's read position doesn't
    // move. An empty track is no error: the film then plays without sound.
    player->track_ = decodeSoundTrack(path);
    player->stream_ = std::move(stream);
    player->width_ = width;
    player->height_ = height;
    player->placement_ = placement;
    player->x_ = placedX(placement.x, width);
    player->listed_ = pathNamesOneOf(path, captionNames);
    return player;
}

// Defined here because destroying the stream needs the complete VideoStream type, which
// ffmpeg_film.h provides.
FilmPlayer::~FilmPlayer() = default;

double FilmPlayer::lastFrameTime() const { return stream_->lastFrameTime; }

// One frame into the pixels; false at the end of the film.
bool FilmPlayer::decodeOne()
{
    VideoStream& stream = *stream_;
    // Frames already decoded are taken before another packet is read, since one packet may yield
    // several frames or none.
    while (avcodec_receive_frame(stream.codec, stream.frame) != 0) {
        if (stream.endOfInput) return false;
        if (av_read_frame(stream.format, stream.packet) < 0) {
            // The null packet tells the decoder to give out the frames it still holds. The loop
            // goes on receiving them, and the film ends only when none comes after this flag is
            // set.
            stream.endOfInput = true;
            avcodec_send_packet(stream.codec, nullptr);
            continue;
        }
        if (stream.packet->stream_index == static_cast<int>(stream.streamIndex))
            avcodec_send_packet(stream.codec, stream.packet);
        av_packet_unref(stream.packet);
    }
    AVFrame& frame = *stream.frame;
    // A frame of another size or pixel format than the film's first is
    // scaled to the film's size: the pixel buffer never changes shape.
    stream.scaler = sws_getCachedContext(stream.scaler, frame.width, frame.height,
                                         static_cast<AVPixelFormat>(frame.format), int(width_), int(height_),
                                         AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // When the frame can't be scaled, the pixels keep the previous picture, but the frame still
    // counts and sets the time.
    if (stream.scaler != nullptr && frame.width > 0 && frame.height > 0) {
        uint8_t* const planes[4] = {pixels_.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(width_) * 4, 0, 0, 0};
        sws_scale(stream.scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    }
    // The time is worked out before the count goes up, because a count of 0 is what marks the
    // first frame.
    stream.lastFrameTime =
        frameTime(frame.best_effort_timestamp, frame.pts, stream.timeBase, stream.lastFrameTime, framesShown_ == 0);
    av_frame_unref(&frame);
    ++framesShown_;
    return true;
}

void FilmPlayer::advance(double seconds)
{
    // Comparisons with NaN are false, so the loop below would never stop early and would decode
    // the film to its end.
    if (std::isnan(seconds) || finished_) return;
    bool decoded = false;
    for (;;) {
        // With frames at 0, 0.04 and 0.08 s, a first call for 0.10 s decodes two: the first is
        // over at 0.067, the second stays until 0.107. Before the first frame the time isn't
        // asked, so the first call decodes one whatever its time.
        if (framesShown_ > 0 && seconds < stream_->lastFrameTime + kFrameSpan) break;
        if (!decodeOne()) {
            finished_ = true;
            break;
        }
        decoded = true;
    }
    // Uploading once after the loop spares the texture the frames that were passed over, and still
    // shows the last one when the film ends in this call.
    if (decoded) upload();
}

void FilmPlayer::upload()
{
    if (texture_) (void)texture_->update(nullptr, pixels_.data(), int(width_) * 4);
}

} // namespace qm::video
