// The counted list of the parse tree: a pointer into the tree's arena and a
// count, trivially destructible like every node it holds.
#pragma once

#include <cstdint>
#include <span>

namespace qm {

template <class T>
struct List {
    T* items = nullptr;
    uint32_t count = 0;

    T* begin() const { return items; }
    T* end() const { return items + count; }
    T& operator[](uint32_t index) const { return items[index]; }
    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::span<T> span() const { return {items, count}; }
};

// A byte range of the source text.
struct SourceSpan {
    uint32_t offset = 0;
    uint32_t length = 0;

    uint32_t end() const { return offset + length; }
    bool empty() const { return length == 0; }
};

} // namespace qm
