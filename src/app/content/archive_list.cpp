/*
 * Collects archive paths by walking the folder tree, sorts them, then opens each one to drop those
 * with nothing to view. The walk judges files by name alone; contents are looked at only
 * afterwards. One Walk object serves one run, sharing the resolved root and the set of visited
 * folders across the recursion.
 */
#include "app/content/archive_list.h"

#include "loaders/store/archive.h"
#include "loaders/graphics/file_kind.h"
#include "platform/text.h"

#include <algorithm>
#include <climits>
#include <compare>
#include <set>

namespace qm::app {
namespace {

// Deeper trees are not game data.
constexpr int kMaxDepth = 32;

// Inode numbers are unique only within a device, so both are needed. The ordering exists for the
// std::set of visited folders.
struct FolderId {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend auto operator<=>(const FolderId&, const FolderId&) = default;
};

// A linked folder is followed only while its real path stays beneath the dat
// folder's, and no folder is entered twice, so a tree of links to ".", ".."
// or "/" lists each folder of the game once and nothing outside it.
class Walk {
public:
    Walk(Io& io, DirHandle dat, std::vector<std::string>& out) : io_(io), dat_(dat), out_(out) {}

    Status run()
    {
        char root[PATH_MAX];
        QM_TRY_ASSIGN(const size_t rootLength, io_.realPath(dat_, "", root));
        // Must be set before the walk starts, because enter compares every subfolder's real path
        // with it.
        root_.assign(root, rootLength);
        return walk(std::string(), 0);
    }

private:
    // A folder that cannot be resolved or examined is skipped like one already visited, without an
    // error. For example, a link "a/loop" back to "a" has the same device and inode as "a", so the
    // insert reports a repeat and the walk turns back.
    bool enter(const std::string& folder)
    {
        if (!folder.empty()) {
            char real[PATH_MAX];
            const Result<size_t> length = io_.realPath(dat_, folder, real);
            if (!length || !isBeneath(root_, {real, *length})) return false;
        }
        const Result<files::FileStat> stat = io_.statAt(dat_, folder);
        return stat && visited_.insert({stat->device, stat->inode}).second;
    }

    Status walk(const std::string& folder, int depth)
    {
        if (depth > kMaxDepth || !enter(folder)) return success();
        std::vector<std::string> subfolders;
        QM_TRY(io_.listFolder(dat_, folder, [&](std::string_view name, files::EntryKind kind) {
            std::string path = folder.empty() ? std::string(name) : text::cat(folder, "/", name);
            if (kind == files::EntryKind::Folder)
                subfolders.push_back(std::move(path));
            else if (kind == files::EntryKind::File && !folder.empty() && isArchiveName(name))
                out_.push_back(std::move(path));
            return true;
        }));
        // Subfolders are entered only after the listing has ended, so listings are never nested.
        // The root has depth 0, so folders at depth 32 are still listed and those at 33 are passed
        // over silently.
        for (const std::string& sub : subfolders) QM_TRY(walk(sub, depth + 1));
        return success();
    }

    Io& io_;
    DirHandle dat_;
    std::vector<std::string>& out_;
    std::string root_;
    std::set<FolderId> visited_;
};

bool hasViewableEntry(Io& io, DirHandle dat, std::string_view path)
{
    const Result<Archive> archive = Archive::open(io, dat, path);
    if (!archive) return false;
    return std::ranges::any_of(archive->entries(),
                               [](const ArchiveEntry& entry) { return assets::fileKind(entry.name) != FileKind::Other; });
}

} // namespace

bool isArchiveName(std::string_view baseName)
{
    constexpr std::string_view kExtension = ".dat";
    // Refuses a bare ".dat" and also keeps the subtraction below from wrapping around on shorter
    // names.
    if (baseName.size() <= kExtension.size()) return false;
    return text::equalsIgnoreCase(baseName.substr(baseName.size() - kExtension.size()), kExtension);
}

Result<std::vector<std::string>> buildArchiveList(Io& io, DirHandle dat)
{
    std::vector<std::string> paths;
    QM_TRY(Walk(io, dat, paths).run());
    std::ranges::sort(paths);
    std::erase_if(paths, [&](const std::string& path) { return !hasViewableEntry(io, dat, path); });
    if (paths.empty()) return Error::NoArchives;
    return paths;
}

} // namespace qm::app
