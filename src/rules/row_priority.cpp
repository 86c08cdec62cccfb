/*
 * Finds the rule row that fits a key best: the key's own name beats its class name, which beats a
 * numeric id on an unnamed row. One function ranks a single row from 3 down to 0, while the index
 * follows the same order through three maps filled row by row.
 */
#include "rules/row_priority.h"

#include "platform/text.h"

#include <algorithm>

namespace qm::rules {

int keyPriority(std::string_view rowName, uint32_t rowId, const RowKey& key, const CatalogueView& catalogue)
{
    // A row without a name competes by id alone, and a named row never falls back to its id.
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
        // Folding case before mixing gives names that are equal under FoldedEqual the same hash,
        // as a hash table requires; the cast keeps bytes above 127 from sign-extending.
        hash ^= static_cast<uint8_t>(text::asciiLower(c));
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool FoldedEqual::operator()(std::string_view a, std::string_view b) const { return text::equalsIgnoreCase(a, b); }

void RowIndex::clear()
{
    byName_.clear();
    bySameAs_.clear();
    unnamedById_.clear();
}

void RowIndex::add(const rows::RefKey& rowKey, uint32_t position, const CatalogueView& catalogue)
{
    // try_emplace keeps the first position of each name.
    if (rowKey.name.empty()) {
        unnamedById_.try_emplace(rowKey.id, position);
        return;
    }
    byName_.try_emplace(rowKey.name, position);
    bySameAs_.try_emplace(catalogue.sameAsName(rowKey.name), position);
}

std::optional<uint32_t> RowIndex::best(const RowKey& key, const CatalogueView& catalogue) const
{
    if (!key.ownName.empty())
        if (const auto own = byName_.find(key.ownName); own != byName_.end()) return own->second;
    if (!key.className.empty()) {
        std::optional<uint32_t> first;
        if (const auto named = byName_.find(key.className); named != byName_.end()) first = named->second;
        // Both maps give matches of rank 2, so the lower position wins: the class name at 5 and a
        // same-as match at 2 give 2.
        if (const auto copied = bySameAs_.find(catalogue.sameAsName(key.className)); copied != bySameAs_.end())
            first = std::min(first.value_or(copied->second), copied->second);
        if (first) return first;
    }
    if (const auto unnamed = unnamedById_.find(key.classicId); unnamed != unnamedById_.end()) return unnamed->second;
    return std::nullopt;
}

} // namespace qm::rules
