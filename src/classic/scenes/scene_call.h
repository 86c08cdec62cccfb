// One call of a project's scene block turned into the classic scene command
// it stands for, through the scene command table, so that project scenes run
// through the same executor as the classic game's scriptlet files.
#pragma once

#include "loaders/texts/scriptlet.h"
#include "platform/function_ref.h"
#include "platform/result.h"

#include <span>
#include <string>
#include <string_view>

namespace qm::classic {

// An argument as the scene block wrote it.
struct SceneArg {
    enum class Kind : uint8_t { Bool, Number, Text };
    Kind kind = Kind::Text;
    bool flag = false;       // Bool
    float number = 0;        // Number
    std::string_view text;   // Text: an object's name, a string literal, a path's last part; may be empty
    bool objectName = false; // Text named an object: no ".dlg" is added to it

    static SceneArg ofBool(bool value) { return {Kind::Bool, value, 0, {}, false}; }
    static SceneArg ofNumber(float value) { return {Kind::Number, false, value, {}, false}; }
    static SceneArg ofText(std::string_view value) { return {Kind::Text, false, 0, value, false}; }
    static SceneArg ofObjectName(std::string_view value) { return {Kind::Text, false, 0, value, true}; }
};

// Text from a script (UTF-8) into the classic game's code page.
using TextConversion = FunctionRef<Result<std::string>(std::string_view)>;

// The call `name` with its arguments (positional ones, then the values of
// named ones, in writing order). A name with "::" found in the table becomes
// the row's classic name and its arguments convert by the row's letters; any
// other name stays as it is and its arguments convert without letters.
// Errors: the conversion's, OutOfMemory.
Result<ScriptletCommand> convertSceneCall(std::string_view name, std::span<const SceneArg> args, uint32_t line,
                                          TextConversion toClassicText);

} // namespace qm::classic
