// Which rule row applies to an object: the key priority of one row for a
// RowKey (3 its own name, 2 its class name or the block that class copies,
// 1 its classic id), the first row of the highest priority by a plain scan,
// and an index that gives the same answer without walking the table.
#pragma once

#include "rules/lookups/catalogue_view.h"
#include "rules/lookups/row_key.h"
#include "rules/reader/row_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace qm::rules {

// 0 for no match, else 1 to 3. Names compare ignoring ASCII case.
int keyPriority(std::string_view rowName, uint32_t rowId, const RowKey& key, const CatalogueView& catalogue);

// Hash and equality of names ignoring ASCII case.
struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The first row (by position) of the highest priority, or none: the literal
// walk over the table.
template <class Row>
std::optional<uint32_t> bestRowScan(std::span<const Row> rows, rows::RefKey Row::*member, const RowKey& key,
                                    const CatalogueView& catalogue)
{
    std::optional<uint32_t> best;
    int bestPriority = 0;
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const rows::RefKey& rowKey = rows[i].*member;
        const int priority = keyPriority(rowKey.name, rowKey.id, key, catalogue);
        if (priority > bestPriority) {
            bestPriority = priority;
            best = i;
        }
    }
    return best;
}

// The answers of bestRowScan from three maps of first positions: rows by
// name and unnamed rows by id (which depend on the table alone), and the
// rows whose name copies another block, by that block's name (which depends
// on the catalogue too, and is rebuilt alone when only the catalogue may
// have changed). Names are borrowed from the table and the catalogue.
class RowIndex {
public:
    template <class Row>
    void build(std::span<const Row> rows, rows::RefKey Row::*member, const CatalogueView& catalogue)
    {
        buildNames(rows, member);
        buildCopies(rows, member, catalogue);
    }
    template <class Row>
    void buildNames(std::span<const Row> rows, rows::RefKey Row::*member)
    {
        byName_.clear();
        unnamedById_.clear();
        byName_.reserve(rows.size());
        for (uint32_t i = 0; i < rows.size(); ++i) addName(rows[i].*member, i);
    }
    template <class Row>
    void buildCopies(std::span<const Row> rows, rows::RefKey Row::*member, const CatalogueView& catalogue)
    {
        bySameAs_.clear();
        for (uint32_t i = 0; i < rows.size(); ++i) addCopy(rows[i].*member, i, catalogue);
    }
    std::optional<uint32_t> best(const RowKey& key, const CatalogueView& catalogue) const;

private:
    void addName(const rows::RefKey& rowKey, uint32_t position);
    void addCopy(const rows::RefKey& rowKey, uint32_t position, const CatalogueView& catalogue);
    std::optional<uint32_t> firstNamed(std::string_view name) const;

    std::unordered_map<std::string_view, uint32_t, FoldedHash, FoldedEqual> byName_;
    std::unordered_map<std::string_view, uint32_t, FoldedHash, FoldedEqual> bySameAs_;
    std::unordered_map<uint32_t, uint32_t> unnamedById_;
};

} // namespace qm::rules
