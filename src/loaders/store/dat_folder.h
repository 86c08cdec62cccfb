// Finding the installed classic game's "dat" folder inside a game folder:
// by its exact name first, else by the first entry equal to it ignoring ASCII
// case (a game copied from a case-insensitive file system may hold "DAT").
#pragma once

#include "loaders/store/io.h"
#include "loaders/store/path_buffer.h"
#include "platform/result.h"

#include <string_view>

namespace qm::fs {

// The name of the game folder's "dat" entry as it is on disk, in `out`.
// Errors: FileNotFound when there is none.
Result<std::string_view> datFolderName(Io& io, DirHandle gameFolder, WalkBuffer& out);

// Opens it (the caller closes it through `io`). Errors: FileNotFound, and the
// open's own (NotDir for a file of that name).
Result<DirHandle> openDatFolder(Io& io, DirHandle gameFolder);

} // namespace qm::fs
