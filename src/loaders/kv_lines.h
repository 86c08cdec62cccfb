// The line walk shared by the classic "key=value" texts: split at '\n', each
// line trimmed of blanks, tabs and line ends, empty lines left out.
#pragma once

#include "platform/text.h"

#include <string_view>

namespace qm::kv {

template <class Visit>
void forEachLine(std::string_view text, Visit&& visit)
{
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string_view line =
            text::trim(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), " \t\r\n");
        if (!line.empty()) visit(line);
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

} // namespace qm::kv
