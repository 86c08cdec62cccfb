#include "rules/tunables/tunable_table.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>

namespace qm::tunables {
namespace {

constexpr size_t kFirstSlots = 64;
constexpr size_t kChunkBytes = 4096;

// Setting names are short: their length and first and last eight bytes
// spread them well enough, at a cost that does not grow with the name.
// The head is the first eight bytes (fewer, zero-padded, for a short name)
// and the tail the last eight after them (fewer when the name is shorter
// than 16), read whole as little-endian words where the name is that long.
uint64_t load8(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

uint64_t loadShort(const char* bytes, size_t size)
{
    uint64_t word = 0;
    for (size_t i = 0; i < size; ++i) word |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return word;
}

uint64_t hashName(std::string_view name)
{
    const size_t size = name.size();
    const char* bytes = name.data();
    uint64_t head = 0;
    uint64_t tail = 0;
    if (size >= 16) {
        head = load8(bytes);
        tail = load8(bytes + size - 8);
    } else if (size > 8) {
        head = load8(bytes);
        tail = load8(bytes + size - 8) >> (8 * (16 - size));
    } else {
        head = size == 8 ? load8(bytes) : loadShort(bytes, size);
    }
    uint64_t hash = (head ^ (tail * 0x9e3779b97f4a7c15ull) ^ size) * 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash | 1;  // never 0, so a free slot needs no hash test
}

// Revisions of every table from one count, so that no two tables, nor two
// states of one table, share a number.
uint64_t nextRevision()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

TunableTable::TunableTable() : slots_(kFirstSlots), revision_(nextRevision()) {}

const TunableTable::Slot* TunableTable::lookup(std::string_view name, uint64_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.hash == 0) return &slot;
        if (slot.hash == hash && slot.name == name) return &slot;
    }
}

std::optional<Value> TunableTable::find(std::string_view name) const
{
    const Slot* slot = lookup(name, hashName(name));
    if (slot->hash == 0) return std::nullopt;
    return slot->value;
}

void TunableTable::noteUsed(std::string_view name)
{
    if (tracking_) used_.emplace(name);
}

Result<std::string_view> TunableTable::storeName(std::string_view name)
{
    if (name.empty()) return std::string_view();
    while (chunk_ < chunks_.size() && chunkUsed_ + name.size() > chunkSizes_[chunk_]) {
        ++chunk_;
        chunkUsed_ = 0;
    }
    if (chunk_ == chunks_.size()) {
        const size_t size = std::max(kChunkBytes, name.size());
        std::unique_ptr<char[]> chunk(new (std::nothrow) char[size]);
        if (!chunk) return Error::OutOfMemory;
        chunks_.push_back(std::move(chunk));
        chunkSizes_.push_back(size);
        chunkUsed_ = 0;
    }
    char* const out = chunks_[chunk_].get() + chunkUsed_;
    std::memcpy(out, name.data(), name.size());
    chunkUsed_ += name.size();
    return std::string_view(out, name.size());
}

bool TunableTable::grow()
{
    std::vector<Slot> bigger;
    bigger.resize(slots_.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.hash == 0) continue;
        size_t at = slot.hash & mask;
        while (bigger[at].hash != 0) at = (at + 1) & mask;
        bigger[at] = slot;
    }
    slots_.swap(bigger);
    return true;
}

Status TunableTable::put(std::string_view name, Value value)
{
    revision_ = nextRevision();
    const uint64_t hash = hashName(name);
    Slot* slot = const_cast<Slot*>(lookup(name, hash));
    if (slot->hash != 0) {
        slot->value = value;
        return success();
    }
    if ((count_ + 1) * 4 > slots_.size() * 3) {
        grow();
        slot = const_cast<Slot*>(lookup(name, hash));
    }
    QM_TRY_ASSIGN(const std::string_view stored, storeName(name));
    *slot = {stored, hash, value};
    ++count_;
    return success();
}

void TunableTable::clear()
{
    revision_ = nextRevision();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
    chunk_ = 0;
    chunkUsed_ = 0;
}

} // namespace qm::tunables
