/*
 * Decides what a path names by looking at the disk: one stat settles a package, while the project
 * and classic tests share a single opened folder handle.
 */
#include "loaders/store/game_path.h"

#include "platform/text.h"

namespace qm::gamePath {

Kind classify(Io& io, std::string_view path)
{
    if (path.empty()) return Kind::None;
    if (text::endsWithIgnoreCase(path, ".qmp") && io.statAt(workingFolder(), path)) return Kind::Package;

    const Result<OwnedDir> folder = openOwnedDir(io, workingFolder(), path);
    if (!folder) return Kind::None;
    // `folder` owns this handle and closes it on return.
    const DirHandle handle = folder->handle();
    if (io.statAt(handle, "quillmoor.mod") && io.statAt(handle, "src")) return Kind::Project;
    const Result<files::FileStat> dat = io.statAt(handle, "dat");
    return dat && dat->kind == files::EntryKind::Folder ? Kind::ClassicGame : Kind::None;
}

} // namespace qm::gamePath
