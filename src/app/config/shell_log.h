// The error lines of the start-up that have fixed texts: the usage line, the
// missing game folder and a frame count without a frames folder.
#pragma once

#include <optional>
#include <string_view>

namespace qm::config {

void logUsage();
// Names the settings file, or "quillmoor.cfg" when no settings path could be formed.
void logGameDirNotSet(std::optional<std::string_view> settingsFilePath);
void logFramesWithoutDir();

} // namespace qm::config
