// The lexer of the script language: scans one source text into tokens on the
// parser's demand, never allocating (a token's text is a slice of the source).
#pragma once

#include "platform/result.h"
#include "script/front/parse_diagnostic.h"
#include "script/front/tokens.h"

#include <cstdint>
#include <memory_resource>
#include <string_view>

namespace qm {

// The whole scanning state; the parser copies it to undo a speculative look ahead.
struct Lexer {
    std::string_view source;
    uint64_t position = 0;
    uint32_t line = 1;
    uint32_t errorLine = 0;
    ParseDiagnostic* diagnostic = nullptr;

    // The next token, or UnexpectedChar, UnterminatedString or UnterminatedComment
    // with the diagnostic filled (the error's name as message).
    Result<Token> next();
};

namespace syntax {

// A string token's content without its quotes, with \t \n \" \\ resolved; any
// other backslash pair stays as written. Without a backslash the result is a
// slice of the token; otherwise it is built in `arena` (OutOfMemory on failure).
Result<std::string_view> unescape(std::pmr::memory_resource& arena, std::string_view tokenText);

} // namespace syntax

} // namespace qm
