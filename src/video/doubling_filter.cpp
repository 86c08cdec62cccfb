#include "video/doubling_filter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define QM_DOUBLING_AVX2 1
#endif

namespace qm::video {
namespace {

constexpr int kInputRate = 22'050;

// The input samples at each end that the resampler itself doubles: a piece
// of kEndPiece samples is doubled whole, and its outputs for all but the
// last (first) kEndMargin inputs are the whole sound's, those being past
// every tap's reach from the piece's other end.
constexpr size_t kEndPiece = 256;
constexpr size_t kEndMargin = 64;
static_assert(kEndMargin >= size_t(DoublingFilter::kReach) + 1);
// Shorter sounds are doubled by the resampler whole.
constexpr size_t kShortest = 4 * kEndPiece;

// The resampler's doubling of `count` mono samples, flushed, appended to `out`.
bool resamplerDoubling(const int16_t* in, size_t count, std::vector<int16_t>& out)
{
    SwrContext* context = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, 2 * kInputRate, &mono, AV_SAMPLE_FMT_S16, kInputRate,
                            0, nullptr) < 0)
        return false;
    const std::unique_ptr<SwrContext*, void (*)(SwrContext**)> owner(&context, swr_free);
    if (swr_init(context) < 0 || count > size_t(INT32_MAX / 2)) return false;
    const auto convert = [&](const int16_t* from, int frames) {
        const int room = swr_get_out_samples(context, frames);
        if (room < 0) return false;
        const size_t start = out.size();
        out.resize(start + size_t(room));
        auto* to = reinterpret_cast<uint8_t*>(out.data() + start);
        const auto* source = reinterpret_cast<const uint8_t*>(from);
        const int made = from != nullptr ? swr_convert(context, &to, room, &source, frames)
                                         : swr_convert(context, &to, room, nullptr, 0);
        if (made < 0) return false;
        out.resize(start + size_t(made));
        return true;
    };
    return convert(in, int(count)) && convert(nullptr, 0);
}

// One output from its taps: the resampler's 16-bit sum, from half a unit,
// wrapping as its 32-bit one does, then shifted and clipped.
int16_t tapped(const int16_t* at, const std::vector<int16_t>& taps)
{
    uint32_t sum = 1u << 14;
    for (size_t j = 0; j < taps.size(); ++j) sum += uint32_t(int32_t(at[j]) * int32_t(taps[j]));
    return int16_t(std::clamp(int32_t(sum) >> 15, -32768, 32767));
}

// `count` input samples' worth of output, each output on both sides: four
// stereo samples an input sample, from its two phases' taps.
void doubledRun(const int16_t* onSample, const int16_t* between, const std::vector<int16_t>& onTaps,
                const std::vector<int16_t>& betweenTaps, size_t count, int16_t* out)
{
    for (size_t k = 0; k < count; ++k) {
        const uint64_t first = uint64_t(uint16_t(tapped(onSample + k, onTaps))) * 0x10001u;
        const uint64_t second = uint64_t(uint16_t(tapped(between + k, betweenTaps))) * 0x10001u;
        const uint64_t four = first | (second << 32);
        std::memcpy(out + 4 * k, &four, 8);
    }
}

#if defined(QM_DOUBLING_AVX2)
// Each pair of taps in every 32-bit lane.
struct Weights {
    __m256i pairs[DoublingFilter::kReach];
};

__attribute__((target("avx2"))) Weights weightsOf(const std::vector<int16_t>& taps)
{
    Weights weights;
    for (size_t p = 0; p < taps.size() / 2; ++p) {
        const uint32_t both = uint32_t(uint16_t(taps[2 * p])) | (uint32_t(uint16_t(taps[2 * p + 1])) << 16);
        weights.pairs[p] = _mm256_set1_epi32(int(both));
    }
    return weights;
}

// Sixteen outputs of one phase: for each pair of taps, the inputs under them
// interleaved in pairs and multiplied-and-added in one step. The unpacks work
// within 128-bit halves, and the pack that ends it puts the halves back in
// order; it saturates as the resampler clips. A fixed count of pairs unrolls
// the loop; 0 takes it from `pairs`.
template <size_t Pairs>
__attribute__((target("avx2"), always_inline)) inline __m256i sixteenOutputs(const int16_t* at, const Weights& weights,
                                                                            size_t pairs)
{
    const size_t count = Pairs != 0 ? Pairs : pairs;
    __m256i low = _mm256_set1_epi32(1 << 14);
    __m256i high = low;
    for (size_t p = 0; p < count; ++p) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * p + 1));
        low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights.pairs[p]));
        high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights.pairs[p]));
    }
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 15), _mm256_srai_epi32(high, 15));
}

