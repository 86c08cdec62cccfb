// An open-addressing map from a well-mixed key (an element id, a text's
// hash) to a value, kept between frames: clearing keeps its slots, so a
// frame no larger than the last allocates nothing. Key 0 marks a free slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <utility>
#include <vector>

namespace qm::launcher::layout {

template <class Value, class Key = uint32_t>
class IdTable {
public:
    explicit IdTable(std::pmr::memory_resource* memory) : slots_(memory) {}

    void clear()
    {
        for (Slot& slot : slots_) slot.id = 0;
        count_ = 0;
    }

    Value* find(Key id)
    {
        if (slots_.empty() || id == 0) return nullptr;
        for (size_t at = static_cast<size_t>(id) & mask();; at = (at + 1) & mask()) {
            if (slots_[at].id == id) return &slots_[at].value;
            if (slots_[at].id == 0) return nullptr;
        }
    }
    const Value* find(Key id) const { return const_cast<IdTable*>(this)->find(id); }

    // False when the id is there already (its value is left as it was).
    bool insert(Key id, const Value& value)
    {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (size_t at = static_cast<size_t>(id) & mask();; at = (at + 1) & mask()) {
            if (slots_[at].id == id) return false;
            if (slots_[at].id == 0) {
                slots_[at] = {id, value};
                ++count_;
                return true;
            }
        }
    }

    // Exchanges the contents; both must use the same memory resource.
    void swap(IdTable& other) noexcept
    {
        slots_.swap(other.slots_);
        std::swap(count_, other.count_);
    }
    size_t size() const { return count_; }
    // Room for `count` keys without growing.
    void reserve(size_t count)
    {
        while ((count + 1) * 2 > slots_.size()) grow();
    }

private:
    struct Slot {
        Key id = 0;
        Value value{};
    };

    size_t mask() const { return slots_.size() - 1; }

    void grow()
    {
        std::pmr::vector<Slot> old(slots_.get_allocator());
        old.swap(slots_);
        slots_.resize(old.empty() ? 64 : old.size() * 2);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.id != 0) insert(slot.id, slot.value);
    }

    std::pmr::vector<Slot> slots_;
    size_t count_ = 0;
};

} // namespace qm::launcher::layout
