// The variables file parser on arbitrary bytes: never fails but for memory,
// and every name and value lies inside the input.
#include "loaders/texts/vars_file.h"

#include <cstdlib>
#include <string_view>

namespace {

bool inside(std::string_view text, const char* begin, size_t size)
{
    return text.empty() || (text.data() >= begin && text.data() + text.size() <= begin + size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto pairs = qm::vars::parse(std::span<const uint8_t>(data, size));
    if (!pairs) std::abort();
    const char* begin = reinterpret_cast<const char*>(data);
    for (const qm::vars::VarPair& pair : *pairs)
        if (!inside(pair.name, begin, size) || !inside(pair.value, begin, size)) std::abort();
    return 0;
}
