/*
 * Joins a base name and a decimal counter in a caller's fixed buffer without allocating. The view
 * given back points into that buffer and carries the length, as no terminator is written.
 */
#include "battle/rules/spawn_names.h"

#include <algorithm>
#include <charconv>

namespace qm::battle {

Result<std::string_view> appendNumber(SpawnName& out, std::string_view base, uint32_t number)
{
    // Ten digits hold the largest uint32_t, 4294967295, so the conversion cannot run out of room.
    std::array<char, 10> digits{};
    const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    const auto digitCount = static_cast<size_t>(written.ptr - digits.data());
    // The base is tested first so that the subtraction cannot wrap: a base of 30 leaves 2, too few
    // for "100".
    if (base.size() > out.size() || digitCount > out.size() - base.size()) return Error::NoSpaceLeft;
    std::copy(base.begin(), base.end(), out.begin());
    std::copy(digits.data(), written.ptr, out.begin() + static_cast<std::ptrdiff_t>(base.size()));
    return std::string_view(out.data(), base.size() + digitCount);
}

} // namespace qm::battle
