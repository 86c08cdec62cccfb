/*
 * Builds the sorted list of archive paths below one folder handle. The list is made in two passes:
 * walk gathers candidates by name alone, then buildArchiveList sorts them and opens each through
 * hasViewableEntry, dropping those with no entry of a known kind. Paths stay relative to the
 * handle, joined with "/".
 */
#include "app/archive_list.h"

#include "loaders/archive.h"
#include "loaders/file_kind.h"
#include "platform/text.h"

#include <algorithm>

namespace qm::app {
namespace {

// Deeper trees are not game data; the bound keeps a looping tree finite.
constexpr int kMaxDepth = 32;

Status walk(Io& io, DirHandle dat, const std::string& folder, int depth, std::vector<std::string>& out)
{
    // The root is depth 0, so folders at depth 32 are still listed; deeper ones are skipped as a
    // success, not an error.
    if (depth > kMaxDepth) return success();
    std::vector<std::string> subfolders;
    QM_TRY(io.listFolder(dat, folder, [&](std::string_view name, files::EntryKind kind) {
        std::string path = folder.empty() ? std::string(name) : text::cat(folder, "/", name);
        // A file directly in the root has an empty folder and is left out, even with an archive
        // name.
        if (kind == files::EntryKind::Folder)
            subfolders.push_back(std::move(path));
        else if (kind == files::EntryKind::File && !folder.empty() && isArchiveName(name))
            out.push_back(std::move(path));
        return true;
    }));
    for (const std::string& sub : subfolders) QM_TRY(walk(io, dat, sub, depth + 1, out));
    return success();
}

bool hasViewableEntry(Io& io, DirHandle dat, std::string_view path)
{
    // An archive that fails to open counts as having nothing to view, so one bad file does not
    // fail the whole list.
    const Result<Archive> archive = Archive::open(io, dat, path);
    if (!archive) return false;
    return std::ranges::any_of(archive->entries(),
                               [](const ArchiveEntry& entry) { return assets::fileKind(entry.name) != FileKind::Other; });
}

} // namespace

bool isArchiveName(std::string_view baseName)
{
    constexpr std::string_view kExtension = ".dat";
    // A bare ".dat" is refused: its 4 characters are not more than the extension's 4.
    if (baseName.size() <= kExtension.size()) return false;
    return text::equalsIgnoreCase(baseName.substr(baseName.size() - kExtension.size()), kExtension);
}

Result<std::vector<std::string>> buildArchiveList(Io& io, DirHandle dat)
{
    std::vector<std::string> paths;
    QM_TRY(walk(io, dat, std::string(), 0, paths));
    std::ranges::sort(paths);
    std::erase_if(paths, [&](const std::string& path) { return !hasViewableEntry(io, dat, path); });
    if (paths.empty()) return Error::NoArchives;
    return paths;
}

} // namespace qm::app
