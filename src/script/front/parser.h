// The script parser's entry: one source text in, its Module (or one
// ParseDiagnostic and an error code) out, the whole tree in the caller's arena.
#pragma once

#include "platform/result.h"
#include "script/front/ast.h"
#include "script/front/parse_diagnostic.h"

#include <memory_resource>
#include <string_view>

namespace qm {

struct ParseOptions {
    // Set only by the engine for its embedded foundation texts: role and mark
    // traits, the engine-only words of traits and methods, and classic::fail
    // keeping the error code it names. Never derived from the source name.
    bool foundation = false;
};

// Parses one whole source. The text and the source name are copied into
// `arena` first; the tree points into those copies and lives as long as the
// arena. Errors: UnexpectedChar, UnterminatedString, UnterminatedComment,
// ParseError (each with `diagnostic` filled), OutOfMemory.
Result<Module*> parseModule(std::pmr::memory_resource& arena, std::string_view source, std::string_view sourceName,
                            ParseDiagnostic& diagnostic, const ParseOptions& options = {});

} // namespace qm
