// MPEG audio sounds held in memory (MP3 and the other layers libmpg123 reads)
// to 16-bit samples at the stream's own rate and channel count.
#pragma once

#include "loaders/sound/sound_decode.h"

namespace qm::sound {

// Encoder delay and padding are trimmed when the stream's LAME/Xing header
// records them (gapless decoding); a stream without that header keeps every
// decoded frame. Decoding ends at the first change of rate or channel count.
Result<DecodedSound> decodeMp3(std::span<const uint8_t> bytes);

} // namespace qm::sound
