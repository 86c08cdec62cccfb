// The checker's name tables: open-addressing maps and sets keyed by the bytes
// of a text, cleared with their storage kept so that re-registering every
// module costs no allocation.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

namespace registry {

// FNV-1a over the bytes; keys are short names and paths.
inline uint64_t hashText(std::string_view text)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

} // namespace registry

// Keys are borrowed: they must outlive the map's use of them (the parse tree
// and the world's arena do). Values are small records copied in place.
template <class V>
class RegistryMap {
public:
    // The value of the key, or none.
    V* find(std::string_view key)
    {
        if (count_ == 0) return nullptr;
        const uint64_t hash = registry::hashText(key);
        for (size_t index = hash & mask_;; index = (index + 1) & mask_) {
            Slot& slot = slots_[index];
            if (!slot.used) return nullptr;
            if (slot.hash == hash && slot.key == key) return &slot.value;
        }
    }
    const V* find(std::string_view key) const { return const_cast<RegistryMap*>(this)->find(key); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Enters the key unless present; true when it was new. Throws only
    // std::bad_alloc when the table grows.
    bool insert(std::string_view key, const V& value)
    {
        if ((count_ + 1) * 5 > slots_.size() * 4) grow();
        const uint64_t hash = registry::hashText(key);
        for (size_t index = hash & mask_;; index = (index + 1) & mask_) {
            Slot& slot = slots_[index];
            if (!slot.used) {
                slot = Slot{key, value, hash, true};
                ++count_;
                return true;
            }
            if (slot.hash == hash && slot.key == key) return false;
        }
    }

    // Empties the map and keeps its storage.
    void clear()
    {
        if (count_ == 0) return;
        for (Slot& slot : slots_) slot.used = false;
        count_ = 0;
    }

    size_t size() const { return count_; }

    template <class F>
    void forEach(F&& visit) const
    {
        for (const Slot& slot : slots_)
            if (slot.used) visit(slot.key, slot.value);
    }

private:
    struct Slot {
        std::string_view key;
        V value{};
        uint64_t hash = 0;
        bool used = false;
    };

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.used) insert(slot.key, slot.value);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

struct Present {};
using RegistrySet = RegistryMap<Present>;

} // namespace qm
