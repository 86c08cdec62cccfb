#include "script/names.h"

#include "platform/text.h"
#include "script/arena.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace qm::names {
namespace {

// FNV-1a over the lower-cased bytes, so that a name is hashed in any case
// without a lowered copy.
uint32_t hashLowered(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(text::asciiLower(c));
        hash *= 16777619u;
    }
    return hash;
}

// `stored` is lower-cased already.
bool matchesStored(std::string_view name, std::string_view stored)
{
    if (name.size() != stored.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (text::asciiLower(name[i]) != stored[i]) return false;
    return true;
}

constexpr size_t kFirstSlots = 256;

} // namespace

NameTable::NameTable() = default;
NameTable::~NameTable() = default;

std::optional<NameId> NameTable::lookup(std::string_view name, uint32_t hash) const
{
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.id == kEmpty) return std::nullopt;
        if (slot.hash == hash && matchesStored(name, list_[slot.id])) return slot.id;
    }
}

// Keeps the load at most one half, so probes stay short and an empty slot
// always ends a search.
bool NameTable::grow()
{
    if (!slots_.empty() && (list_.size() + 1) * 2 <= slots_.size()) return true;
    const size_t size = slots_.empty() ? kFirstSlots : slots_.size() * 2;
    std::vector<Slot> bigger;
    try {
        bigger.assign(size, Slot{0, kEmpty});
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    const size_t mask = size - 1;
    for (const Slot& slot : slots_) {
        if (slot.id == kEmpty) continue;
        size_t at = slot.hash & mask;
        while (bigger[at].id != kEmpty) at = (at + 1) & mask;
        bigger[at] = slot;
    }
    slots_.swap(bigger);
    return true;
}

Result<NameId> NameTable::intern(std::string_view name)
{
    const uint32_t hash = hashLowered(name);
    if (const auto known = lookup(name, hash)) return *known;

    // Every step that can fail comes before the table changes, so a failure
    // leaves it as it was.
    if (list_.size() >= kEmpty) return Error::OutOfMemory;
    try {
        // Grown here, not in emplace_back, so that the append below cannot fail.
        if (list_.size() == list_.capacity()) list_.reserve(std::max<size_t>(64, list_.capacity() * 2));
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    } catch (const std::length_error&) {
        return Error::OutOfMemory;
    }
    if (!grow()) return Error::OutOfMemory;
    QM_TRY_ASSIGN(char* const bytes, arena::allocateArray<char>(texts_, name.size()));
    for (size_t i = 0; i < name.size(); ++i) bytes[i] = text::asciiLower(name[i]);

    const auto id = static_cast<NameId>(list_.size());
    list_.emplace_back(bytes, name.size());
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].id != kEmpty) at = (at + 1) & mask;
    slots_[at] = Slot{hash, id};
    return id;
}

// Lowering a lowered text changes nothing, so both entries share one path;
// this one also accepts a text that is not lowered yet.
Result<NameId> NameTable::internLower(std::string_view lowered) { return intern(lowered); }

std::optional<NameId> NameTable::find(std::string_view name) const { return lookup(name, hashLowered(name)); }

std::string_view NameTable::text(NameId id) const { return id < list_.size() ? list_[id] : std::string_view(); }

NameTable& table()
{
    static NameTable process;
    return process;
}

bool isName(std::string_view text) { return text::equalsIgnoreCase(text, "name"); }

Result<std::string_view> joinColons(std::pmr::memory_resource& arena, std::string_view first, std::string_view second)
{
    return arena::concat(arena, {first, "::", second});
}

Result<std::string_view> joinSlash(std::pmr::memory_resource& arena, std::string_view first, std::string_view second)
{
    return arena::concat(arena, {first, "/", second});
}

} // namespace qm::names
