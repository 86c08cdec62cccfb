#include "launcher/layout/path_cut.h"

#include <algorithm>
#include <cstring>

namespace qm::launcher::layout {

std::string_view cutPathStart(std::string_view text, float room, const TextMeasure& measure,
                              const TextConfig& config, std::span<char> scratch)
{
    if (text.empty() || !(room > 0.0f)) return text;
    const float whole = measure.measure(text, config).width;
    if (whole <= room) return text;

    // Widths add up, so each candidate's width is the ellipsis plus what is
    // left of the whole once the cut pieces are taken off; a candidate that
    // looks as if it fits is measured itself before it is taken.
    const float spacing = config.letterSpacing;
    const float ellipsis = measure.measure(kEllipsis, config).width;
    float rest = whole; // width of text[cut..]
    for (size_t cut = 0; cut < text.size();) {
        const std::string_view end = text.substr(cut);
        if (ellipsis + spacing + rest <= room) {
            if (kEllipsis.size() + end.size() > scratch.size()) return text;
            std::memcpy(scratch.data(), kEllipsis.data(), kEllipsis.size());
            std::memcpy(scratch.data() + kEllipsis.size(), end.data(), end.size());
            const std::string_view candidate(scratch.data(), kEllipsis.size() + end.size());
            if (measure.measure(candidate, config).width <= room) return candidate;
        }
        const size_t length = pieceAt(text, cut).length;
        rest -= measure.measure(text.substr(cut, length), config).width + spacing;
        cut += length;
    }
    return text;
}

} // namespace qm::launcher::layout
