// Folder helpers of the project code: the working folder as a handle, and
// whether a listed entry is itself a symbolic link (listings follow links).
#pragma once

#include "loaders/io.h"

#include <string_view>

namespace qm::fs {

// Paths opened relative to it resolve against the process's working folder;
// absolute paths ignore it.
DirHandle workingFolder();

// True only when the name exists in the folder as a link; a missing name or
// a failed look-up is false.
bool isSymbolicLink(DirHandle folder, std::string_view name);

} // namespace qm::fs
