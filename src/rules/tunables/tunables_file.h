// The classic game's tunables file "adjust.kdt": length-prefixed records of
// obscured text that together hold lines of "<type> <name> <value>", read
// into the tunables when the classic game is played. The two key constants
// belong to the installed game and are supplied by its owner.
#pragma once

#include "platform/result.h"
#include "rules/tunables/tunables_lookup.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::tunables {

inline constexpr std::string_view kFileName = "adjust.kdt";
inline constexpr uint64_t kFileReadLimit = 1024 * 1024;

// Each record's key bytes start at its length times `multiplier` and grow
// by `step`, all modulo 256.
struct FileKey {
    uint8_t multiplier = 0;
    uint8_t step = 0;
    friend bool operator==(const FileKey&, const FileKey&) = default;
};

// The clear text of all records, in file order. A record of length 0, or
// fewer than 4 bytes left, ends the file. Errors: Truncated (a record runs
// past the end), OutOfMemory.
Result<std::string> decodeFile(std::span<const uint8_t> bytes, FileKey key);

struct FileEntry {
    std::string_view name;  // into the text
    Value value;
};

// The lines' values in the order names first appear; a name seen again
// replaces the value (and its kind) where it first stood. Lines that do not
// parse are skipped. Errors: OutOfMemory.
Result<std::vector<FileEntry>> parseLines(std::string_view text);

// "adjust-key <multiplier> <step>" in the owner's classic data file.
inline constexpr std::string_view kKeyKind = "adjust-key";

struct KeyRead {
    std::optional<FileKey> key;        // the last good line's
    std::vector<uint32_t> badLines;    // numbered from 1
};

// Only lines of the kind "adjust-key" are read; other kinds belong to other
// readers of the file.
KeyRead readKey(std::string_view classicDataText);

} // namespace qm::tunables
