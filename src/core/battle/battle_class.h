// Battle class numbers: a fighter block names its class by word, the classic
// code knows it by number. Under the engine's rules every name hashes to a
// number of its own; under the classic rules the classic table numbers it.
#pragma once

#include "loaders/store/io.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::core {

inline constexpr uint32_t kGenericBattleClass = 100;

struct BattleClassRow {
    std::string name; // matched with equal length, ignoring ASCII case
    uint32_t number = 0;
};

// The classic battle classes: the classic game's own class names are its
// owner's to supply (numbered 1 to 19 in the order given), then `generic`.
class BattleClassTable {
public:
    static constexpr size_t kMaxClassicNames = 19;
    static constexpr uint64_t kMaxFileSize = 16 * 1024;

    // Only `generic`.
    BattleClassTable();

    // One class name a line, in number order; blank lines and lines starting
    // with "#" are skipped, surrounding blanks trimmed. More than 19 names is
    // BadSyntax.
    static Result<BattleClassTable> parse(std::string_view text);
    // The file at the path under `dir`: the built-in table when it does not
    // exist; BadSyntax, StreamTooLong or the read error otherwise.
    static Result<BattleClassTable> load(Io& io, DirHandle dir, std::string_view path);

    std::span<const BattleClassRow> rows() const { return rows_; }

private:
    std::vector<BattleClassRow> rows_;
};

// The number of a battle class name: `generic` (any case) is 100 under both
// rule sets; otherwise, under the engine's rules, a hashed number from 65,536
// to 1,073,741,823 (never a classic one), and under the classic rules the
// table's number or none.
std::optional<uint32_t> battleClassNumber(const BattleClassTable& table, std::string_view name, bool projectRules);

} // namespace qm::core
