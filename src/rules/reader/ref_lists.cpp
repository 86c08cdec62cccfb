/*
 * Reads lists whose items refer to things by id or by name into arena arrays. readRefList can fill
 * two parallel arrays, readNameList fills one, and the names are views of the literals' text.
 */
#include "rules/reader/ref_lists.h"

#include "script/values/arena.h"

namespace qm::rows {

Result<RefList> readRefList(const Expr& value, ReadContext& context)
{
    // Only a bracket list may mix names and ids. list(1, 2) is a Call, so it goes to readIntList,
    // where a string item is refused with ExpectedNumber.
    if (value.kind != ExprKind::List) {
        QM_TRY_ASSIGN(const std::span<const int32_t> ids, readIntList(value, context));
        return RefList{ids, {}};
    }
    const std::span<Expr* const> items = listItems(value);
    if (items.empty()) return RefList{};
    QM_TRY_ASSIGN(int32_t* const ids, arena::allocateArray<int32_t>(context.arena, items.size()));
    QM_TRY_ASSIGN(std::string_view* const names, arena::allocateArray<std::string_view>(context.arena, items.size()));
    bool anyName = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const Expr& item = *items[i];
        // Both slots are set for each item so that the arrays stay aligned: [7, "axe"] gives ids
        // 7, 0 and names "", "axe".
        names[i] = {};
        ids[i] = 0;
        if (item.kind == ExprKind::Literal && item.literal.value.isString()) {
            names[i] = item.literal.value.asString();
            anyName = true;
        } else {
            QM_TRY_ASSIGN(ids[i], readInt(item, context));
        }
    }
    RefList list{{ids, items.size()}, {}};
    // With ints alone the names span stays empty, so names may be indexed like ids only after
    // checking that it is not.
    if (anyName) list.names = {names, items.size()};
    return list;
}

Result<std::span<const std::string_view>> readNameList(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.empty()) return std::span<const std::string_view>{};
    QM_TRY_ASSIGN(std::string_view* const names, arena::allocateArray<std::string_view>(context.arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        QM_TRY_ASSIGN(names[i], readString(*items[i], context));
    }
    return std::span<const std::string_view>(names, items.size());
}

} // namespace qm::rows
