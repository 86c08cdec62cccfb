// Sounds from the archives, as the mixer and the sound cache meet them:
// arbitrary bytes decoded and mixed over a few buffers at rates and steps of
// every size, looping or not, every output sample within [-1, 1]; and
// arbitrary names looked up in the cache, whose source must never be asked
// for a name that could leave the archive.
#include "audio/clip_cache.h"
#include "audio/software_mixer.h"
#include "loaders/store/safe_path.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Holds every sound as a short mono clip; aborts when asked for a refused name.
class GuardedSource final : public qm::sound::SoundAssetSource {
public:
    std::optional<uint32_t> size(bool, std::string_view name) override
    {
        if (!qm::isSafePath(name)) std::abort();
        return 8;
    }
    qm::Result<qm::sound::DecodedSound> load(bool, std::string_view name) override
    {
        if (!qm::isSafePath(name)) std::abort();
        qm::sound::DecodedSound sound;
        sound.samples.assign(4, 100);
        sound.channels = 1;
        sound.rate = 22050;
        return sound;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    uint32_t rate = 0;
    std::memcpy(&rate, data, sizeof rate);
    const bool loop = (data[4] & 1) != 0;
    const float pan = static_cast<float>(static_cast<int>(data[5]) - 128) / 128.0f;
    const float volume = static_cast<float>(data[6]) / 64.0f;
    const auto names = std::string_view(reinterpret_cast<const char*>(data + 8), size - 8);

    GuardedSource source;
    qm::audio::ClipCache cache(&source);
    for (size_t start = 0; start < names.size();) {
        const size_t stop = std::min(names.find('\n', start), names.size());
        (void)cache.get(qm::audio::SoundCollection::Effects, names.substr(start, stop - start), ".wav");
        start = stop + 1;
    }

    const auto decoded = qm::sound::decode(std::span<const uint8_t>(data + 8, size - 8));
    qm::audio::Sound clip;
    if (decoded) clip = qm::audio::Sound(std::vector<int16_t>(decoded->samples), decoded->channels, decoded->rate);
    else clip = qm::audio::Sound(std::vector<int16_t>(data + 8, data + 8 + (size - 8) / 2), 1 + (data[7] & 1), rate);
    qm::audio::SoftwareMixer mixer;
    (void)mixer.play(qm::audio::VoiceGroup::Effects, clip, loop, volume, pan);
    (void)mixer.play(qm::audio::VoiceGroup::Speech, clip, !loop, 1.0f, -pan);
    std::vector<float> out(2 * 700 + (data[7] >> 1));
    for (int pass = 0; pass < 4; ++pass) {
        mixer.mix(out);
        for (const float sample : out)
            if (!(sample >= -1.0f && sample <= 1.0f)) std::abort();
    }
    return 0;
}
