// Bytes in memory read through a decoding library's stream callbacks, with
// read's and lseek's rules: a position past the end is allowed and reads
// nothing; one before the start, or past the 64-bit range, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::sound {

struct MemoryReader {
    std::span<const uint8_t> bytes;
    int64_t position = 0;

    // The new position from SEEK_SET, SEEK_CUR or SEEK_END; -1, and the
    // position unchanged, for any other whence or a refused position.
    int64_t seek(int64_t offset, int whence);
    // Copies up to `count` bytes from the position to `out` and moves past them: the count copied.
    size_t read(void* out, uint64_t count);
};

} // namespace qm::sound
