// Shared by the rules tests: rule-row calls parsed from short texts, read and
// stored in a fresh arena.
#pragma once

#include "rules/convert.h"
#include "rules/row_store.h"
#include "script/parser.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <string_view>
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

} // namespace qm::testing
