/*
 * Stores rows as raw bytes in one growing array per kind, with sizes, alignment and keys taken
 * from the kind's shape. A block is read into a scratch buffer first and copied into its list only
 * once the read succeeds. With an index, rows sharing a key hash are chained in list order, so the
 * search takes the same row a scan would. Rows are never removed or reordered, which is what keeps
 * the row numbers held in the chains valid.
 */
#include "rules/loading/row_store.h"

#include "rules/reader/row_reader.h"
#include "script/values/arena.h"

#include <cassert>
#include <cstring>

namespace qm::rows {
namespace {

// Every row record fits; checked where a kind is stored.
constexpr size_t kScratchBytes = kMaxRowBytes;

// Also gives the free place after the last row when `index` equals the count. The product is taken
// in size_t, so large lists do not wrap at 32 bits.
std::byte* rowAt(const RowList& rows, const RowShape& shape, uint32_t index)
{
    return rows.items + size_t{index} * shape.size;
}

// The context is shared by successive tries of one block, so its code is reset before each;
// otherwise the code of an earlier try could linger.
Status readOver(std::byte* out, const CallExpr& block, const std::byte* base, const RowShape& shape,
                ReadContext& context)
{
    context.code = ValueError::NotAValue;
    return readRow(out, block, base, shape, context);
}

} // namespace

RowStore::RowStore(std::pmr::memory_resource& arena, StoreMode mode) : arena_(arena), mode_(mode) {}

Status RowStore::addLookupRow(const CallExpr& block, ReadContext& context)
{
    return add(Group::Lookup, block, context);
}

Status RowStore::addStyleRow(const CallExpr& block, ReadContext& context)
{
    return add(Group::Style, block, context);
}

RowList& RowStore::list(Group group, uint8_t slot) { return group == Group::Lookup ? lookup_[slot] : style_[slot]; }

const RowList& RowStore::list(Group group, uint8_t slot) const
{
    return group == Group::Lookup ? lookup_[slot] : style_[slot];
}

// The slices point at the store's own rows with the count of this moment; rows appended later are
// not in them.
RowTables RowStore::lookupTables() const
{
    RowTables tables;
    for (size_t slot = 0; slot < lookup_.size(); ++slot) tables.lists[slot] = {lookup_[slot].items, lookup_[slot].count};
    return tables;
}

RulesRecord RowStore::styleRecord() const
{
    RulesRecord record;
    for (size_t slot = 0; slot < style_.size(); ++slot) record.lists[slot] = {style_[slot].items, style_[slot].count};
    return record;
}

Status RowStore::addRows(const RowTables& tables)
{
    for (uint8_t slot = 0; slot < kLookupKindCount; ++slot) QM_TRY(addSlice(Group::Lookup, slot, tables.lists[slot]));
    return success();
}

Status RowStore::addRows(const RulesRecord& record)
{
    for (uint8_t slot = 0; slot < kStyleKindCount; ++slot) QM_TRY(addSlice(Group::Style, slot, record.lists[slot]));
    return success();
}

// Rows are appended without a key search, so rows with equal keys all stay. They are still
// indexed, and a later block is matched against them in list order.
Status RowStore::addSlice(Group group, uint8_t slot, RowSlice slice)
{
    const KindInfo& kind = kindAt(group, slot);
    for (uint32_t index = 0; index < slice.count; ++index)
        QM_TRY(append(kind, list(group, slot), indexOf(kind), slice.items + size_t{index} * kind.shape->size));
    return success();
}

// The key index of a kind, or null while rows of the kind are found by scanning.
RowStore::KeyIndex* RowStore::indexOf(const KindInfo& kind)
{
    if (mode_ == StoreMode::Scan || kind.shape->key.empty()) return nullptr;
    // One array serves both groups: style slot 2 is found at kLookupKindCount + 2.
    return &indexes_[kind.group == Group::Lookup ? kind.slot : kLookupKindCount + kind.slot];
}

Status RowStore::add(Group group, const CallExpr& block, ReadContext& context)
{
    const KindInfo* kind = findKind(block.name, group);
    if (kind == nullptr) return context.fail(ValueError::UnknownTable);
    assert(kind->shape->size <= kScratchBytes);
    // Reads land here and not in the list, so a block that fails halfway leaves the stored rows as
    // they were.
    alignas(std::max_align_t) std::byte scratch[kScratchBytes];
    RowList& rows = list(group, kind->slot);
    KeyIndex* const index = indexOf(*kind);
    if (index == nullptr) return addByScan(*kind, rows, block, context, scratch);
    return addIndexed(*kind, rows, *index, block, context, scratch);
}

Status RowStore::addByScan(const KindInfo& kind, RowList& rows, const CallExpr& block, ReadContext& context,
                           std::byte* scratch)
{
    const RowShape& shape = *kind.shape;
    for (uint32_t index = 0; index < rows.count; ++index) {
        std::byte* stored = rowAt(rows, shape, index);
        const Status read = readOver(scratch, block, stored, shape, context);
        if (!read) {
            // The block may still read over a later row, so a bad read moves on; other errors end
            // the scan.
            if (read.error() == Error::BadRow) continue;
            return read;
        }
        if (!keysEqual(shape, scratch, stored)) continue;
        // The key is unchanged by this overwrite, so the row's place in its hash chain stays
        // right.
        std::memcpy(stored, scratch, shape.size);
        return success();
    }
    QM_TRY(readOver(scratch, block, nullptr, shape, context));
    // The index is looked up again because addIndexed also falls back to this scan, and its new
    // row must be chained too.
    return append(kind, rows, indexOf(kind), scratch);
}

// The plain scan takes the first stored row, in list order, over which the
// block reads and whose key equals the result's. Key fields come from the
// block alone, so every successful read gives the same key: one read learns
// it, and only the rows of that key need reading. When that first read
// fails the scan runs as written, since a read over another row may not.
// A block of a new key (the common case) reads once: the read over no row
// learns the key, and with no stored row of it that read is the one appended.
Status RowStore::addIndexed(const KindInfo& kind, RowList& rows, KeyIndex& index, const CallExpr& block,
                            ReadContext& context, std::byte* scratch)
{
    const RowShape& shape = *kind.shape;
    // With no rows there is no row 0 for the probe below to read over.
    if (rows.count == 0) {
        QM_TRY(readOver(scratch, block, nullptr, shape, context));
        return append(kind, rows, &index, scratch);
    }
    const Status alone = readOver(scratch, block, nullptr, shape, context);
    if (alone) {
        if (!index.heads.contains(keyHash(shape, scratch))) return append(kind, rows, &index, scratch);
    } else if (alone.error() != Error::BadRow) {
        return alone;
    }
    const Status probe = readOver(scratch, block, rowAt(rows, shape, 0), shape, context);
    if (!probe) {
        if (probe.error() != Error::BadRow) return probe;
        return addByScan(kind, rows, block, context, scratch);
    }
    // Equal hashes do not prove equal keys, so each row of the chain is still compared.
    const auto chain = index.heads.find(keyHash(shape, scratch));
    if (chain != index.heads.end()) {
        // A second buffer, since `scratch` holds the key that the rest of the chain is compared
        // with.
        alignas(std::max_align_t) std::byte candidate[kScratchBytes];
        for (uint32_t at = chain->second.first;; at = index.next[at]) {
            std::byte* stored = rowAt(rows, shape, at);
            if (keysEqual(shape, scratch, stored)) {
                const std::byte* result = scratch;
                // The probe was already read over row 0, so its result is used as it is.
                if (at != 0) {
                    const Status read = readOver(candidate, block, stored, shape, context);
                    if (!read && read.error() != Error::BadRow) return read;
                    result = read ? candidate : nullptr;
                }
                if (result != nullptr) {
                    std::memcpy(stored, result, shape.size);
                    return success();
                }
            }
            // The end is told by `last`, not by the link: the final row's `next` is 0, which is
            // also a valid row number.
            if (at == chain->second.last) break;
        }
    }
    // `scratch` may hold values taken from row 0, so the block is read afresh before it is
    // appended.
    QM_TRY(readOver(scratch, block, nullptr, shape, context));
    return append(kind, rows, &index, scratch);
}

Status RowStore::append(const KindInfo& kind, RowList& rows, KeyIndex* index, const std::byte* row)
{
    const RowShape& shape = *kind.shape;
    if (rows.count == rows.capacity) {
        // Capacity runs 8, 16, 32 and so on. Doubling 2^31 wraps to 0, which the next check
        // catches.
        const uint32_t capacity = rows.capacity == 0 ? 8 : rows.capacity * 2;
        if (capacity < rows.capacity) return Error::OutOfMemory;
        // Allocated before the list is touched, so a failure here leaves the list as it was.
        QM_TRY_ASSIGN(void* storage, arena::allocate(arena_, size_t{capacity} * shape.size, shape.alignment));
        if (rows.count != 0) std::memcpy(storage, rows.items, size_t{rows.count} * shape.size);
        rows.items = static_cast<std::byte*>(storage);
        rows.capacity = capacity;
    }
    std::memcpy(rowAt(rows, shape, rows.count), row, shape.size);
    const uint32_t added = rows.count++;
    if (index != nullptr) {
        // `next` has one entry per stored row, so every append to an indexed kind must pass its
        // index.
        index->next.push_back(0);
        // If rows 0, 3 and 5 share a hash, `first` is 0, `last` is 5, next[0] is 3 and next[3] is
        // 5.
        const auto [chain, fresh] = index->heads.try_emplace(keyHash(shape, row), IndexChain{added, added});
        if (!fresh) {
            index->next[chain->second.last] = added;
            chain->second.last = added;
        }
    }
    return success();
}

} // namespace qm::rows