// doubledRun sixteen input samples at a time. Each phase's outputs have their
// middle quarters swapped, so that the unpacks, which work within 128-bit
// halves, pair them in order; the two phases' outputs are paired, each pair
// doubled, and the halves put in order as they are stored.
template <size_t OnPairs, size_t BetweenPairs>
__attribute__((target("avx2"))) void doubledRunAvx2(const int16_t* onSample, const int16_t* between,
                                                    const std::vector<int16_t>& onTaps,
                                                    const std::vector<int16_t>& betweenTaps, size_t count, int16_t* out)
{
    const Weights onWeights = weightsOf(onTaps);
    const Weights betweenWeights = weightsOf(betweenTaps);
    const size_t onPairs = onTaps.size() / 2;
    const size_t betweenPairs = betweenTaps.size() / 2;
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i first =
            _mm256_permute4x64_epi64(sixteenOutputs<OnPairs>(onSample + k, onWeights, onPairs), 0xD8);
        const __m256i second =
            _mm256_permute4x64_epi64(sixteenOutputs<BetweenPairs>(between + k, betweenWeights, betweenPairs), 0xD8);
        const __m256i pairs[2] = {_mm256_unpacklo_epi16(first, second), _mm256_unpackhi_epi16(first, second)};
        for (size_t half = 0; half < 2; ++half) {
            const __m256i low = _mm256_unpacklo_epi16(pairs[half], pairs[half]);
            const __m256i high = _mm256_unpackhi_epi16(pairs[half], pairs[half]);
            int16_t* const to = out + 4 * k + 32 * half;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(low, high, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 16), _mm256_permute2x128_si256(low, high, 0x31));
        }
    }
    doubledRun(onSample + k, between + k, onTaps, betweenTaps, count - k, out + 4 * k);
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

void doubledRunOfPhases(const int16_t* onSample, const int16_t* between, const std::vector<int16_t>& onTaps,
                        const std::vector<int16_t>& betweenTaps, size_t count, int16_t* out)
{
#if defined(QM_DOUBLING_AVX2)
    static const bool avx2 = hasAvx2();
    // The resampler's filter puts one tap on an input sample and 32 between two.
    if (avx2 && onTaps.size() == 2 && betweenTaps.size() == 32)
        return doubledRunAvx2<1, 16>(onSample, between, onTaps, betweenTaps, count, out);
    if (avx2) return doubledRunAvx2<0, 0>(onSample, between, onTaps, betweenTaps, count, out);
#endif
    doubledRun(onSample, between, onTaps, betweenTaps, count, out);
}

// `count` output samples of a doubling, each on both sides, after the
// stereo samples already made.
void appendStereo(const int16_t* doubled, size_t count, std::vector<int16_t>& stereo)
{
    const size_t start = stereo.size();
    stereo.resize(start + 2 * count);
    int16_t* const out = stereo.data() + start;
    for (size_t n = 0; n < count; ++n) {
        const uint32_t both = uint32_t(uint16_t(doubled[n])) * 0x10001u;
        std::memcpy(out + 2 * n, &both, 4);
    }
}

// A probe of every kind of sound the check should see: noise, a loud tone
// and the loudest alternation, which takes the filter's sum past 32 bits.
std::vector<int16_t> probeSound()
{
    std::vector<int16_t> sound(3 * kShortest + 77);
    uint32_t seed = 12345;
    for (size_t k = 0; k < sound.size(); ++k) {
        seed = seed * 1103515245u + 12345u;
        const size_t part = (k / 500) % 3;
        sound[k] = part == 0   ? int16_t(seed >> 16)
                   : part == 1 ? int16_t((k % 7) * 9000 - 27000)
                               : int16_t(k % 2 == 0 ? 32767 : -32768);
    }
    return sound;
}

} // namespace

