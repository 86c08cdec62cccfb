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

void tappedRun(const int16_t* at, const std::vector<int16_t>& taps, size_t count, int16_t* out)
{
    for (size_t k = 0; k < count; ++k) out[k] = tapped(at + k, taps);
}

#if defined(QM_DOUBLING_AVX2)
// Sixteen outputs at a time: for each pair of taps, the inputs under them
// interleaved in pairs and multiplied-and-added in one step. The unpacks work
// within 128-bit halves, and the pack that ends it puts the halves back in
// order; it saturates as the resampler clips.
__attribute__((target("avx2"))) void tappedRunAvx2(const int16_t* at, const std::vector<int16_t>& taps, size_t count,
                                                   int16_t* out)
{
    const size_t pairs = taps.size() / 2;
    __m256i weights[DoublingFilter::kReach + 1];
    for (size_t p = 0; p < pairs; ++p) {
        const uint32_t both = uint32_t(uint16_t(taps[2 * p])) | (uint32_t(uint16_t(taps[2 * p + 1])) << 16);
        weights[p] = _mm256_set1_epi32(int(both));
    }
    const __m256i half = _mm256_set1_epi32(1 << 14);
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        __m256i low = half;
        __m256i high = half;
        for (size_t p = 0; p < pairs; ++p) {
            const int16_t* from = at + k + 2 * p;
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1));
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights[p]));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights[p]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            _mm256_packs_epi32(_mm256_srai_epi32(low, 15), _mm256_srai_epi32(high, 15)));
    }
    tappedRun(at + k, taps, count - k, out + k);
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

void runOfPhase(const int16_t* at, const std::vector<int16_t>& taps, size_t count, int16_t* out)
{
#if defined(QM_DOUBLING_AVX2)
    static const bool avx2 = hasAvx2();
    if (avx2) return tappedRunAvx2(at, taps, count, out);
#endif
    tappedRun(at, taps, count, out);
}

// Output samples [from, to) of a doubling, each on both sides.
void writeStereo(const int16_t* doubled, size_t from, size_t to, int16_t* out)
{
    for (size_t n = from; n < to; ++n) {
        const uint32_t both = uint32_t(uint16_t(doubled[n - from])) * 0x10001u;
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

void DoublingFilter::doubleInside(const int16_t* mono, size_t from, size_t to, int16_t* out) const
{
    constexpr size_t kBlock = 256;
    int16_t onSample[kBlock];
    int16_t between[kBlock];
    int16_t doubled[2 * kBlock];
    for (size_t first = from; first < to; first += kBlock) {
        const size_t count = std::min(kBlock, to - first);
        runOfPhase(mono + first + phases_[0].first, phases_[0].taps, count, onSample);
        runOfPhase(mono + first + phases_[1].first, phases_[1].taps, count, between);
        for (size_t k = 0; k < count; ++k) {
            doubled[2 * k] = onSample[k];
            doubled[2 * k + 1] = between[k];
        }
        writeStereo(doubled, 2 * first, 2 * (first + count), out);
    }
}

bool DoublingFilter::doubleToStereo(std::span<const int16_t> mono, std::vector<int16_t>& stereo) const
{
    const size_t count = mono.size();
    std::vector<int16_t> piece;
    if (count < kShortest) {
        if (!resamplerDoubling(mono.data(), count, piece)) return false;
        stereo.resize(2 * piece.size());
        writeStereo(piece.data(), 0, piece.size(), stereo.data());
        return true;
    }
    stereo.resize(4 * count);
    int16_t* const out = stereo.data();
    piece.reserve(2 * kEndPiece);
    if (!resamplerDoubling(mono.data(), kEndPiece, piece) || piece.size() != 2 * kEndPiece) return false;
    writeStereo(piece.data(), 0, 2 * (kEndPiece - kEndMargin), out);
    const size_t last = count - kEndPiece;
    piece.clear();
    if (!resamplerDoubling(mono.data() + last, kEndPiece, piece) || piece.size() != 2 * kEndPiece) return false;
    writeStereo(piece.data() + 2 * kEndMargin, 2 * (last + kEndMargin), 2 * count, out);
    doubleInside(mono.data(), kEndPiece - kEndMargin, last + kEndMargin, out);
    return true;
}

} // namespace qm::video
