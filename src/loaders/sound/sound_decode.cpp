/*
 * Picks the decoder from the first four bytes; whatever does not begin with "RIFF" goes to the
 * MPEG decoder.
 */
#include "loaders/sound/sound_decode.h"

#include "loaders/sound/mp3_decoder.h"
#include "loaders/sound/wav_decoder.h"

#include <cstring>

namespace qm::sound {

Result<DecodedSound> decode(std::span<const uint8_t> bytes)
{
    if (bytes.size() <= 3) return Error::BadAudio;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(bytes);
    return decodeMp3(bytes);
}

} // namespace qm::sound
