#include "app/config/game_path.h"

#include "platform/text.h"

namespace qm::app {

bool isUsableGamePath(Io& io, std::string_view path)
{
    if (path.empty()) return false;
    if (text::endsWithIgnoreCase(path, ".qmp") && io.statAt(workingFolder(), path)) return true;

    // A ".qmp" that cannot be reached still gets the folder tests.
    const Result<OwnedDir> folder = openOwnedDir(io, workingFolder(), path);
    if (!folder) return false;
    const DirHandle handle = folder->handle();
    if (io.statAt(handle, "quillmoor.mod") && io.statAt(handle, "src")) return true;
    const Result<files::FileStat> dat = io.statAt(handle, "dat");
    return dat && dat->kind == files::EntryKind::Folder;
}

} // namespace qm::app
