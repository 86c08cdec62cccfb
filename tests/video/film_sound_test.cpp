// A film's sound track holds exactly what FFmpeg's resampler makes of the
// film's sound when asked straight for 44,100 Hz stereo, however the player
// gets there.
#include "video/doubling_filter.h"
#include "video/film_player.h"

#include "fixtures/film_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <vector>

namespace qm::video {
namespace {

// Every sound frame of the file through one resampler to 16-bit stereo at
// 44,100 Hz, then what it still holds.
std::vector<int16_t> resampledStraight(const std::string& path)
{
    std::vector<int16_t> out;
    // The pointer must be null here, so that avformat_open_input allocates the context itself.
    // When opening fails it leaves the pointer null, so the early return has nothing to free.
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // A file with no readable stream info or no sound gives a negative index. That leaves the
    // decoder and codec null and ready false, so the function falls through to the cleanup and
    // returns an empty vector.
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* decoder = stream < 0 ? nullptr : avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    if (decoder != nullptr) codec = avcodec_alloc_context3(decoder);
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    // The order matters: the resampler takes its input layout, format and rate from the codec,
    // which has them for certain only once it is open. The first step that fails stops the chain
    // and skips the decoding, but not the freeing below.
    const bool ready = codec != nullptr && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
                       avcodec_open2(codec, decoder, nullptr) >= 0 &&
                       swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, 44'100, &codec->ch_layout,
                                           codec->sample_fmt, codec->sample_rate, 0, nullptr) >= 0 &&
                       swr_init(resampler) >= 0;
    const auto convert = [&](const AVFrame* decoded) {
        // This is an upper bound in frames per channel and counts what the resampler still holds
        // from earlier calls. A room of 1,024 frames needs 2,048 values, since left and right are
        // interleaved.
        const int room = swr_get_out_samples(resampler, decoded != nullptr ? decoded->nb_samples : 0);
        const size_t start = out.size();
        out.resize(start + size_t(room) * 2);
        // Taken only after the resize, which may move the vector's storage.
        auto* at = reinterpret_cast<uint8_t*>(out.data() + start);
        const int made = decoded != nullptr ? swr_convert(resampler, &at, room,
                                                          const_cast<const uint8_t**>(decoded->extended_data),
                                                          decoded->nb_samples)
                                            : swr_convert(resampler, &at, room, nullptr, 0);
        // Cuts the vector back to the frames really made; a negative error code counts as none, so
        // the unused room never stays in the result.
        out.resize(start + size_t(made > 0 ? made : 0) * 2);
    };
    if (ready) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                while (avcodec_receive_frame(codec, frame) == 0) convert(frame);
            av_packet_unref(packet);
        }
        // A null packet makes the decoder hand out the frames it has kept back. These must pass
        // through the resampler before it is flushed in turn, or the end of the sound would be
        // missing or out of order.
        avcodec_send_packet(codec, nullptr);
        while (avcodec_receive_frame(codec, frame) == 0) convert(frame);
        convert(nullptr);
    }
    // These calls accept pointers that are still null, so the same cleanup serves a failure at any
    // step above.
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return out;
}

TEST(FilmSound, TrackIsTheResamplersOwnStereo)
{
    testing::TempDir folder;
    const std::string path = folder.file("tone.avi");
    ASSERT_TRUE(fixtures::writeFilm(path, {.seconds = 2}).ok());
    const std::vector<int16_t> expected = resampledStraight(path);
    // Two seconds of stereo make 176,400 values, give or take two frames. The check also stops the
    // test when decoding failed and returned nothing, so an empty track can't pass by matching an
    // empty expectation.
    ASSERT_NEAR(double(expected.size()), 2.0 * 44'100 * 2, 4.0);
    const std::unique_ptr<FilmPlayer> player = FilmPlayer::open(nullptr, path, {}, {});
    ASSERT_NE(player, nullptr);
    const std::vector<int16_t>& track = player->track().samples;
    ASSERT_EQ(track.size(), expected.size());
    // The track's size stands for "no difference found". The loop ends at the first mismatch, so a
    // failure reports one index instead of thousands, and the message reads the vectors only when
    // that index is in range.
    size_t first = track.size();
    for (size_t i = 0; i < track.size() && first == track.size(); ++i)
        if (track[i] != expected[i]) first = i;
    EXPECT_EQ(first, track.size()) << "sample " << first << " is " << track[first] << ", not " << expected[first];
}

// The resampler's own doubling of mono sound from 22,050 Hz, flushed.
std::vector<int16_t> resamplerDoubling(const std::vector<int16_t>& sound)
{
    std::vector<int16_t> out;
    SwrContext* resampler = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, 44'100, &mono, AV_SAMPLE_FMT_S16, 22'050, 0,
                            nullptr) < 0 ||
        swr_init(resampler) < 0)
        return out;
    // Doubling makes about two values for each one given, and the 256 spare ones leave space for
    // the flushed tail.
    out.resize(2 * sound.size() + 256);
    auto* at = reinterpret_cast<uint8_t*>(out.data());
    const auto* from = reinterpret_cast<const uint8_t*>(sound.data());
    const int made = swr_convert(resampler, &at, int(out.size()), &from, int(sound.size()));
    // The flush writes directly behind the values already made, so the pointer moves on by that
    // many.
    at = reinterpret_cast<uint8_t*>(out.data() + (made > 0 ? made : 0));
    const int flushed = swr_convert(resampler, &at, int(out.size()) - made, nullptr, 0);
    out.resize(size_t(made > 0 ? made : 0) + size_t(flushed > 0 ? flushed : 0));
    swr_free(&resampler);
    return out;
}

// Sounds of every length around the ends the resampler doubles itself, of
// noise, a loud tone and the loudest alternation (which takes the filter's
// sum past 32 bits), come out on both sides exactly as the resampler gives them.
TEST(FilmSound, DoublingFilterRepeatsTheResampler)
{
    const DoublingFilter* filter = DoublingFilter::shared();
    ASSERT_NE(filter, nullptr) << "the resampler's doubling was not learnt";
    // A fixed seed makes the noise the same in every run. It carries on from one length to the
    // next, so each length gets different noise.
    uint32_t seed = 99;
    for (const size_t length : {size_t{0}, size_t{1}, size_t{31}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{4099}}) {
        std::vector<int16_t> sound(length);
        for (size_t k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The sound changes every 300 samples: 0 to 299 are noise, 300 to 599 the tone, 600 to
            // 899 the alternation, then noise again. Lengths up to 31 therefore hold noise alone,
            // while 1,023 and above meet all three.
            const size_t part = (k / 300) % 3;
            sound[k] = part == 0   ? int16_t(seed >> 16)
                       : part == 1 ? int16_t(std::lround(32767.0 * std::sin(double(k) * 0.7)))
                                   : int16_t(k % 2 == 0 ? -32768 : 32767);
        }
        const std::vector<int16_t> expected = resamplerDoubling(sound);
        // Starts with three stray values, so the size check below passes only if the filter
        // replaces what the vector held instead of adding to it.
        std::vector<int16_t> stereo(3, 7);
        ASSERT_TRUE(filter->doubleToStereo(sound, stereo)) << length;
        ASSERT_EQ(stereo.size(), 2 * expected.size()) << length;
        for (size_t n = 0; n < expected.size(); ++n) {
            ASSERT_EQ(stereo[2 * n], expected[n]) << length << " at " << n;
            ASSERT_EQ(stereo[2 * n + 1], expected[n]) << length << " at " << n;
        }
    }
}

} // namespace
} // namespace qm::video
