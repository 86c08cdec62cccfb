// The classic tunables file decoder on arbitrary bytes: the first two bytes
// are the key constants, the rest the file. Decoding only fails with
// Truncated, the clear text is never longer than the file, and every value
// parsed names a non-empty tunable once.
#include "rules/tunables/tunables_file.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const qm::tunables::FileKey key{data[0], data[1]};
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    const auto text = qm::tunables::decodeFile(bytes, key);
    if (!text) {
        if (text.error() != qm::Error::Truncated) std::abort();
        return 0;
    }
    if (text->size() > bytes.size()) std::abort();
    const auto entries = qm::tunables::parseLines(*text);
    if (!entries) std::abort();
    std::set<std::string_view> names;
    for (const qm::tunables::FileEntry& entry : *entries)
        if (entry.name.empty() || !names.insert(entry.name).second) std::abort();
    (void)qm::tunables::readKey(*text);
    return 0;
}
