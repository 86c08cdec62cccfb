/*
 * Keeps a read position over a block of memory, which seeking sets and reading advances.
 */
#include "loaders/sound/memory_reader.h"

#include "platform/checked.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qm::sound {

int64_t MemoryReader::seek(int64_t offset, int whence)
{
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = position; break;
    case SEEK_END: base = static_cast<int64_t>(bytes.size()); break;
    default: return -1;
    }
    // The checked sum refuses an offset that would overflow, and position is assigned only after
    // both tests pass.
    const auto target = checked::add(base, offset);
    if (!target || *target < 0) return -1;
    position = *target;
    return position;
}

size_t MemoryReader::read(void* out, uint64_t count)
{
    const auto size = static_cast<int64_t>(bytes.size());
    // Also keeps the subtraction below positive. With 10 bytes, position 8 and a count of 4, 2
    // bytes are copied.
    if (count == 0 || position >= size) return 0;
    const size_t n = static_cast<size_t>(std::min(count, static_cast<uint64_t>(size - position)));
    std::memcpy(out, bytes.data() + position, n);
    position += static_cast<int64_t>(n);
    return n;
}

} // namespace qm::sound
