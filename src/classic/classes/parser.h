// The classic class-script parser: one file's text into its tree (see tree.h),
// by recursive descent with one token of look-ahead.
#pragma once

#include "classic/classes/tree.h"
#include "platform/result.h"
#include "script/values/script_error.h"

#include <cstdint>
#include <memory_resource>
#include <string_view>

namespace qm::classic {

// Constructs nest at most this deep (blocks, ifs, parentheses, operator
// chains, assignments); deeper is the ParseError "nesting too deep", which
// also bounds every later walk over the tree.
inline constexpr uint32_t kMaxNesting = 256;

// Parses the text (already cut at its first NUL byte, and outliving the tree)
// into a File in `arena`. Errors: ParseError with the message and line in
// `diagnostic` (its file left empty); a lexer error (UnexpectedChar,
// UnterminatedString, UnterminatedComment, UnknownDirective) with the error's
// name as the message and the lexer's error line; OutOfMemory with
// `diagnostic` untouched.
Result<const File*> parseText(std::pmr::memory_resource& arena, std::string_view text, ScriptError& diagnostic);

// A directive line's argument: the text after its first space or tab, without
// tabs, line feeds, carriage returns and spaces at either end.
std::string_view directiveArgument(std::string_view line);

// The text up to its first NUL byte.
std::string_view cutAtNul(std::string_view text);

} // namespace qm::classic
