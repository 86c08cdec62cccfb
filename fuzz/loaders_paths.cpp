// The paths file reader on arbitrary text.
#include "loaders/levels/paths_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Aborts when the reader accepts more paths than the input has bytes; a refusal with any error
// passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto paths = qm::levelFiles::parsePaths(std::string_view(reinterpret_cast<const char*>(data), size));
    if (paths && paths->size() > size) std::abort();
    return 0;
}
