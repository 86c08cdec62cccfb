// Interned names: every script and object name becomes a 32-bit id once, so
// that calls and variable reads compare integers. Case-insensitive (ASCII).
//
// One table serves the whole process (main thread only, no lock); ids are
// never withdrawn, so an id stays valid across levels, parses and worlds.
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::names {

using NameId = uint32_t;

// A table of lower-cased names; an id is the name's index in first-intern
// order. The process's table is names::table(); tests make their own.
class NameTable {
public:
    NameTable();
    ~NameTable();
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // The id of the name, ASCII letters lowered; adds it when new. Only
    // OutOfMemory fails, and then the table is unchanged.
    Result<NameId> intern(std::string_view name);
    // As intern, for a text that is already lower-cased.
    Result<NameId> internLower(std::string_view lowered);
    // The id of a name interned before, whatever its length or case; never adds.
    std::optional<NameId> find(std::string_view name) const;
    // The stored (lower-cased) text of an id; empty for an id never given out.
    std::string_view text(NameId id) const;
    uint32_t count() const { return static_cast<uint32_t>(list_.size()); }

private:
    struct Slot {
        uint32_t hash;
        NameId id; // empty slot: kEmpty
    };
    static constexpr NameId kEmpty = UINT32_MAX;

    std::optional<NameId> lookup(std::string_view name, uint32_t hash) const;
    bool grow();

    std::pmr::monotonic_buffer_resource texts_;
    std::vector<std::string_view> list_;
    std::vector<Slot> slots_; // open addressing, power-of-two size
};

// The process's table.
NameTable& table();

inline Result<NameId> intern(std::string_view name) { return table().intern(name); }
inline Result<NameId> internLower(std::string_view lowered) { return table().internLower(lowered); }
inline std::optional<NameId> find(std::string_view name) { return table().find(name); }
inline std::string_view text(NameId id) { return table().text(id); }

// True when the text is "name" in any ASCII case.
bool isName(std::string_view text);

// first + "::" + second, a new text in `arena`.
Result<std::string_view> joinColons(std::pmr::memory_resource& arena, std::string_view first, std::string_view second);
// first + "/" + second, a new text in `arena`.
Result<std::string_view> joinSlash(std::pmr::memory_resource& arena, std::string_view first, std::string_view second);
// first + "_" + second, a new text in `arena`: a child object named after its parent.
Result<std::string_view> joinUnderscore(std::pmr::memory_resource& arena, std::string_view first,
                                        std::string_view second);

// Where the last "::" of the name starts; none in a name without one.
std::optional<size_t> lastColons(std::string_view name);

// first then second written into `buffer`: the written text, or NoSpaceLeft
// when they do not fit (the buffer's bytes are then unspecified).
Result<std::string_view> concatBuf(std::span<char> buffer, std::string_view first, std::string_view second);

// A name of fixed size: what battle spawns name their objects in.
inline constexpr size_t kNumberedNameCapacity = 32;
using NumberedName = std::array<char, kNumberedNameCapacity>;
// Writes `base` followed by `number` in decimal (no sign, no leading zeros)
// into `out` and gives the written name. Errors: NoSpaceLeft when the two do
// not fit in 32 bytes; `out` is then unchanged.
Result<std::string_view> appendNumber(NumberedName& out, std::string_view base, uint32_t number);

} // namespace qm::names
