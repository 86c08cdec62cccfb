/*
 * Turns battle class names into numbers. BattleClassTable::load reads a list of names and parse
 * numbers them by position, with generic kept as the last row; battleClassNumber then consults
 * that table under the classic rules, or computes a number from the name under project rules.
 */
#include "core/battle/battle_class.h"

#include "core/catalogue/name_hash.h"
#include "platform/text.h"

namespace qm::core {
namespace {

constexpr std::string_view kGeneric = "generic";

// Dropping a trailing carriage return lets files with CRLF line ends yield the same names.
std::string_view trim(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

} // namespace

BattleClassTable::BattleClassTable() { rows_.push_back({std::string(kGeneric), kGenericBattleClass}); }

Result<BattleClassTable> BattleClassTable::parse(std::string_view text)
{
    return catchOutOfMemory([&]() -> Result<BattleClassTable> {
        BattleClassTable table;
        std::vector<BattleClassRow> classic;
        while (!text.empty()) {
            const size_t end = text.find('\n');
            const std::string_view line = trim(text.substr(0, end));
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            if (line.empty() || line.front() == '#') continue;
            if (classic.size() == kMaxClassicNames) return Error::BadSyntax;
            // Numbers follow the names kept, not the file's lines: a name, a comment, a blank line
            // and a second name give 1 and 2.
            classic.push_back({std::string(line), static_cast<uint32_t>(classic.size() + 1)});
        }
        classic.insert(classic.end(), table.rows_.begin(), table.rows_.end());
        table.rows_ = std::move(classic);
        return table;
    });
}

Result<BattleClassTable> BattleClassTable::load(Io& io, DirHandle dir, std::string_view path)
{
    const Result<std::string> text = readWholeText(io, dir, path, kMaxFileSize);
    if (!text) {
        if (text.error() == Error::FileNotFound) return BattleClassTable();
        return text.error();
    }
    return parse(*text);
}

std::optional<uint32_t> battleClassNumber(const BattleClassTable& table, std::string_view name, bool projectRules)
{
    // Tested first, so even a table that lists generic as a classic name cannot change its number.
    if (text::equalsIgnoreCase(name, kGeneric)) return kGenericBattleClass;
    // The remainder is at most 1073676287, so the sum ends at 1073741823 and still fits a signed
    // 32-bit variable.
    if (projectRules) return nameHash(name) % 1073676288u + 65536u;
    for (const BattleClassRow& row : table.rows())
        if (text::equalsIgnoreCase(row.name, name)) return row.number;
    return std::nullopt;
}

} // namespace qm::core
