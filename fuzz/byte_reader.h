// Takes plain values off the front of a fuzz input; past its end every
// value reads as zero bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

struct ByteReader {
    std::span<const uint8_t> bytes;

    template <class T>
    T take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), bytes.size());
        std::memcpy(&value, bytes.data(), n);
        bytes = bytes.subspan(n);
        return value;
    }
};
