// Folder routines for case-sensitive file systems: resolving a relative path
// component by component ignoring ASCII case, and listing a folder's subfolders.
#pragma once

#include "loaders/store/io.h"
#include "loaders/store/path_buffer.h"
#include "loaders/store/safe_path.h"
#include "platform/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm::fs {

// The path as found on disk, '/'-separated, in `out`. Each component is taken
// as it is when that name exists, else the first listing entry equal to it
// ignoring ASCII case. A missing component or unreadable folder gives
// FileNotFound; a result over 512 bytes NameTooLong.
Result<std::string_view> resolveNoCase(Io& io, DirHandle dir, const SafePath& path, WalkBuffer& out);

// The names of the folder's subfolders in listing order; a folder that cannot
// be opened gives an empty list.
Result<std::vector<std::string>> listDirs(Io& io, DirHandle dir);

} // namespace qm::fs
