// Where saves, their thumbnails and the options file live, and the check
// of the archive named on the command line against the viewer's list.
#pragma once

#include "platform/result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::app {

inline constexpr size_t kSavesPathCapacity = 512;

// QUILLMOOR_SAVES when set and not empty, else the user's data folder +
// "/saves"; none when the text would not fit. No folder is created.
std::optional<std::string> savesFolder();

// The index of the archive in the list; "/" and "\" count as equal, letters
// do not ignore case. A path that could leave the "dat" folder, or one not
// in the list, writes "archive not found: " + path and gives ArchiveNotFound.
Result<size_t> checkArchive(std::string_view path, std::span<const std::string> archives);

} // namespace qm::app
