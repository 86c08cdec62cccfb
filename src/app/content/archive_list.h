// The viewer's archive list: every archive in a subfolder of the game's "dat"
// folder that holds at least one picture or sound, as paths relative to it.
#pragma once

#include "loaders/store/io.h"
#include "platform/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm::app {

// Sorted by bytes. A folder that cannot be listed gives its error; an archive
// that does not open is left out; an empty list is NoArchives.
Result<std::vector<std::string>> buildArchiveList(Io& io, DirHandle dat);

// Whether the file name counts as an archive: it ends in ".dat" in any case,
// with something before the dot.
bool isArchiveName(std::string_view baseName);

} // namespace qm::app