bool DoublingFilter::learn(DoublingFilter& filter)
{
    // An impulse of -32,768 comes out as each tap negated, exactly: the
    // resampler's (-32,768 × tap + 16,384) >> 15 loses nothing.
    constexpr size_t kLength = 4 * size_t(kReach);
    constexpr size_t kAt = kLength / 2;
    std::vector<int16_t> impulse(kLength, 0);
    impulse[kAt] = -32768;
    std::vector<int16_t> answer;
    if (!resamplerDoubling(impulse.data(), kLength, answer) || answer.size() != 2 * kLength) return false;
    for (int which = 0; which < 2; ++which) {
        size_t lowest = kLength;
        size_t highest = 0;
        for (size_t k = 0; k < kLength; ++k) {
            if (answer[2 * k + size_t(which)] == 0) continue;
            lowest = std::min(lowest, k);
            highest = std::max(highest, k);
        }
        if (lowest > highest) return false;
        // Output k takes input k + first + j with tap j: the impulse reaches
        // the outputs from kAt - first - (count - 1) to kAt - first.
        Phase& phase = filter.phases_[which];
        phase.first = int32_t(kAt) - int32_t(highest);
        const size_t count = highest - lowest + 1;
        if (phase.first < -kReach || phase.first + int32_t(count) > kReach) return false;
        phase.taps.assign(count + count % 2, 0);
        for (size_t k = lowest; k <= highest; ++k) {
            const int32_t tap = -int32_t(answer[2 * k + size_t(which)]);
            if (tap > 32767) return false;
            phase.taps[highest - k] = int16_t(tap);
        }
    }
    // The filter is only used where it gives what the resampler gives.
    const std::vector<int16_t> probe = probeSound();
    std::vector<int16_t> expected;
    if (!resamplerDoubling(probe.data(), probe.size(), expected) || expected.size() != 2 * probe.size()) return false;
    std::vector<int16_t> stereo;
    if (!filter.doubleToStereo(probe, stereo) || stereo.size() != 2 * expected.size()) return false;
    for (size_t n = 0; n < expected.size(); ++n)
        if (stereo[2 * n] != expected[n] || stereo[2 * n + 1] != expected[n]) return false;
    return true;
}

const DoublingFilter* DoublingFilter::shared()
{
    static const std::unique_ptr<DoublingFilter> filter = [] {
        std::unique_ptr<DoublingFilter> learnt(new DoublingFilter);
        if (!learn(*learnt)) learnt.reset();
        return learnt;
    }();
    return filter.get();
}

void DoublingFilter::doubleInside(const int16_t* mono, size_t from, size_t to, std::vector<int16_t>& stereo) const
{
    // Room is made a block at a time, so that what the resize zero-fills is
    // still in the cache when it is overwritten.
    constexpr size_t kBlock = 256;
    for (size_t first = from; first < to; first += kBlock) {
        const size_t count = std::min(kBlock, to - first);
        const size_t start = stereo.size();
        stereo.resize(start + 4 * count);
        doubledRunOfPhases(mono + first + phases_[0].first, mono + first + phases_[1].first, phases_[0].taps,
                           phases_[1].taps, count, stereo.data() + start);
    }
}

bool DoublingFilter::doubleToStereo(std::span<const int16_t> mono, std::vector<int16_t>& stereo) const
{
    const size_t count = mono.size();
    std::vector<int16_t> head;
    std::vector<int16_t> tail;
    stereo.clear();
    if (count < kShortest) {
        if (!resamplerDoubling(mono.data(), count, head)) return false;
        appendStereo(head.data(), head.size(), stereo);
        return true;
    }
    const size_t last = count - kEndPiece;
    if (!resamplerDoubling(mono.data(), kEndPiece, head) || head.size() != 2 * kEndPiece ||
        !resamplerDoubling(mono.data() + last, kEndPiece, tail) || tail.size() != 2 * kEndPiece)
        return false;
    stereo.reserve(4 * count);
    appendStereo(head.data(), 2 * (kEndPiece - kEndMargin), stereo);
    doubleInside(mono.data(), kEndPiece - kEndMargin, last + kEndMargin, stereo);
    appendStereo(tail.data() + 2 * kEndMargin, 2 * (kEndPiece - kEndMargin), stereo);
    return true;
}

} // namespace qm::video
