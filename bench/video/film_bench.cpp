// The cutscene player's two costs beside FFmpeg doing the least it could:
// opening a 120 s film (its whole sound track decoded and resampled) beside
// a bare decode loop of the same sound (ratio_to_bare, goal at most 1.2), and
// advancing by one 640 × 480 frame (decoded and converted to RGBA) beside a
// bare decode of one frame (ratio_to_bare, goal at most 1.5).
#include "bench_rounds.h"
#include "fixtures/film_writer.h"
#include "loaders/bench_folder.h"
#include "video/film_player.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const qm::bench::ScratchFolder& scratch()
{
    static const qm::bench::ScratchFolder folder;
    return folder;
}

std::string writtenFilm(const std::string& name, const qm::fixtures::FilmSpec& spec)
{
    const std::string path = scratch().path() + "/" + name;
    if (!qm::fixtures::writeFilm(path, spec).ok()) std::abort();
    return path;
}

const std::string& longFilm()
{
    static const std::string path = writtenFilm("long.avi", {.seconds = 120});
    return path;
}

const std::string& vgaFilm()
{
    static const std::string path = writtenFilm("vga.avi", {.width = 640, .height = 480, .seconds = 40});
    return path;
}

// The file opened with its best stream of the kind decoding, and nothing else.
struct BareDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    bool input = true;

    BareDecoder(const std::string& path, AVMediaType kind)
    {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            std::abort();
        stream = av_find_best_stream(format, kind, -1, -1, nullptr, 0);
        const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        if (avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0)
            std::abort();
    }
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;
    ~BareDecoder()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // One decoded frame; false at the end.
    bool next()
    {
        while (avcodec_receive_frame(codec, frame) != 0) {
            if (!input) return false;
            if (av_read_frame(format, packet) < 0) {
                input = false;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        return true;
    }
};

void bareSound()
{
    BareDecoder decoder(longFilm(), AVMEDIA_TYPE_AUDIO);
    int64_t samples = 0;
    while (decoder.next()) samples += decoder.frame->nb_samples;
    benchmark::DoNotOptimize(samples);
}

void openFilm()
{
    std::unique_ptr<qm::video::FilmPlayer> player = qm::video::FilmPlayer::open(nullptr, longFilm(), {}, {});
    if (player == nullptr) std::abort();
    benchmark::DoNotOptimize(player->soundSamples());
}

void BM_Open120sFilm(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    for (auto _ : state) openFilm();
    // One open and one bare decode taken in turn, the least of each kept:
    // other work on a shared machine falls on both alike.
    const qm::bench::RoundMinima least = qm::bench::interleavedMinima(openFilm, bareSound, 1, 8);
    state.counters["open_ns"] = least.subject * 1e9;
    state.counters["bare_ns"] = least.reference * 1e9;
    state.counters["ratio_to_bare"] = least.ratio();
}
BENCHMARK(BM_Open120sFilm)->Unit(benchmark::kMillisecond);

// Frames 10 to 10 + n of the film, decoded and thrown away: the per-frame time.
double bareFrameNs(int frames)
{
    BareDecoder decoder(vgaFilm(), AVMEDIA_TYPE_VIDEO);
    for (int i = 0; i < 10; ++i) decoder.next();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        if (!decoder.next()) std::abort();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / frames;
}

void BM_AdvanceOneFrame640x480(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    const double referenceNs = std::min(bareFrameNs(400), bareFrameNs(400));
    std::unique_ptr<qm::video::FilmPlayer> player;
    double seconds = 0;
    double spentNs = 0;
    for (auto _ : state) {
        if (player == nullptr || player->finished() || seconds > 38.0) {
            state.PauseTiming();
            player = qm::video::FilmPlayer::open(nullptr, vgaFilm(), {}, {});
            if (player == nullptr) std::abort();
            player->advance(0.0);
            seconds = 0;
            state.ResumeTiming();
        }
        seconds += 1.0 / 15.0;
        const auto start = Clock::now();
        player->advance(seconds);
        spentNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        benchmark::DoNotOptimize(player->pixels().data());
    }
    const double perFrameNs = spentNs / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["bare_ns"] = referenceNs;
    state.counters["ratio_to_bare"] = perFrameNs / referenceNs;
}
BENCHMARK(BM_AdvanceOneFrame640x480)->Unit(benchmark::kMicrosecond);

} // namespace
