#include "video/ffmpeg_film.h"

#include "platform/checked.h"
#include "video/doubling_filter.h"
#include "video/film_path.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace qm::video {
namespace {

// The containers cutscenes come in, by FFmpeg's demuxer names: AVI, the
// QuickTime family, Matroska and bare MPEG-4 picture streams. A file that
// probes as anything else (a playlist, a concatenation list, an image
// sequence naming other files) is refused.
constexpr const char* kFormatWhitelist = "avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,m4v";

// Everything one decoder open creates, freed on every way out.
struct DecoderOpen {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int streamIndex = -1;

    DecoderOpen() = default;
    DecoderOpen(const DecoderOpen&) = delete;
    DecoderOpen& operator=(const DecoderOpen&) = delete;
    ~DecoderOpen()
    {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Opens the file through the file protocol only, as one of the expected
// containers, and the decoder of its best stream of the kind.
Status openDecoder(std::string_view path, AVMediaType kind, DecoderOpen& out)
{
    if (path.size() >= kFilmPathBuffer) return Error::NoSpaceLeft;
    av_log_set_level(AV_LOG_QUIET);
    // "file:" first: whatever the name holds, FFmpeg reads it as a file name,
    // never as another protocol's URL.
    const std::string url = std::string("file:").append(path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    const int opened = avformat_open_input(&out.format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return Error::NoFfmpeg;
    if (avformat_find_stream_info(out.format, nullptr) < 0) return Error::NoFfmpeg;
    const int index = av_find_best_stream(out.format, kind, -1, -1, nullptr, 0);
    if (index < 0) return Error::NoFfmpeg;
    out.streamIndex = index;
    // Only this stream is ever decoded from this open: the demuxer skips the
    // others' data rather than reading it into packets to be thrown away.
    for (unsigned other = 0; other < out.format->nb_streams; ++other)
        if (other != unsigned(index)) out.format->streams[other]->discard = AVDISCARD_ALL;
    const AVCodecParameters* parameters = out.format->streams[index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) return Error::NoFfmpeg;
    out.codec = avcodec_alloc_context3(decoder);
    if (out.codec == nullptr) return Error::OutOfMemory;
    if (avcodec_parameters_to_context(out.codec, parameters) < 0) return Error::NoFfmpeg;
    if (avcodec_open2(out.codec, decoder, nullptr) < 0) return Error::NoFfmpeg;
    return success();
}

// Room for `needed` samples in all: the buffer grows to the needed size plus
// half of it plus 64 samples; false past the sample limit.
bool makeRoom(std::vector<int16_t>& samples, uint64_t needed)
{
    if (needed > sound::kMaxSamples) return false;
    if (needed > samples.capacity()) samples.reserve(needed + needed / 2 + 64);
    return true;
}

// Converts one decoded sound frame onto the end of the samples; false when
// the track cannot go on (a failed conversion, a track past the sample limit).
bool appendSound(SwrContext* resampler, const AVFrame* frame, std::vector<int16_t>& samples)
{
    const int frames = swr_get_out_samples(resampler, frame != nullptr ? frame->nb_samples : 0);
    if (frames < 0) return false;
    const uint64_t needed = samples.size() + uint64_t(frames) * 2;
    if (!makeRoom(samples, needed)) return false;
    const size_t start = samples.size();
    samples.resize(needed);
    auto* out = reinterpret_cast<uint8_t*>(samples.data() + start);
    const int converted = frame != nullptr
                              ? swr_convert(resampler, &out, frames,
                                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples)
                              : swr_convert(resampler, &out, frames, nullptr, 0);
    if (converted < 0) return false;
    samples.resize(start + size_t(converted) * 2);
    return true;
}

// Mono 16-bit sound at 22,050 Hz or more (one channel named as the centre or
// not named at all, as AVI files give it, which the resampler takes for the
// centre). Converting it to stereo, the resampler first puts each sample on
// both sides 3 dB down, as (sample × 23,170 + 16,384) >> 15, then resamples
// the two equal sides alike (below 22,050 Hz it resamples first). Scaling
// here and resampling one side gives the same samples for half its work.
bool monoByOneSide(const AVCodecContext& codec)
{
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    const bool centre = codec.ch_layout.nb_channels == 1 && (codec.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
                                                             av_channel_layout_compare(&codec.ch_layout, &mono) == 0);
    return centre && (codec.sample_fmt == AV_SAMPLE_FMT_S16 || codec.sample_fmt == AV_SAMPLE_FMT_S16P) &&
           codec.sample_rate >= 22'050;
}

// The one side's scratch buffers, kept across frames.
struct OneSide {
    std::vector<int16_t> scaled;
    std::vector<int16_t> resampled;
};

// `count` native 16-bit samples from bytes of any alignment, scaled.
void scaleToSide(const uint8_t* in, size_t count, int16_t* out)
{
    for (size_t i = 0; i < count; ++i) {
        int16_t sample;
        std::memcpy(&sample, in + 2 * i, 2);
        out[i] = int16_t((int32_t(sample) * 23'170 + 16'384) >> 15);
    }
}

void scaleToSide(const AVFrame& frame, int16_t* out)
{
    scaleToSide(frame.extended_data[0], size_t(frame.nb_samples), out);
}

// Mono 16-bit sound at 22,050 Hz, where the resampler's doubling can be
// repeated by the doubling filter: the one side is gathered whole, scaled,
// and doubled onto both sides once it has ended.
bool gatherMonoSound(const uint8_t* samples, size_t count, OneSide& side)
{
    const size_t start = side.scaled.size();
    // Four track samples an input sample: past the limit, the track would be.
    if ((uint64_t(start) + uint64_t(count)) * 4 > sound::kMaxSamples) return false;
    if (!makeRoom(side.scaled, start + uint64_t(count))) return false;
    side.scaled.resize(start + count);
    scaleToSide(samples, count, side.scaled.data() + start);
    return true;
}

// Mono 16-bit little-endian PCM comes as its samples: the decoder would only
// copy the packet's whole samples into a frame. A packet that asks the
// decoder for more (side data, such as samples to skip, or a discard flag)
// still goes through it.
bool rawMonoPcm(const AVCodecContext& codec)
{
    return std::endian::native == std::endian::little && codec.codec_id == AV_CODEC_ID_PCM_S16LE &&
           codec.ch_layout.nb_channels == 1;
}

bool plainPacket(const AVPacket& packet)
{
    return packet.side_data_elems == 0 && (packet.flags & AV_PKT_FLAG_DISCARD) == 0;
}

// As appendSound, for mono sound through a mono-to-mono resampler.
bool appendMonoSound(SwrContext* resampler, const AVFrame* frame, OneSide& side, std::vector<int16_t>& samples)
{
    const int count = frame != nullptr ? frame->nb_samples : 0;
    const int frames = swr_get_out_samples(resampler, count);
    if (frames < 0 || count < 0) return false;
    const uint64_t needed = samples.size() + uint64_t(frames) * 2;
    if (!makeRoom(samples, needed)) return false;
    side.scaled.resize(size_t(count));
    side.resampled.resize(size_t(frames));
    if (count > 0) scaleToSide(*frame, side.scaled.data());
    auto* out = reinterpret_cast<uint8_t*>(side.resampled.data());
    const auto* from = reinterpret_cast<const uint8_t*>(side.scaled.data());
    const int converted = frame != nullptr ? swr_convert(resampler, &out, frames, &from, count)
                                           : swr_convert(resampler, &out, frames, nullptr, 0);
    if (converted < 0) return false;
    const size_t start = samples.size();
    samples.resize(start + size_t(converted) * 2);
    int16_t* const both = samples.data() + start;
    const int16_t* const one = side.resampled.data();
    for (size_t i = 0; i < size_t(converted); ++i) {
        const uint32_t pair = uint32_t(uint16_t(one[i])) * 0x10001u;
        std::memcpy(both + 2 * i, &pair, 4);
    }
    return true;
}

// The sound decode's own FFmpeg objects, freed on every way out.
struct SoundDecode {
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SoundDecode() = default;
    SoundDecode(const SoundDecode&) = delete;
    SoundDecode& operator=(const SoundDecode&) = delete;
    ~SoundDecode()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
    }
};

} // namespace

void VideoStream::deinit()
{
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    scaler = nullptr;
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

Result<std::unique_ptr<VideoStream>> openVideoStream(std::string_view path)
{
    DecoderOpen open;
    QM_TRY(openDecoder(path, AVMEDIA_TYPE_VIDEO, open));
    auto stream = std::make_unique<VideoStream>();
    const AVCodecContext& codec = *open.codec;
    if (codec.width <= 0 || codec.height <= 0 || codec.pix_fmt == AV_PIX_FMT_NONE) return Error::NoFfmpeg;
    stream->scaler = sws_getContext(codec.width, codec.height, codec.pix_fmt, codec.width, codec.height,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (stream->scaler == nullptr) return Error::NoFfmpeg;
    stream->packet = av_packet_alloc();
    stream->frame = av_frame_alloc();
    if (stream->packet == nullptr || stream->frame == nullptr) return Error::OutOfMemory;
    const AVRational base = open.format->streams[open.streamIndex]->time_base;
    stream->timeBase = static_cast<double>(base.num) / static_cast<double>(base.den < 2 ? 1 : base.den);
    stream->streamIndex = static_cast<uint32_t>(open.streamIndex);
    stream->width = codec.width;
    stream->height = codec.height;
    stream->format = std::exchange(open.format, nullptr);
    stream->codec = std::exchange(open.codec, nullptr);
    return stream;
}

sound::DecodedSound decodeSoundTrack(std::string_view path)
{
    sound::DecodedSound track{.channels = 2, .rate = 44'100};
    DecoderOpen open;
    if (!openDecoder(path, AVMEDIA_TYPE_AUDIO, open)) return track;
    const AVCodecContext& codec = *open.codec;
    if (codec.sample_rate <= 0 || codec.ch_layout.nb_channels <= 0) return track;

    SoundDecode decode;
    if (decode.packet == nullptr || decode.frame == nullptr) return track;
    const bool oneSide = monoByOneSide(codec);
    const DoublingFilter* const doubling =
        oneSide && codec.sample_rate == 22'050 ? DoublingFilter::shared() : nullptr;
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    if (doubling == nullptr &&
        (swr_alloc_set_opts2(&decode.resampler, oneSide ? &open.codec->ch_layout : &stereo, AV_SAMPLE_FMT_S16, 44'100,
                             &open.codec->ch_layout, codec.sample_fmt, codec.sample_rate, 0, nullptr) < 0 ||
         swr_init(decode.resampler) < 0))
        return track;
    OneSide side;
    const auto append = [&](const AVFrame* decoded) {
        if (doubling != nullptr)
            return decoded != nullptr ? gatherMonoSound(decoded->extended_data[0], size_t(decoded->nb_samples), side)
                                      : doubling->doubleToStereo(side.scaled, track.samples);
        return oneSide ? appendMonoSound(decode.resampler, decoded, side, track.samples)
                       : appendSound(decode.resampler, decoded, track.samples);
    };

    // The track's length as the file states it, room made once: growing by
    // steps would copy a long track several times over. A false length only
    // costs the reservation (address space, never touched) or a regrowth.
    const AVStream& soundStream = *open.format->streams[open.streamIndex];
    double seconds = 0.0;
    if (soundStream.duration > 0) seconds = double(soundStream.duration) * av_q2d(soundStream.time_base);
    else if (open.format->duration > 0) seconds = double(open.format->duration) / AV_TIME_BASE;
    if (seconds > 0.0 && seconds < double(sound::kMaxSamples) / (2 * 44'100)) {
        if (doubling != nullptr) side.scaled.reserve(static_cast<size_t>(seconds * 22'050) + 4096);
        else track.samples.reserve(static_cast<size_t>(seconds * 44'100) * 2 + 8192);
    }

    AVPacket* const packet = decode.packet;
    AVFrame* const frame = decode.frame;
    const bool raw = doubling != nullptr && rawMonoPcm(codec);
    bool good = true;
    bool input = true;
    while (good) {
        if (input) {
            if (av_read_frame(open.format, packet) < 0) {
                input = false;
                avcodec_send_packet(open.codec, nullptr);
            } else {
                // The decoder has no delay for PCM: a packet it takes comes
                // out below, before the next packet is read.
                if (packet->stream_index == open.streamIndex && raw && plainPacket(*packet))
                    good = gatherMonoSound(packet->data, size_t(packet->size) / 2, side);
                else if (packet->stream_index == open.streamIndex)
                    avcodec_send_packet(open.codec, packet);
                av_packet_unref(packet);
            }
        }
        // Every frame that is ready; a frame whose shape differs from the
        // decoder's at open would be misread by the resampler: it is dropped.
        while (good && avcodec_receive_frame(open.codec, frame) == 0) {
            const bool sameShape = frame->format == codec.sample_fmt && frame->sample_rate == codec.sample_rate &&
                                   frame->ch_layout.nb_channels == codec.ch_layout.nb_channels;
            if (sameShape) good = append(frame);
            av_frame_unref(frame);
        }
        if (!input) break;
    }
    // What the resampler still holds.
    if (good) good = append(nullptr);
    if (!good) track.samples = {};
    return track;
}

} // namespace qm::video
