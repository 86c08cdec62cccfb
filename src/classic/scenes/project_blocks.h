// What a project's scene, dialog and level blocks say, in the records the
// classic readers make: a scene's calls become scriptlet commands through the
// scene command table, its "points" and "enabled" fields the rest of the
// scriptlet; a dialog's Line calls become dialog lines; a level's nested
// path blocks become its paths.
#pragma once

#include "classic/scenes/scene_call.h"
#include "loaders/texts/dialog.h"
#include "loaders/levels/paths_file.h"
#include "loaders/texts/scriptlet.h"
#include "platform/result.h"
#include "script/front/ast.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qm::classic {

// The text an argument gives: an object's name, a path's part after its
// last "::", a string literal; none for anything else.
std::optional<std::string_view> argumentText(const Expr& value);

// Errors: the conversion's, OutOfMemory.
Result<ScriptletFile> sceneFromBlock(const Block& scene, TextConversion toClassicText);
Result<std::vector<DialogLine>> dialogFromBlock(const Block& dialog, TextConversion toClassicText);

// The level's nested "path" blocks appended to `out`. Errors: OutOfMemory.
Status appendPaths(const Block& level, std::vector<LevelPath>& out);

} // namespace qm::classic
