// The look of an actor as its host keeps it: the idle animations of each
// stance, the animation table, the reference text and the animations that
// do not play in place; and the classic code of each standard animation
// name, by which the classic rules let a later animation slot replace an
// earlier one.
#pragma once

#include "platform/result.h"
#include "script/values/arena.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace qm {

inline constexpr size_t kStances = 9;
inline constexpr size_t kIdlesPerStance = 8;

struct IdleEntry {
    std::string_view animation;
    int32_t weight = 0;  // never below 0
    uint8_t off = 0;     // never picked, its weight still counted (a name over 15 bytes)
};

struct IdleSet {
    std::array<IdleEntry, kIdlesPerStance> entries{};
    uint8_t count = 0;
};

struct AnimEntry {
    std::string_view name;
    std::string_view animation;
    uint8_t stance = 0;
};

// A list in a world arena that a host holds. Hosts are copied whole from
// their class's record, so a copy first takes storage of its own before it
// changes anything: the list remembers where it lives, and a list found
// elsewhere is a copy. Texts are borrowed from the arena or the parse tree.
template <class T>
class HostList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Status push(std::pmr::memory_resource& arena, const T& item)
    {
        if (home_ != this || count_ == capacity_) QM_TRY(regrow(arena, count_ == capacity_ ? grown() : capacity_));
        std::construct_at(items_ + count_, item);
        ++count_;
        return success();
    }

    // Drops the entries the test picks, keeping the others in order.
    template <class Pick>
    Status removeIf(std::pmr::memory_resource& arena, Pick pick)
    {
        if (count_ == 0) return success();
        if (home_ != this) QM_TRY(regrow(arena, capacity_));
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count_; ++i)
            if (!pick(items_[i])) items_[kept++] = items_[i];
        count_ = kept;
        return success();
    }

    // Forgets every entry; the storage stays for the next ones.
    void clear() { count_ = 0; }
    // Takes the first entry out of a list that has one, the others moving
    // forward in order.
    Result<T> popFront(std::pmr::memory_resource& arena)
    {
        if (home_ != this) QM_TRY(regrow(arena, capacity_));
        const T first = items_[0];
        std::memmove(static_cast<void*>(items_), items_ + 1, sizeof(T) * (count_ - 1));
        --count_;
        return first;
    }

    T* begin() const { return items_; }
    T* end() const { return items_ + count_; }
    T& operator[](uint32_t index) const { return items_[index]; }
    uint32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::span<T> span() const { return {items_, count_}; }
    // An entry to change in place; the list takes storage of its own first.
    Result<T*> writable(std::pmr::memory_resource& arena, uint32_t index)
    {
        if (home_ != this) QM_TRY(regrow(arena, capacity_));
        return items_ + index;
    }

private:
    uint32_t grown() const { return capacity_ == 0 ? 4 : capacity_ * 2; }

    Status regrow(std::pmr::memory_resource& arena, uint32_t capacity)
    {
        if (capacity == 0) capacity = grown();
        QM_TRY_ASSIGN(T* const storage, arena::allocateArray<T>(arena, capacity));
        if (count_ != 0) std::memcpy(static_cast<void*>(storage), items_, sizeof(T) * count_);
        items_ = storage;
        capacity_ = capacity;
        home_ = this;
        return success();
    }

    T* items_ = nullptr;
    const HostList* home_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

struct ActorLook {
    std::array<IdleSet, kStances> idles{};
    HostList<AnimEntry> anims;
    std::string_view reference;
    HostList<std::string_view> notInPlace;
};

static_assert(std::is_trivially_copyable_v<ActorLook>);

namespace actorClass {

// The classic code of a standard animation name (ASCII case ignored); none
// for any other name. `stair_down` and `stair_up` share 13, and the first
// of the two in the table answers for both.
std::optional<uint8_t> animCode(std::string_view name);

// Adds a slot to the animation table. Under the classic rules a slot whose
// name has a code replaces the first entry of the same stance and code;
// otherwise, and always under the engine's own rules, it is appended.
// Errors: OutOfMemory.
Status addAnim(HostList<AnimEntry>& table, std::pmr::memory_resource& arena, bool engineRules, uint8_t stance,
               std::string_view name, std::string_view animation);

} // namespace actorClass

} // namespace qm
