// The escapes of save texts: values' strings escape line feeds, carriage
// returns and backslashes (and quotes inside quotes); the raw names of a
// third-form file also escape their spaces, so no name can split or forge a
// line.
#pragma once

#include "platform/result.h"
#include "script/values/text_writer.h"

#include <memory_resource>
#include <string_view>

namespace qm::saves {

// Line feed as "\n", carriage return as "\r", backslash as "\\"; every other byte unchanged.
Status writeEscaped(TextWriter& out, std::string_view bytes);

// A double quote, the bytes escaped with a quote as "\"", a double quote.
Status writeQuoted(TextWriter& out, std::string_view bytes);

// Whether a raw name must be escaped to survive its line: a line feed,
// carriage return or backslash anywhere; for a word the reader splits at
// spaces, any space; for the walk line's area name, a leading space.
enum class RawField : uint8_t { Rest, Word, Tail };
bool needsEscape(std::string_view text, RawField field);

// A raw name as the third form writes it: writeEscaped, and a space as "\s".
Status writeRawEscaped(TextWriter& out, std::string_view text);

// The reverse of writeEscaped into the arena: "\n", "\r", backslash and any
// other byte gives that byte; a lone final backslash stays. With `spaces`
// (the third form's raw names) "\s" gives a space. Errors: OutOfMemory.
Result<std::string_view> unescape(std::pmr::memory_resource& arena, std::string_view bytes, bool spaces = false);

// A quoted string whose opening quote is at `position`, escapes as unescape;
// `position` ends past the closing quote. Errors: BadSave when the line ends
// first, OutOfMemory.
Result<std::string_view> readQuoted(std::pmr::memory_resource& arena, std::string_view line, size_t& position);

} // namespace qm::saves
