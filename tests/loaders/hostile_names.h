// Names from data that try to reach a file outside the folder they are
// looked up in, as every path builder and loader must refuse them.
#pragma once

#include <array>
#include <string_view>

namespace qm::testing {

using namespace std::string_view_literals;

inline constexpr std::array<std::string_view, 7> kHostileNames = {
    "../x"sv, "a/../../b"sv, "/etc/passwd"sv, "C:\\x"sv, "a\\..\\b"sv, "a\0b"sv, "sprites/./x"sv,
};

} // namespace qm::testing
