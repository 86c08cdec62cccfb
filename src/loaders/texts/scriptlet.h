// The classic scriptlets ("scriptlets\<name>.scr" with its optional ".pts" in
// "common/other.dat"): scene commands with their arguments and line numbers,
// and the named points the commands refer to.
#pragma once

#include "loaders/store/archive.h"
#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class ScriptletArgKind : uint8_t { Text = 0, Number = 1 };

struct ScriptletArg {
    ScriptletArgKind kind = ScriptletArgKind::Text;
    float number = 0;  // Number
    std::string text;  // Text
};

struct ScriptletCommand {
    std::string name;
    std::vector<ScriptletArg> args;
    uint32_t line = 0;  // in the ".scr" file, from 1; empty and comment lines count
};

struct ScriptletPoint {
    std::string name;
    float x = 0, y = 0, angle = 0;
};

struct ScriptletFile {
    std::vector<ScriptletCommand> commands;  // file order
    std::vector<ScriptletPoint> points;      // file order; empty without a ".pts" file
    bool disabled = false;                   // only project scenes can be disabled
};

namespace scriptlets {

inline constexpr size_t kEntryNameCapacity = 112;

// The command file: BadSyntax for a last ")" before the first "(", a lone or
// unclosed double quote.
Result<std::vector<ScriptletCommand>> parseCommands(std::string_view text);

// The point file: "name, x, y, angle" lines, missing numbers 0; BadSyntax for
// a number that does not parse.
Result<std::vector<ScriptletPoint>> parsePoints(std::string_view text);

// Both files from the open "common/other.dat": NoSpaceLeft when the entry name
// does not fit in 112 bytes, NotFound without a ".scr" entry, Truncated or the
// read's error for a damaged archive, BadSyntax from either parser.
Result<ScriptletFile> readClassic(const Archive& other, std::string_view name);

} // namespace scriptlets
} // namespace qm
