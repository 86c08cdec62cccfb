#include "app/config/game_path.h"

#include "platform/files.h"
#include "platform/text.h"

namespace qm::paths {

bool isUsableGamePath(std::string_view path)
{
    if (path.empty()) return false;
    if (text::endsWithIgnoreCase(path, ".qmp") && files::exists(nullptr, path)) return true;

    // A ".qmp" that cannot be reached still gets the folder tests.
    const Result<files::Dir> folder = files::Dir::open(nullptr, path);
    if (!folder) return false;
    if (files::exists(&*folder, "quillmoor.mod") && files::exists(&*folder, "src")) return true;
    const Result<files::FileStat> dat = files::stat(&*folder, "dat");
    return dat && dat->kind == files::EntryKind::Folder;
}

} // namespace qm::paths
