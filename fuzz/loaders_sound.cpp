// Sound decoding (WAV and MPEG audio) on arbitrary bytes: an error code or a
// sound of one or two channels, a rate, and whole frames.
#include "loaders/sound/sound_decode.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto sound = qm::sound::decode(std::span<const uint8_t>(data, size));
    if (!sound) return 0;
    if (sound->channels < 1 || sound->channels > 2 || sound->rate == 0) std::abort();
    if (sound->count() % sound->channels != 0 || sound->count() > qm::sound::kMaxSamples) std::abort();
    return 0;
}
