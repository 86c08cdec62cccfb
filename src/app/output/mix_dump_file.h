// The sound dump file of --mix-dump: the mixed samples as raw little-endian
// 32-bit floats, left and right of each frame interleaved, no header.
#pragma once

#include "app/loop/audio_feed.h"
#include "platform/result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm::app {

std::vector<uint8_t> mixDumpBytes(const MixDump& dump);

// Writes the file whole (created or truncated); a failure writes the warning
// "mix dump: " + the error's name and never changes the run's result.
void writeMixDump(std::string_view path, const MixDump& dump);

} // namespace qm::app
