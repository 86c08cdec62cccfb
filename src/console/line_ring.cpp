/*
 * Grows the slot vector one line at a time up to the capacity, then overwrites the slot at `head_`
 * and moves `head_` on.
 */
#include "console/line_ring.h"

#include <algorithm>

namespace qm::console {

void LineRing::push(std::string_view text)
{
    if (capacity_ == 0) return;
    if (count_ < capacity_) {
        // A new slot is made only when the existing ones are all in use; after clear() the old
        // slots are refilled first.
        if (slots_.size() < capacity_ && head_ == 0 && count_ == slots_.size()) {
            std::string slot;
            slot.reserve(std::max(slotBytes_, text.size()));
            slot.assign(text);
            slots_.push_back(std::move(slot));
        } else {
            slots_[(head_ + count_) % slots_.size()].assign(text);
        }
        ++count_;
        return;
    }
    slots_[head_].assign(text);
    head_ = (head_ + 1) % slots_.size();
}

void LineRing::clear()
{
    // The slots keep their storage for the lines to come.
    head_ = 0;
    count_ = 0;
}

} // namespace qm::console
