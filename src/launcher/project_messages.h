// What the player is told when a project cannot start: it needs a newer
// engine, or the installed classic game it builds on is missing.
#pragma once

#include "loaders/store/io.h"
#include "platform/error.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm::locale {

// The system's first preferred language is exactly "ru".
bool prefersRussian();

} // namespace qm::locale

namespace qm::project {

inline constexpr size_t kNewerEngineCapacity = 400;
inline constexpr size_t kGameMissingCapacity = 1000;

// An error line through the log.
void logError(std::string_view text);

// The texts, composed as the reports below show them.
std::string newerEngineNeededText(uint32_t requiredVersion);
std::string classicGameMissingText(std::string_view projectPath, std::string_view gameFolder, bool russian);

// Logs that the project at the path needs a newer engine and, when asked,
// shows it in an error box; the caller then ends the start-up with
// EngineTooNew.
void reportNewerEngineNeeded(Io& io, std::string_view projectPath, bool showBox);

// For a project in the engine's script language: logs (and, when asked,
// shows) that the installed classic game is missing from the folder the
// start-up resolved for it, or else from the manifest's "game" folder, and
// answers NoGame. Any other project is not reported: Error::None, and the
// caller keeps its own error.
Error reportClassicGameMissing(Io& io, std::string_view projectPath, std::optional<std::string_view> classicGameFolder,
                               bool showBox);

} // namespace qm::project
