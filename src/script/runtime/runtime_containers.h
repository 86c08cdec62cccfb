// Growable containers whose storage lives in a world arena: trivially
// destructible records for objects, classes and their maps, freed only with
// the arena. Growth leaves the old storage behind in the arena.
#pragma once

#include "platform/result.h"
#include "script/values/arena.h"
#include "script/values/names.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <span>
#include <type_traits>

namespace qm {

template <class T>
class ArenaVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Status push(std::pmr::memory_resource& arena, const T& item)
    {
        if (count_ == capacity_) {
            const uint32_t grown = capacity_ == 0 ? 4 : capacity_ * 2;
            QM_TRY_ASSIGN(T* const storage, arena::allocateArray<T>(arena, grown));
            if (count_ != 0) std::memcpy(static_cast<void*>(storage), items_, sizeof(T) * count_);
            items_ = storage;
            capacity_ = grown;
        }
        std::construct_at(items_ + count_, item);
        ++count_;
        return success();
    }

    // Appends the items, growing the storage once to hold exactly them all.
    Status append(std::pmr::memory_resource& arena, std::span<const T> items)
    {
        if (items.empty()) return success();
        if (items.size() > capacity_ - count_) {
            const auto needed = static_cast<uint32_t>(count_ + items.size());
            QM_TRY_ASSIGN(T* const storage, arena::allocateArray<T>(arena, needed));
            if (count_ != 0) std::memcpy(static_cast<void*>(storage), items_, sizeof(T) * count_);
            items_ = storage;
            capacity_ = needed;
        }
        std::memcpy(static_cast<void*>(items_ + count_), items.data(), sizeof(T) * items.size());
        count_ += static_cast<uint32_t>(items.size());
        return success();
    }

    T* begin() const { return items_; }
    T* end() const { return items_ + count_; }
    T& operator[](uint32_t index) const { return items_[index]; }
    uint32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::span<T> span() const { return {items_, count_}; }

    // Keeps the items `keep` accepts, in their order; the others are dropped.
    template <class Keep>
    void retainIf(Keep&& keep)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count_; ++i)
            if (keep(static_cast<const T&>(items_[i]))) items_[kept++] = items_[i];
        count_ = kept;
    }

private:
    T* items_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

// A map from interned name ids to values that keeps its entries in insertion
// order: a linear scan while small, a hashed index once it holds `indexFrom`
// entries.
template <class V, uint32_t indexFrom = 32>
class IdMap {
    static_assert(std::is_trivially_copyable_v<V> && std::is_trivially_destructible_v<V>);

public:
    struct Entry {
        names::NameId id;
        V value;
    };

    V* find(names::NameId id) const
    {
        const int32_t position = positionOf(id);
        return position < 0 ? nullptr : &entries_[static_cast<uint32_t>(position)].value;
    }

    // The entry's position in insertion order, or -1.
    int32_t positionOf(names::NameId id) const
    {
        if (!index_) {
            for (uint32_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].id == id) return static_cast<int32_t>(i);
            return -1;
        }
        for (uint32_t probe = hash(id) & indexMask_;; probe = (probe + 1) & indexMask_) {
            const uint32_t slot = index_[probe];
            if (slot == 0) return -1;
            if (entries_[slot - 1].id == id) return static_cast<int32_t>(slot - 1);
        }
    }

    // Adds the entry unless the id is present; either way gives the id's value.
    Result<V*> insert(std::pmr::memory_resource& arena, names::NameId id, const V& value)
    {
        if (V* const present = find(id)) return present;
        QM_TRY(entries_.push(arena, Entry{id, value}));
        if (entries_.size() >= indexFrom) {
            if (!index_ || entries_.size() * 2 > indexMask_ + 1) {
                QM_TRY(rebuildIndex(arena));
            } else {
                if (borrowedIndex_) QM_TRY(ownIndex(arena));
                place(entries_.size() - 1);
            }
        }
        return &entries_[entries_.size() - 1].value;
    }

    // As insert for each entry in order. While the map is empty the entries,
    // whose ids must be distinct, are copied in at once.
    Status insertAll(std::pmr::memory_resource& arena, std::span<const Entry> list)
    {
        if (!entries_.empty()) {
            for (const Entry& entry : list) QM_TRY(insert(arena, entry.id, entry.value));
            return success();
        }
        QM_TRY(entries_.append(arena, list));
        if (entries_.size() >= indexFrom) QM_TRY(rebuildIndex(arena));
        return success();
    }

    // While the map is empty: copies the prepared map's entries and borrows
    // its index, which the prepared map must keep unchanged while this map
    // lives. The first insert that has to place an entry takes a copy of the
    // index for this map alone.
    Status copyPrepared(std::pmr::memory_resource& arena, const IdMap& prepared)
    {
        if (!entries_.empty()) return insertAll(arena, prepared.entries());
        QM_TRY(entries_.append(arena, prepared.entries()));
        index_ = prepared.index_;
        indexMask_ = prepared.indexMask_;
        borrowedIndex_ = index_ != nullptr;
        return success();
    }

    uint32_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::span<Entry> entries() const { return entries_.span(); }

private:
    static uint32_t hash(names::NameId id) { return id * 0x9E3779B1u; }

    void place(uint32_t position)
    {
        uint32_t probe = hash(entries_[position].id) & indexMask_;
        while (index_[probe] != 0) probe = (probe + 1) & indexMask_;
        index_[probe] = position + 1;
    }

    Status ownIndex(std::pmr::memory_resource& arena)
    {
        QM_TRY_ASSIGN(uint32_t* const index, arena::allocateArray<uint32_t>(arena, indexMask_ + 1));
        std::memcpy(index, index_, sizeof(uint32_t) * (indexMask_ + 1));
        index_ = index;
        borrowedIndex_ = false;
        return success();
    }

    Status rebuildIndex(std::pmr::memory_resource& arena)
    {
        uint32_t size = 64;
        while (size < entries_.size() * 4) size *= 2;
        QM_TRY_ASSIGN(uint32_t* const index, arena::allocateArray<uint32_t>(arena, size));
        std::memset(index, 0, sizeof(uint32_t) * size);
        index_ = index;
        indexMask_ = size - 1;
        borrowedIndex_ = false;
        for (uint32_t i = 0; i < entries_.size(); ++i) place(i);
        return success();
    }

    ArenaVector<Entry> entries_;
    uint32_t* index_ = nullptr;  // entry position + 1; 0 is empty
    uint32_t indexMask_ = 0;
    bool borrowedIndex_ = false;  // index_ belongs to a prepared map: copy before writing
};

} // namespace qm
