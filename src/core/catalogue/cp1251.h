// Project texts meet the classic game's 8-bit texts in Windows-1251: the
// conversion every project text goes through before classic code reads it.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string_view>

namespace qm::core {

// The Windows-1251 byte of a code point: the byte itself below 0x80, the
// code page's byte for the characters it has (U+FFFD for its one unassigned
// byte, 0x98), none otherwise.
std::optional<uint8_t> cp1251Byte(char32_t codePoint);

// The text in Windows-1251, one byte per character, '?' for characters the
// code page lacks. Text without a byte of 0x80 or above, and text that is not
// valid UTF-8 (overlong forms, surrogate halves and code points past U+10FFFF
// included), is given back as it is, without a copy. Errors: OutOfMemory.
Result<std::string_view> utf8ToCp1251(std::pmr::memory_resource& arena, std::string_view text);

} // namespace qm::core
