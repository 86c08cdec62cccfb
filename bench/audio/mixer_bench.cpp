// The mixer's 1,024-frame buffer over 1 to 32 voices, beside a plain loop
// summing the same samples without resampling or pan (goal: within 3x at 32
// voices); and the sound cache's first request of a 30 s and a 180 s MP3
// track, beside mixing as long with one voice.
#include "audio/clip_cache.h"
#include "audio/software_mixer.h"
#include "fixtures/counting_sound_source.h"
#include "fixtures/sound_writer.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {
namespace {

constexpr size_t kBufferFrames = 1024;

// The calling thread's processor time: the machine is shared, and wall time
// would count the other programs' turns.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Body>
double threadSecondsPerRound(Body body, int rounds)
{
    const double start = threadSeconds();
    for (int i = 0; i < rounds; ++i) body();
    return (threadSeconds() - start) / rounds;
}

// Ten seconds of a source format, different for every voice.
std::vector<audio::Sound> clipsOf(uint32_t rate, uint32_t channels, size_t count)
{
    std::vector<audio::Sound> clips;
    for (size_t v = 0; v < count; ++v) {
        std::vector<int16_t> samples(static_cast<size_t>(rate) * 10 * channels);
        uint32_t state = static_cast<uint32_t>(v * 7919 + 1);
        for (int16_t& sample : samples) {
            state = state * 214013u + 2531011u;
            sample = static_cast<int16_t>((state >> 16) & 0x3fff) - 0x2000;
        }
        clips.emplace_back(std::move(samples), channels, rate);
    }
    return clips;
}

// The same samples summed straight into the buffer: one source frame per
// output frame, one gain, no pan, no clipping.
void plainSum(const std::vector<audio::Sound>& clips, std::vector<float>& out, size_t start)
{
    std::fill(out.begin(), out.end(), 0.0f);
    for (const audio::Sound& clip : clips) {
        const int16_t* s = clip.samples.data();
        const uint32_t channels = clip.channels;
        const int16_t* from = s + start % (clip.frameCount() - kBufferFrames) * channels;
        for (size_t i = 0; i < kBufferFrames; ++i) {
            out[2 * i] += from[i * channels] * (0.3f / 32768.0f);
            out[2 * i + 1] += from[i * channels + channels - 1] * (0.3f / 32768.0f);
        }
    }
    benchmark::DoNotOptimize(out.data());
}

void BM_MixBuffer(benchmark::State& state)
{
    const auto voices = static_cast<size_t>(state.range(0));
    const bool stereo = state.range(1) != 0;
    const std::vector<audio::Sound> clips = clipsOf(stereo ? 44100 : 22050, stereo ? 2 : 1, voices);
    audio::SoftwareMixer mixer;
    for (size_t v = 0; v < voices; ++v)
        (void)mixer.play(audio::VoiceGroup::Effects, clips[v], true, 0.3f, static_cast<float>(v % 5) * 0.2f - 0.4f);
    std::vector<float> out(kBufferFrames * 2);
    size_t start = 0;
    const double reference = threadSecondsPerRound([&] { plainSum(clips, out, start += kBufferFrames); }, 400);
    const double begin = threadSeconds();
    for (auto _ : state) {
        mixer.mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    const double spent = threadSeconds() - begin;
    state.SetLabel(stereo ? "44,100 Hz stereo" : "22,050 Hz mono");
    state.counters["mixer_over_plain"] = spent / static_cast<double>(state.iterations()) / reference;
}
BENCHMARK(BM_MixBuffer)->ArgsProduct({{1, 8, 19, 32}, {0, 1}});

// An MP3 track of the length, encoded once per length.
const std::vector<uint8_t>& track(uint32_t seconds)
{
    static std::vector<std::pair<uint32_t, std::vector<uint8_t>>> made;
    for (const auto& [length, bytes] : made)
        if (length == seconds) return bytes;
    const std::vector<int16_t> tone = fixtures::tone(44100 * seconds, 2, 44100, 330.0, 8000.0);
    made.emplace_back(seconds, fixtures::mp3Encode(2, 44100, tone).value());
    return made.back().second;
}

void BM_CacheFirstGet(benchmark::State& state)
{
    const auto seconds = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& bytes = track(seconds);
    // Mixing the same length of sound with one voice, for the ratio.
    const std::vector<audio::Sound> one = clipsOf(44100, 2, 1);
    audio::SoftwareMixer mixer;
    (void)mixer.play(audio::VoiceGroup::Music, one[0], true, 1.0f, 0.0f);
    std::vector<float> out(kBufferFrames * 2);
    const double mixing = threadSecondsPerRound([&] {
        for (size_t frames = 0; frames < size_t{44100} * seconds; frames += kBufferFrames) mixer.mix(out);
    }, 1);
    double spent = 0.0;
    for (auto _ : state) {
        fixtures::CountingSoundSource source;
        source.addFile(true, "track.mp3", bytes);
        audio::ClipCache cache(&source);
        spent += threadSecondsPerRound(
            [&] { benchmark::DoNotOptimize(cache.get(audio::SoundCollection::Voices, "track", ".mp3")); }, 1);
    }
    state.counters["get_over_mixing"] = spent / static_cast<double>(state.iterations()) / mixing;
}
BENCHMARK(BM_CacheFirstGet)->Arg(30)->Arg(180)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qm
