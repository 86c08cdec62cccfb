// WAV sounds held in memory (any encoding libsndfile reads from a RIFF WAVE
// file: PCM of 8 to 32 bits, float, A-law, mu-law, ADPCM) to 16-bit samples.
#pragma once

#include "loaders/sound/sound_decode.h"

namespace qm::sound {

Result<DecodedSound> decodeWav(std::span<const uint8_t> bytes);

} // namespace qm::sound
