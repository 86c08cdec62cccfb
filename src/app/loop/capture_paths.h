// File names of the captures: the per-frame recording of the input script
// (at least five digits) and the headless frame sequence (at least three).
// A path longer than 600 bytes is NoSpaceLeft, never cut short.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::app {

inline constexpr size_t kCapturePathCapacity = 600;

// FOLDER + "/" + number with leading zeros to `digits` + ".png".
Result<std::string> numberedPngPath(std::string_view folder, uint64_t number, int digits);

inline Result<std::string> recordingPath(std::string_view folder, uint32_t number)
{
    return numberedPngPath(folder, number, 5);
}

inline Result<std::string> framePath(std::string_view folder, uint32_t index)
{
    return numberedPngPath(folder, index, 3);
}

} // namespace qm::app
