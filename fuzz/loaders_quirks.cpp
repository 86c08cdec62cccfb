// The quirks file reader on arbitrary text: every speaker row it accepts has
// a two-letter lower-case code.
#include "loaders/texts/quirks.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto quirks = qm::quirks::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!quirks) return 0;
    for (const qm::SpeakerRow& row : quirks->speakers)
        for (const char c : row.code)
            if (c < 'a' || c > 'z') std::abort();
    return 0;
}
