// Shared by the tests of rows derived from data blocks: a source parsed, its
// profiles indexed, and each top-level block's own rows derived and printed
// as script text, one "<line>: Kind(field = value, ...)" a line.
#pragma once

#include "platform/log.h"
#include "rules/loading/block_rows.h"
#include "script/front/parser.h"
#include "script/front/value_printer.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <vector>

namespace qm::testing {

struct Derived {
    std::string rows;
    std::vector<std::string> warnings;
};

inline std::string printRow(const Expr& row)
{
    std::string text = std::to_string(row.line) + ": ";
    StringWriter writer(text);
    EXPECT_TRUE(writer.write(row.call.name).ok());
    EXPECT_TRUE(syntax::printArgs(writer, row.call.args, row.call.named).ok());
    return text;
}

inline Derived deriveRows(std::string_view source)
{
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    Result<Module*> parsed = parseModule(arena, source, "blocks.qms", diagnostic);
    EXPECT_TRUE(parsed.ok()) << diagnostic.message << " at line " << diagnostic.line;
    if (!parsed) return {};
    rows::ProfileIndex profiles(arena);
    for (const Decl& decl : (*parsed)->decls) EXPECT_TRUE(profiles.add(decl).ok());
    Derived out;
    log::Capture capture;
    for (const Decl& decl : (*parsed)->decls)
        for (const Block& block : decl.blocks) {
            rows::PendingRows pending;
            EXPECT_TRUE(rows::deriveBlockRows(arena, profiles, decl, block, pending).ok());
            for (const Expr* row : pending) out.rows += printRow(*row) + "\n";
        }
    out.warnings = capture.lines();
    return out;
}

} // namespace qm::testing
