// Gathering a project's script sources: the ".qms" files under a project
// folder's "src" (byte order of their paths) or a package's "src/" entries
// (index order), leaving out the assets.
#pragma once

#include "core/catalogue/game_env.h"
#include "loaders/store/io.h"
#include "loaders/store/package.h"
#include "platform/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::app {

inline constexpr uint64_t kSourceReadLimit = uint64_t{64} << 20;

// Every regular file below `src` (links skipped) whose relative path ends in
// ".qms" and does not begin with "assets/", read whole; sorted by path as
// unsigned bytes. A file over 64 MiB is StreamTooLong; any read error ends
// the walk with it.
Result<std::vector<core::ProjectSource>> gatherFolderSources(Io& io, DirHandle src);

// Entries that begin with "src/", end in ".qms" and do not begin with
// "src/assets/", in index order, named without "src/". Their bytes together
// may not exceed the package file's size (entries that share their data
// could otherwise ask for many times the file): BadPackage.
Result<std::vector<core::ProjectSource>> gatherPackageSources(Io& io, const Package& package);

} // namespace qm::app
