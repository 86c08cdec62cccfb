// A fixed number of owned text lines, oldest first. Once full, a new line
// takes the place of the oldest and reuses its storage, so a console that
// prints for hours stops allocating after its first lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::console {

class LineRing {
public:
    // Each slot is made with room for `slotBytes` bytes.
    explicit LineRing(size_t capacity, size_t slotBytes = 0) : capacity_(capacity), slotBytes_(slotBytes) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t capacity() const { return capacity_; }
    // The line at `index`, 0 the oldest; the index is below size().
    std::string_view at(size_t index) const { return slots_[(head_ + index) % slots_.size()]; }
    std::string_view newest() const { return at(count_ - 1); }

    // Appends a copy; when full, the oldest line goes. Throws std::bad_alloc
    // like any string copy; the ring is unchanged then.
    void push(std::string_view text);
    void clear();

private:
    std::vector<std::string> slots_;
    size_t capacity_;
    size_t slotBytes_;
    size_t head_ = 0;
    size_t count_ = 0;
};

} // namespace qm::console
