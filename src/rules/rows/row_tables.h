// The two row sets: a growable list per kind while the loader stores rows,
// and the read-only slices that publication hands out (`RowTables` for the
// 23 lookup kinds, `RulesRecord` for the 26 style kinds), in slot order.
#pragma once

#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::rows {

// A kind's rows while loading: storage in the rules arena, grown by copying.
struct RowList {
    std::byte* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// A kind's published rows.
struct RowSlice {
    const std::byte* items = nullptr;
    uint32_t count = 0;
};

template <class Row>
std::span<const Row> rowsOf(RowSlice slice)
{
    return {reinterpret_cast<const Row*>(slice.items), slice.count};
}

template <class Row>
RowSlice sliceOf(std::span<const Row> rows)
{
    return {reinterpret_cast<const std::byte*>(rows.data()), static_cast<uint32_t>(rows.size())};
}

struct RowTables {
    std::array<RowSlice, kLookupKindCount> lists{};

    template <class Row>
    void set(std::span<const Row> rows)
    {
        lists[static_cast<size_t>(Row::kSlot)] = sliceOf(rows);
    }

    template <class Row>
    std::span<const Row> rows() const
    {
        return rowsOf<Row>(lists[static_cast<size_t>(Row::kSlot)]);
    }
};

struct RulesRecord {
    std::array<RowSlice, kStyleKindCount> lists{};

    // The kind's list becomes `rows`, which must outlive the record's use.
    template <class Row>
    void set(std::span<const Row> rows)
    {
        lists[static_cast<size_t>(Row::kSlot)] = sliceOf(rows);
    }

    template <class Row>
    std::span<const Row> rows() const
    {
        return rowsOf<Row>(lists[static_cast<size_t>(Row::kSlot)]);
    }
};

} // namespace qm::rows
