// The lights file reader on arbitrary text.
#include "loaders/levels/lights_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Aborts when the reader accepts more omni lights than the input has bytes, or refuses with an
// error other than bad syntax or lack of memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lights = qm::levelFiles::parseLights(text);
    if (lights && lights->omni.size() > size) std::abort();
    if (!lights && lights.error() != qm::Error::BadSyntax && lights.error() != qm::Error::OutOfMemory) std::abort();
    return 0;
}
