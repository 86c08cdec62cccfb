#include "platform/text.h"

namespace qm::text {

std::string toLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string_view trim(std::string_view s, std::string_view bytes)
{
    const size_t first = s.find_first_not_of(bytes);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(bytes);
    return s.substr(first, last - first + 1);
}

} // namespace qm::text
