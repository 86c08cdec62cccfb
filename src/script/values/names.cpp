#include "script/values/names.h"

#include "platform/text.h"
#include "script/values/arena.h"
#include "platform/result.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <new>
#include <stdexcept>

namespace qm::names {
namespace {

// Names are folded eight bytes at a time: the bytes 'A' to 'Z' of a word get
// bit 5 set, every other byte (UTF-8 included) stays as it is.
constexpr uint64_t kOnes = 0x0101010101010101ull;

uint64_t lowerWord(uint64_t word)
{
    const uint64_t low7 = word & (0x7f * kOnes);
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes; // high bit set when byte >= 'A'
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes; // high bit set when byte > 'Z'
    const uint64_t upper = atLeastA & ~aboveZ & ~word & (0x80 * kOnes);
    return word | (upper >> 2);
}

static_assert(std::endian::native == std::endian::little, "names are folded as little-endian words");

template <class Word>
uint64_t load(const char* bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The zero-padded word of the last 1 to 7 bytes of `text`, from `at` on. Whole
// fixed-size loads only: a byte-wise copy into a word stalls the load after it.
uint64_t loadTail(std::string_view text, size_t at)
{
    const size_t count = text.size() - at;
    const char* const bytes = text.data() + at;
    if (text.size() >= 8) return load<uint64_t>(text.data() + text.size() - 8) >> ((8 - count) * 8);
    if (count >= 4) return load<uint32_t>(bytes) | (load<uint32_t>(bytes + count - 4) << ((count - 4) * 8));
    if (count >= 2) return load<uint16_t>(bytes) | (load<uint16_t>(bytes + count - 2) << ((count - 2) * 8));
    return static_cast<unsigned char>(bytes[0]);
}

uint32_t hashLowered(std::string_view name)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        hash = (hash ^ lowerWord(load<uint64_t>(name.data() + at))) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 29;
    }
    if (at < name.size()) {
        hash = (hash ^ lowerWord(loadTail(name, at))) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 29;
    }
    hash *= 0x94D049BB133111EBull;
    return static_cast<uint32_t>(hash >> 32);
}

// `stored` is lower-cased already.
bool matchesStored(std::string_view name, std::string_view stored)
{
    if (name.size() != stored.size()) return false;
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8)
        if (lowerWord(load<uint64_t>(name.data() + at)) != load<uint64_t>(stored.data() + at)) return false;
    const size_t rest = name.size() - at;
    return rest == 0 || lowerWord(loadTail(name, at)) == loadTail(stored, at);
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
    if (!catchOutOfMemory([&]() -> Status {
            bigger.assign(size, Slot{0, kEmpty});
            return success();
        }))
        return false;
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
    // Grown here, not in emplace_back, so that the append below cannot fail.
    QM_TRY(catchOutOfMemory([&]() -> Status {
        if (list_.size() == list_.capacity()) list_.reserve(std::max<size_t>(64, list_.capacity() * 2));
        return success();
    }));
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

Result<std::string_view> joinUnderscore(std::pmr::memory_resource& arena, std::string_view first,
                                        std::string_view second)
{
    return arena::concat(arena, {first, "_", second});
}

std::optional<size_t> lastColons(std::string_view name)
{
    const size_t at = name.rfind("::");
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

Result<std::string_view> concatBuf(std::span<char> buffer, std::string_view first, std::string_view second)
{
    if (first.size() > buffer.size() || second.size() > buffer.size() - first.size()) return Error::NoSpaceLeft;
    std::copy(first.begin(), first.end(), buffer.begin());
    std::copy(second.begin(), second.end(), buffer.begin() + static_cast<ptrdiff_t>(first.size()));
    return std::string_view(buffer.data(), first.size() + second.size());
}

Result<std::string_view> appendNumber(NumberedName& out, std::string_view base, uint32_t number)
{
    std::array<char, 10> digits{};
    const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    const auto digitCount = static_cast<size_t>(written.ptr - digits.data());
    if (base.size() > out.size() || digitCount > out.size() - base.size()) return Error::NoSpaceLeft;
    std::copy(base.begin(), base.end(), out.begin());
    std::copy(digits.data(), written.ptr, out.begin() + static_cast<std::ptrdiff_t>(base.size()));
    return std::string_view(out.data(), base.size() + digitCount);
}

} // namespace qm::names
