#include "rules/lookups/row_priority.h"

#include "platform/text.h"

#include <algorithm>

namespace qm::rules {

int keyPriority(std::string_view rowName, uint32_t rowId, const RowKey& key, const CatalogueView& catalogue)
{
    if (rowName.empty()) return rowId == key.classicId ? 1 : 0;
    if (text::equalsIgnoreCase(rowName, key.ownName)) return 3;
    if (key.className.empty()) return 0;
    if (text::equalsIgnoreCase(rowName, key.className)) return 2;
    if (text::equalsIgnoreCase(catalogue.sameAsName(rowName), catalogue.sameAsName(key.className))) return 2;
    return 0;
}

size_t FoldedHash::operator()(std::string_view name) const
{
    uint64_t hash = 1469598103934665603ull;
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(text::asciiLower(c));
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool FoldedEqual::operator()(std::string_view a, std::string_view b) const { return text::equalsIgnoreCase(a, b); }

// try_emplace keeps the first position of each name.
void RowIndex::addName(const rows::RefKey& rowKey, uint32_t position)
{
    if (rowKey.name.empty()) unnamedById_.try_emplace(rowKey.id, position);
    else byName_.try_emplace(rowKey.name, position);
}

// A row whose name copies nothing is found through its own name.
void RowIndex::addCopy(const rows::RefKey& rowKey, uint32_t position, const CatalogueView& catalogue)
{
    if (rowKey.name.empty()) return;
    const std::string_view copied = catalogue.sameAsName(rowKey.name);
    if (!text::equalsIgnoreCase(copied, rowKey.name)) bySameAs_.try_emplace(copied, position);
}

std::optional<uint32_t> RowIndex::firstNamed(std::string_view name) const
{
    const auto found = byName_.find(name);
    return found == byName_.end() ? std::nullopt : std::optional<uint32_t>(found->second);
}

std::optional<uint32_t> RowIndex::best(const RowKey& key, const CatalogueView& catalogue) const
{
    // Without named rows no name is hashed and no copy followed: the
    // classic id alone can match.
    if (byName_.empty() && bySameAs_.empty()) {
        const auto unnamed = unnamedById_.find(key.classicId);
        return unnamed == unnamedById_.end() ? std::nullopt : std::optional<uint32_t>(unnamed->second);
    }
    if (!key.ownName.empty())
        if (const std::optional<uint32_t> own = firstNamed(key.ownName)) return own;
    if (!key.className.empty()) {
        // Priority 2: the class's own name, or a row whose name (or what it
        // copies) is what the class copies.
        const std::string_view copied = catalogue.sameAsName(key.className);
        std::optional<uint32_t> first = firstNamed(key.className);
        for (const std::optional<uint32_t> other : {firstNamed(copied), [&]() -> std::optional<uint32_t> {
                 const auto found = bySameAs_.find(copied);
                 return found == bySameAs_.end() ? std::nullopt : std::optional<uint32_t>(found->second);
             }()})
            if (other && (!first || *other < *first)) first = other;
        if (first) return first;
    }
    if (const auto unnamed = unnamedById_.find(key.classicId); unnamed != unnamedById_.end()) return unnamed->second;
    return std::nullopt;
}

} // namespace qm::rules
