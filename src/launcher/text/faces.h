// The launcher's three TrueType faces, compiled in at build time from the
// installed font packages (see faces.cmake).
#pragma once

#include <cstdint>
#include <span>

namespace qm::launcher::text {

struct Faces {
    std::span<const uint8_t> regular; // PT Sans Regular: body text
    std::span<const uint8_t> bold;    // PT Sans Bold: labels and buttons
    std::span<const uint8_t> display; // Roboto Condensed Bold: the title and the wordmark
};

Faces embeddedFaces();

} // namespace qm::launcher::text
