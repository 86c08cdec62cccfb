// The small enumerations that the command line and the settings file share,
// with the words that stand for them in both.
#pragma once

#include "platform/log.h"
#include "platform/scaling_mode.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// One scaling type for the settings and the presenter.
using ScalingMode = platform::ScalingMode;
enum class UpscaleMode : uint8_t { Xbr = 0, Off = 1 };
enum class LauncherTab : uint8_t { Play = 0, Display = 1, Game = 2, Advanced = 3 };
// The same values as the log's message level.
using LogLevel = log::LogLevel;

// Each word as the settings file and the command line spell it.
std::string_view wordOf(ScalingMode mode);
std::string_view wordOf(UpscaleMode mode);
std::string_view wordOf(LauncherTab tab);
std::string_view wordOf(LogLevel level);

// The value whose word is exactly the text (letter case matters); none otherwise.
std::optional<ScalingMode> scalingModeFromWord(std::string_view word);
std::optional<UpscaleMode> upscaleModeFromWord(std::string_view word);
std::optional<LauncherTab> launcherTabFromWord(std::string_view word);
std::optional<LogLevel> logLevelFromWord(std::string_view word);

} // namespace qm
