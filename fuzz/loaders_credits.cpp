// The credits text lines on arbitrary bytes: every line lies inside the text
// and its font is a digit.
#include "loaders/texts/credits_lines.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto lines = qm::classic::splitCreditsLines(text, static_cast<uint8_t>(data[0] % 10));
    if (!lines) std::abort();
    for (const qm::classic::CreditsLine& line : *lines) {
        if (line.font > 9) std::abort();
        if (!line.text.empty() && (line.text.data() < text.data() || line.text.data() + line.text.size() > text.data() + text.size()))
            std::abort();
    }
    return 0;
}
