/*
 * Runs the fixed name "dat" through resolveNoCase, then opens whatever spelling that search found.
 */
#include "loaders/store/dat_folder.h"

#include "loaders/store/folder_walk.h"
#include "loaders/store/safe_path.h"

namespace qm::fs {

Result<std::string_view> datFolderName(Io& io, DirHandle gameFolder, WalkBuffer& out)
{
    QM_TRY_ASSIGN(const SafePath dat, SafePath::checkName("dat"));
    return resolveNoCase(io, gameFolder, dat, out);
}

Result<DirHandle> openDatFolder(Io& io, DirHandle gameFolder)
{
    WalkBuffer buffer;
    // `name` may point into `buffer`, which therefore has to live until openDir is done.
    QM_TRY_ASSIGN(const std::string_view name, datFolderName(io, gameFolder, buffer));
    return io.openDir(gameFolder, name);
}

} // namespace qm::fs
