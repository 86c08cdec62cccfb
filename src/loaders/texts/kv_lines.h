// The line walks shared by the classic line-based texts.
#pragma once

#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace qm::kv {

// Every line as it stands, split at '\n' and numbered from 1; a text ending
// in '\n' has an empty last line.
template <class Visit>
void forEachRawLine(std::string_view text, Visit&& visit)
{
    uint32_t number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        visit(text.substr(start, end - start), ++number);
        start = end + 1;
    }
}

// The "key=value" walk: each line trimmed of blanks, tabs and line ends,
// empty lines left out.
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit)
{
    forEachRawLine(text, [&](std::string_view raw, uint32_t) {
        const std::string_view line = text::trim(raw, " \t\r\n");
        if (!line.empty()) visit(line);
    });
}

} // namespace qm::kv
