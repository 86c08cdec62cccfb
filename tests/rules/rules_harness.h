// Shared by the rules tests: rule-row calls parsed from short texts, read and
// stored in a fresh arena.
#pragma once

#include "table_dump.h"

#include "rules/reader/convert.h"
#include "rules/loading/row_store.h"
#include "rules/rows/row_types.h"
#include "script/front/parser.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qm::testing {

// The module-level calls of one source, parsed into the harness's arena.
class RowCalls {
public:
    explicit RowCalls(std::string_view source)
    {
        ParseDiagnostic diagnostic;
        Result<Module*> parsed = parseModule(arena, source, "rows.qms", diagnostic);
        EXPECT_TRUE(parsed.ok()) << diagnostic.message << " at line " << diagnostic.line;
        if (parsed)
            for (Expr* call : (*parsed)->decls[0].calls) calls.push_back(&call->call);
    }

    const CallExpr& operator[](size_t index) const { return *calls[index]; }
    // The first named argument's value: the single value of "Probe(v = ...)".
    const Expr& value(size_t index) const { return *calls[index]->named[0].value; }

    std::pmr::monotonic_buffer_resource arena;
    std::vector<const CallExpr*> calls;
};

// What storing a source's calls one after another left: the outcome of the
// last call and the rows of its kind.
struct Stored {
    Error error = Error::None;
    rows::ValueError code = rows::ValueError::NotAValue;
    std::string rows;
};

// Stores every call in order, lookup kinds as lookup rows and the rest as
// style rows; the outcome of the last one (its code only when refused).
inline Stored storeEach(RowCalls& calls, rows::RowStore& store)
{
    Stored out;
    for (const CallExpr* call : calls.calls) {
        rows::ReadContext context{calls.arena};
        const Status status =
            rows::isLookupKind(call->name) ? store.addLookupRow(*call, context) : store.addStyleRow(*call, context);
        out.error = status.ok() ? Error::None : status.error();
        out.code = status.ok() ? rows::ValueError::NotAValue : context.code;
    }
    return out;
}

inline Stored storeRows(std::string_view source)
{
    RowCalls calls(source);
    rows::RowStore store(calls.arena);
    Stored out = storeEach(calls, store);
    if (calls.calls.empty()) return out;
    const std::string_view kindName = calls.calls.back()->name;
    const rows::Group group = rows::isLookupKind(kindName) ? rows::Group::Lookup : rows::Group::Style;
    if (const rows::KindInfo* kind = rows::findKind(kindName, group)) {
        const rows::RowList& list = store.list(group, kind->slot);
        out.rows = dumpRows(*kind, {list.items, list.count});
    }
    return out;
}

// One case of a kind's table: the calls stored in order, and what the last
// one gives: refused with a code, or (no code) stored, with the kind's rows.
struct StoreCase {
    std::string_view source;
    std::optional<rows::ValueError> refused;
    std::string_view rows;
};

inline void expectStored(std::span<const StoreCase> cases)
{
    for (const StoreCase& c : cases) {
        const Stored stored = storeRows(c.source);
        EXPECT_EQ(stored.error, c.refused ? Error::BadRow : Error::None) << c.source;
        if (c.refused) EXPECT_EQ(stored.code, *c.refused) << c.source;
        else EXPECT_EQ(stored.rows, c.rows) << c.source;
    }
}

// Stores every call of `source` (lookup kinds as lookup rows, the rest as
// style rows) and prints the outcome of the last one, "ok" or "e<code>",
// then ": " and the rows of `Row`'s kind, each printed by `print` and ended
// by "; ". One string per case keeps the kinds' tables short.
template <class Row, class Print>
std::string storedText(std::string_view source, Print print)
{
    RowCalls calls(std::string(source) + ";");
    rows::RowStore store(calls.arena);
    const Stored last = storeEach(calls, store);
    std::string out = calls.calls.empty()            ? "none"
                      : last.error == Error::None   ? "ok"
                      : last.error == Error::BadRow ? "e" + std::to_string(static_cast<int>(last.code))
                                                    : "error";
    out += ":";
    const rows::RowTables lookup = store.lookupTables();
    const rows::RulesRecord style = store.styleRecord();
    std::span<const Row> stored;
    if constexpr (std::is_same_v<std::remove_cv_t<decltype(Row::kSlot)>, rows::LookupSlot>) stored = lookup.rows<Row>();
    else stored = style.rows<Row>();
    for (const Row& row : stored) out += " " + print(row) + ";";
    return out;
}

// One case of a kind's table: the calls, and what storedText prints.
struct RowCase {
    std::string_view source;
    std::string_view expect;
};

template <class Row, class Print>
void expectStored(std::span<const RowCase> cases, Print print)
{
    for (const RowCase& c : cases) EXPECT_EQ(storedText<Row>(c.source, print), c.expect) << c.source;
}

// "name#id" of a reference key.
inline std::string refText(const rows::RefKey& key) { return std::string(key.name) + "#" + std::to_string(key.id); }

// "constant" then "+name:default" or "-name:default" per term.
inline std::string sumText(const rows::IntSum& sum)
{
    std::string out = std::to_string(sum.constant);
    for (const rows::IntSumTerm& term : sum.terms)
        if (term.present) out += (term.negated ? "-" : "+") + std::string(term.name) + ":" + std::to_string(term.fallback);
    return out;
}

} // namespace qm::testing
