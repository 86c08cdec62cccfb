/*
 * Builds zero-padded PNG paths, checking the full length before assembling anything.
 */
#include "app/loop/capture_paths.h"

namespace qm::app {

Result<std::string> numberedPngPath(std::string_view folder, uint64_t number, int digits)
{
    std::string digitsText = std::to_string(number);
    if (digitsText.size() < static_cast<size_t>(digits))
        digitsText.insert(0, static_cast<size_t>(digits) - digitsText.size(), '0');
    // Counts the slash and the four characters of the extension; a path of exactly 600 bytes still
    // passes.
    if (folder.size() + 1 + digitsText.size() + 4 > kCapturePathCapacity) return Error::NoSpaceLeft;
    std::string path;
    path.reserve(folder.size() + 1 + digitsText.size() + 4);
    path.append(folder).append("/").append(digitsText).append(".png");
    return path;
}

} // namespace qm::app
