// The list fields that name other things by id or by name: a weapon's or an
// item's list of references, and a list of names alone.
#pragma once

#include "rules/reader/convert.h"
#include "rules/reader/row_reader.h"

#include <span>
#include <string_view>

namespace qm::rows {

struct RefList {
    std::span<const int32_t> ids;
    std::span<const std::string_view> names;  // empty, or one per id ("" for an id item)
};

// A list literal [...] of names (id 0) and ints (empty name); any other
// value through readIntList into the ids alone. Errors: BadRow, OutOfMemory.
Result<RefList> readRefList(const Expr& value, ReadContext& context);
// A list form of string literals. Errors: BadRow (ExpectedList, ExpectedString), OutOfMemory.
Result<std::span<const std::string_view>> readNameList(const Expr& value, ReadContext& context);

template <auto Ids, auto Names>
Status refListField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const RefList list, readRefList(value, context));
    fieldOf<Ids>(row) = list.ids;
    fieldOf<Names>(row) = list.names;
    return success();
}

template <auto Names>
Status nameListField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Names>(row), readNameList(value, context));
    return success();
}

} // namespace qm::rows
