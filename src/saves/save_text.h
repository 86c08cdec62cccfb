// The save text: a `LevelSnapshot` printed line by line, and read back into
// a new snapshot. "QMSAVE 1" files hold only int, float, string and bool
// variables; "QMSAVE 2" adds components, subscriptions and the other value
// kinds; "QMSAVE 3" is written only when a raw name holds a line feed,
// carriage return or backslash, or a space where the reader splits words,
// and escapes every raw name ("\\", "\n", "\r", "\s").
#pragma once

#include "core/snapshots/level_snapshot.h"
#include "platform/result.h"
#include "script/values/text_writer.h"

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

namespace qm::saves {

// The format digit the snapshot is written with (1, 2 or 3). Errors: BadSave
// when a value nests deeper than a snapshot allows.
Result<int> formatDigit(const LevelSnapshot& snapshot);

// Prints the whole snapshot. A snapshot refused (BadSave, a value nested too
// deep) writes nothing; otherwise only the writer's error stops it midway.
Status printSnapshot(TextWriter& out, const LevelSnapshot& snapshot);

// The save text as one string. Errors: BadSave, OutOfMemory.
Result<std::string> saveText(const LevelSnapshot& snapshot);

// Where a read failed: the error and the 1-based line (at the end of the
// file, the line after the last).
struct SaveReadFailure {
    Error error = Error::None;
    uint32_t line = 0;
};

// Reads a save text into a new snapshot on `upstream`, its hero
// `defaultHero` until a "hero" line names one. On failure nothing is kept,
// and `failure` (when given) says where. Errors: BadSave (the structure, a
// level or class name that is no safe name or path, a value nested too
// deep), Overflow and InvalidCharacter (numbers of "obj", "var" and "skill"
// lines), OutOfMemory.
Result<LevelSnapshot> readSnapshot(std::string_view text, std::pmr::memory_resource& upstream,
                                   std::string_view defaultHero = {}, SaveReadFailure* failure = nullptr);

// The exact kind word of a record kind, and back.
std::string_view kindWord(uint8_t kind);
int kindFromWord(std::string_view word);  // -1 for no kind word

} // namespace qm::saves
