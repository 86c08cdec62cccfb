#include "video/pcm_widen.h"

#include <algorithm>
#include <cstring>


namespace qm::video {
namespace {

constexpr uint32_t kOutputRate = 44'100;

// A sample at the gain, in fifteen-bit fixed point.
int32_t scaled(int16_t sample, int32_t gain) { return (int32_t(sample) * gain + (1 << 14)) >> 15; }

// Frames are taken in blocks: the block's samples at the gain first, after
// the held frame, then the steps between neighbours, both loops free of
// anything carried from one frame to the next.
constexpr size_t kBlock = 256;

// The steps from one frame toward the next, `1 << Shift` output frames a
// step, each output frame the two sides' samples side by side.
template <uint32_t Shift, size_t Stride>
void widen(const int16_t* left, const int16_t* right, size_t frames, int32_t gain, int32_t& heldLeft,
           int32_t& heldRight, std::vector<int16_t>& out)
{
    constexpr int32_t kSteps = 1 << Shift;
    constexpr int32_t kHalf = kSteps / 2;
    int32_t lefts[kBlock + 1];
    int32_t rights[kBlock + 1];
    uint32_t made[kBlock * kSteps];
    int16_t samples[kBlock * kSteps * 2];
    for (size_t first = 0; first < frames; first += kBlock) {
        const size_t count = std::min(kBlock, frames - first);
        lefts[0] = heldLeft;
        rights[0] = heldRight;
        for (size_t i = 0; i < count; ++i) {
            lefts[i + 1] = scaled(left[(first + i) * Stride], gain);
            rights[i + 1] = scaled(right[(first + i) * Stride], gain);
        }
        for (size_t i = 0; i < count; ++i)
            for (int32_t step = 0; step < kSteps; ++step) {
                const int32_t leftSample = (lefts[i] * (kSteps - step) + lefts[i + 1] * step + kHalf) >> Shift;
                const int32_t rightSample = (rights[i] * (kSteps - step) + rights[i + 1] * step + kHalf) >> Shift;
                made[i * kSteps + size_t(step)] =
                    uint32_t(uint16_t(leftSample)) | (uint32_t(uint16_t(rightSample)) << 16);
            }
        std::memcpy(samples, made, count * kSteps * sizeof(uint32_t));
        out.insert(out.end(), samples, samples + count * kSteps * 2);
        heldLeft = lefts[count];
        heldRight = rights[count];
    }
}

template <uint32_t Shift>
void widenAny(const int16_t* left, const int16_t* right, size_t frames, size_t stride, int32_t gain,
              int32_t& heldLeft, int32_t& heldRight, std::vector<int16_t>& out)
{
    if (stride == 1) widen<Shift, 1>(left, right, frames, gain, heldLeft, heldRight, out);
    else widen<Shift, 2>(left, right, frames, gain, heldLeft, heldRight, out);
}

} // namespace

std::optional<PcmWidener> PcmWidener::forShape(uint32_t rate, uint32_t channels)
{
    if (channels != 1 && channels != 2) return std::nullopt;
    if (rate != 11'025 && rate != 22'050 && rate != kOutputRate) return std::nullopt;
    // 23,170 is 1/sqrt(2) in fifteen-bit fixed point.
    return PcmWidener(kOutputRate / rate, channels == 1 ? 23'170 : 1 << 15);
}

bool PcmWidener::append(const int16_t* left, const int16_t* right, size_t frames, size_t stride,
                        std::vector<int16_t>& out, uint64_t limit)
{
    if (frames == 0) return true;
    // The first frame only starts the steps: it is written when the next one comes.
    const size_t skipped = holding_ ? 0 : 1;
    const size_t written = (frames - skipped) * ratio_ * 2;
    if (out.size() + uint64_t(written) > limit) return false;
    if (!holding_) {
        heldLeft_ = scaled(left[0], gain_);
        heldRight_ = scaled(right[0], gain_);
        holding_ = true;
    }
    const int16_t* fromLeft = left + skipped * stride;
    const int16_t* fromRight = right + skipped * stride;
    switch (ratio_) {
    case 1: widenAny<0>(fromLeft, fromRight, frames - skipped, stride, gain_, heldLeft_, heldRight_, out); break;
    case 2: widenAny<1>(fromLeft, fromRight, frames - skipped, stride, gain_, heldLeft_, heldRight_, out); break;
    default: widenAny<2>(fromLeft, fromRight, frames - skipped, stride, gain_, heldLeft_, heldRight_, out); break;
    }
    return true;
}

bool PcmWidener::finish(std::vector<int16_t>& out, uint64_t limit)
{
    if (!holding_) return true;
    if (out.size() + uint64_t(ratio_) * 2 > limit) return false;
    for (uint32_t step = 0; step < ratio_; ++step) {
        out.push_back(int16_t(heldLeft_));
        out.push_back(int16_t(heldRight_));
    }
    holding_ = false;
    return true;
}

} // namespace qm::video
