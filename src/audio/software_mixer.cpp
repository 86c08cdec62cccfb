#include "audio/software_mixer.h"

#include <algorithm>
#include <cmath>

namespace qm::audio {
namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;

size_t groupIndex(VoiceGroup group) { return static_cast<size_t>(group) % kVoiceGroups; }

struct PanGains {
    float left = 1.0f;
    float right = 1.0f;
};

// A pan past ±1 gives the far side a negative gain; callers keep it in range.
PanGains panGains(float pan)
{
    if (std::isnan(pan)) return {};
    return {std::min(1.0f, 1.0f - pan), std::min(1.0f, 1.0f + pan)};
}

// The frames of one source channel layout: mono reads one value for both
// sides, stereo its left and right. Returns false when a non-looping voice
// ran past its end before the buffer was full.
template <uint32_t Channels>
bool mixFrames(Voice& voice, const int16_t* samples, uint64_t frameCount, double step, float leftGain,
               float rightGain, std::span<float> out)
{
    const size_t frames = out.size() / 2;
    const double end = static_cast<double>(frameCount);
    const bool loop = voice.loop != 0;
    double position = voice.position;
    float* o = out.data();
    for (size_t i = 0; i < frames; ++i) {
        if (position >= end) {
            if (!loop) {
                voice.position = position;
                return false;
            }
            position = std::fmod(position, end);
        }
        const auto index = static_cast<uint64_t>(position);
        uint64_t next = index + 1;
        if (next >= frameCount) next = loop ? 0 : index;
        const auto fraction = static_cast<float>(position - static_cast<double>(index));
        if constexpr (Channels == 1) {
            const float s0 = samples[index];
            const float s1 = samples[next];
            const float value = s0 + fraction * (s1 - s0);
            o[2 * i] += value * leftGain;
            o[2 * i + 1] += value * rightGain;
        } else {
            const float l0 = samples[2 * index];
            const float l1 = samples[2 * next];
            const float r0 = samples[2 * index + 1];
            const float r1 = samples[2 * next + 1];
            o[2 * i] += (l0 + fraction * (l1 - l0)) * leftGain;
            o[2 * i + 1] += (r0 + fraction * (r1 - r0)) * rightGain;
        }
        position += step;
    }
    voice.position = position;
    return true;
}

} // namespace

void SoftwareMixer::muteEffects()
{
    groupMuted[groupIndex(VoiceGroup::Effects)] = true;
    groupMuted[groupIndex(VoiceGroup::Speech)] = true;
}

bool SoftwareMixer::mixVoice(Voice& voice, std::span<float> out) const
{
    const Sound* clip = voice.clip;
    // A clip without a whole frame, or whose rate is 0 (it would never move
    // on, nor end), goes before anything is mixed.
    if (clip == nullptr || clip->rate == 0 || outputRate == 0) return false;
    const uint64_t frameCount = clip->frameCount();
    if (frameCount == 0) return false;

    const size_t group = groupIndex(voice.group);
    const float groupGain = groupMuted[group] ? 0.0f : masterVolume * groupVolumes[group];
    // A muted voice still advances and still ends; it only adds silence.
    const float gain = groupGain * voice.volume * kSampleScale;
    const PanGains pan = panGains(voice.pan);
    const double step = static_cast<double>(clip->rate) / static_cast<double>(outputRate);
    const float left = gain * pan.left;
    const float right = gain * pan.right;
    if (clip->channels == 1) return mixFrames<1>(voice, clip->samples.data(), frameCount, step, left, right, out);
    return mixFrames<2>(voice, clip->samples.data(), frameCount, step, left, right, out);
}

void SoftwareMixer::mix(std::span<float> out)
{
    const std::span<float> frames = out.first(out.size() / 2 * 2);
    std::fill(out.begin(), out.end(), 0.0f);
    // A voice that ends is replaced by the last one, which is then mixed from
    // the first frame like any other.
    for (size_t i = 0; i < voices_.size();) {
        if (mixVoice(voices_[i], frames)) ++i;
        else removeAt(i);
    }
    for (float& sample : frames) sample = std::clamp(sample, -1.0f, 1.0f);
}

Result<uint32_t> SoftwareMixer::play(VoiceGroup group, const Sound& sound, bool loop, float volume, float pan)
{
    if (group == VoiceGroup::Speech) removeGroup(VoiceGroup::Speech);
    // The id is taken before the list grows: a refused growth has used it up.
    const uint32_t id = nextId++;
    return catchOutOfMemory([&]() -> Result<uint32_t> {
        voices_.push_back(Voice{.clip = &sound,
                                .position = 0.0,
                                .id = id,
                                .volume = volume,
                                .pan = pan,
                                .loop = static_cast<uint8_t>(loop ? 1 : 0),
                                .group = group});
        return id;
    });
}

bool SoftwareMixer::hasVoice(uint32_t id) const
{
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& voice) { return voice.id == id; });
}

Voice* SoftwareMixer::findVoice(uint32_t id)
{
    for (Voice& voice : voices_)
        if (voice.id == id) return &voice;
    return nullptr;
}

uint32_t SoftwareMixer::groupVoiceCount(VoiceGroup group) const
{
    return static_cast<uint32_t>(
        std::count_if(voices_.begin(), voices_.end(), [group](const Voice& voice) { return voice.group == group; }));
}

void SoftwareMixer::removeAt(size_t index)
{
    voices_[index] = voices_.back();
    voices_.pop_back();
}

void SoftwareMixer::removeVoice(uint32_t id)
{
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id != id) continue;
        removeAt(i);
        return;
    }
}

void SoftwareMixer::removeGroup(VoiceGroup group)
{
    for (size_t i = 0; i < voices_.size();) {
        if (voices_[i].group == group) removeAt(i);
        else ++i;
    }
}

void SoftwareMixer::clearVoices()
{
    voices_.clear();
    voices_.shrink_to_fit();
}

} // namespace qm::audio
