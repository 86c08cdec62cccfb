// A film's sound track holds exactly what FFmpeg's resampler makes of the
// film's sound when asked straight for 44,100 Hz stereo, however the player
// gets there.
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

#include <vector>

namespace qm::video {
namespace {

// Every sound frame of the file through one resampler to 16-bit stereo at
// 44,100 Hz, then what it still holds.
std::vector<int16_t> resampledStraight(const std::string& path)
{
    std::vector<int16_t> out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* decoder = stream < 0 ? nullptr : avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    if (decoder != nullptr) codec = avcodec_alloc_context3(decoder);
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    const bool ready = codec != nullptr && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
                       avcodec_open2(codec, decoder, nullptr) >= 0 &&
                       swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, 44'100, &codec->ch_layout,
                                           codec->sample_fmt, codec->sample_rate, 0, nullptr) >= 0 &&
                       swr_init(resampler) >= 0;
    const auto convert = [&](const AVFrame* decoded) {
        const int room = swr_get_out_samples(resampler, decoded != nullptr ? decoded->nb_samples : 0);
        const size_t start = out.size();
        out.resize(start + size_t(room) * 2);
        auto* at = reinterpret_cast<uint8_t*>(out.data() + start);
        const int made = decoded != nullptr ? swr_convert(resampler, &at, room,
                                                          const_cast<const uint8_t**>(decoded->extended_data),
                                                          decoded->nb_samples)
                                            : swr_convert(resampler, &at, room, nullptr, 0);
        out.resize(start + size_t(made > 0 ? made : 0) * 2);
    };
    if (ready) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                while (avcodec_receive_frame(codec, frame) == 0) convert(frame);
            av_packet_unref(packet);
        }
        avcodec_send_packet(codec, nullptr);
        while (avcodec_receive_frame(codec, frame) == 0) convert(frame);
        convert(nullptr);
    }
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
    ASSERT_NEAR(double(expected.size()), 2.0 * 44'100 * 2, 4.0);
    const std::unique_ptr<FilmPlayer> player = FilmPlayer::open(nullptr, path, {}, {});
    ASSERT_NE(player, nullptr);
    const std::vector<int16_t>& track = player->track().samples;
    ASSERT_EQ(track.size(), expected.size());
    size_t first = track.size();
    for (size_t i = 0; i < track.size() && first == track.size(); ++i)
        if (track[i] != expected[i]) first = i;
    EXPECT_EQ(first, track.size()) << "sample " << first << " is " << track[first] << ", not " << expected[first];
}

} // namespace
} // namespace qm::video
