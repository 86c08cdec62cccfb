// Row storage: the working lists of both groups, and the override rule by
// which a block is read over the stored row of its key (replacing it in
// place) or, when none takes it, read with the defaults and appended.
//
// A key index finds the stored rows of a block's key without reading the
// block over every row of its kind; it gives exactly the answers of the
// plain scan, which stays available for comparison.
#pragma once

#include "rules/reader/convert.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_tables.h"

#include <array>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <unordered_map>
#include <vector>

namespace qm::rows {

enum class StoreMode : uint8_t { Indexed, Scan };

class RowStore {
public:
    // Rows and their lists live in `arena`, which must outlive every slice handed out.
    explicit RowStore(std::pmr::memory_resource& arena, StoreMode mode = StoreMode::Indexed);

    // Stores one block of a lookup kind (style kind). Errors: BadRow with the
    // code in the context (UnknownTable for a name of no kind of the group),
    // OutOfMemory. A refused block changes nothing.
    Status addLookupRow(const CallExpr& block, ReadContext& context);
    Status addStyleRow(const CallExpr& block, ReadContext& context);

    // Appends every row of the tables (the record) as stored rows, for
    // blocks to be read over. Errors: OutOfMemory.
    Status addRows(const RowTables& tables);
    Status addRows(const RulesRecord& record);

    RowList& list(Group group, uint8_t slot);
    const RowList& list(Group group, uint8_t slot) const;
    // The stored rows of a lookup kind, to be changed in place.
    template <class Row>
    std::span<Row> lookupRows()
    {
        RowList& rows = list(Group::Lookup, static_cast<uint8_t>(Row::kSlot));
        return {reinterpret_cast<Row*>(rows.items), rows.count};
    }
    // The stored rows of a style kind, to be changed in place.
    template <class Row>
    std::span<Row> styleRows()
    {
        RowList& rows = list(Group::Style, static_cast<uint8_t>(Row::kSlot));
        return {reinterpret_cast<Row*>(rows.items), rows.count};
    }
    RowTables lookupTables() const;
    RulesRecord styleRecord() const;

private:
    struct IndexChain {
        uint32_t first = 0;
        uint32_t last = 0;
    };
    // Rows of one hash in list order: the first, and for each row the next.
    struct KeyIndex {
        std::unordered_map<uint64_t, IndexChain> heads;
        std::vector<uint32_t> next;
    };

    Status add(Group group, const CallExpr& block, ReadContext& context);
    Status addByScan(const KindInfo& kind, RowList& rows, const CallExpr& block, ReadContext& context,
                     std::byte* scratch);
    Status addIndexed(const KindInfo& kind, RowList& rows, KeyIndex& index, const CallExpr& block,
                      ReadContext& context, std::byte* scratch);
    Status append(const KindInfo& kind, RowList& rows, KeyIndex* index, const std::byte* row);
    Status addSlice(Group group, uint8_t slot, RowSlice slice);
    KeyIndex* indexOf(const KindInfo& kind);

    std::pmr::memory_resource& arena_;
    StoreMode mode_;
    std::array<RowList, kLookupKindCount> lookup_{};
    std::array<RowList, kStyleKindCount> style_{};
    std::array<KeyIndex, kLookupKindCount + kStyleKindCount> indexes_;
};

} // namespace qm::rows
