/*
 * Turns the mixed samples into bytes and writes them in one go, logging a failure instead of
 * returning it.
 */
#include "app/output/mix_dump_file.h"

#include "app/loop/capture_log.h"
#include "platform/files.h"

#include <bit>
#include <cstring>

namespace qm::app {

std::vector<uint8_t> mixDumpBytes(const MixDump& dump)
{
    std::vector<uint8_t> bytes(dump.size() * 4);
    for (size_t i = 0; i < dump.size(); ++i) {
        const uint32_t bits = std::bit_cast<uint32_t>(dump[i]);
        // Shifting fixes the byte order on any host: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    return bytes;
}

void writeMixDump(std::string_view path, const MixDump& dump)
{
    const Status written = files::writeWhole(path, mixDumpBytes(dump));
    if (!written) shell::logMixDumpFailed(written.error());
}

} // namespace qm::app
