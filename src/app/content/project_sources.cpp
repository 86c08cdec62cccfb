/*
 * Collects script sources as pairs of path and text, with a failed allocation turned into an
 * error. A folder is walked recursively, one complete listing at a time, and sorted at the end; a
 * package is read in one pass over its index, with size tests before each read. Both name a source
 * relative to "src", so the same script has the same path whether it comes from a folder or a
 * package.
 */
#include "app/content/project_sources.h"

#include "loaders/store/manifest.h"
#include "platform/checked.h"
#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace qm::app {
namespace {

// Owns its name, so that entries can be used after the listing that reported them has ended.
struct FolderEntry {
    std::string name;
    files::EntryKind kind;
};

// One folder's entries, with links counted as neither file nor folder:
// following them could leave the project or walk in circles.
Result<std::vector<FolderEntry>> listFolder(Io& io, DirHandle src, const std::string& relative)
{
    std::vector<FolderEntry> entries;
    Status stored;
    const Status listed = io.listFolder(src, relative, [&](std::string_view name, files::EntryKind kind) {
        // An allocation failure is caught inside the callback instead of being thrown through the
        // lister. `stored` carries it out, and returning false stops the listing.
        stored = catchOutOfMemory([&] {
            entries.push_back({std::string(name), kind});
            return success();
        });
        return stored.ok();
    });
    // Tested before `listed`, so that a listing stopped by the callback is reported with the
    // callback's own error.
    QM_TRY(stored);
    if (!listed) return listed.error();
    for (FolderEntry& entry : entries) {
        // At the top `relative` is empty and the name stands alone, without a leading slash; below
        // "ui", "menu.qms" becomes "ui/menu.qms".
        const std::string path = relative.empty() ? entry.name : text::cat(relative, "/", entry.name);
        if (entry.kind != files::EntryKind::Other && io.isLinkAt(src, path))
            entry.kind = files::EntryKind::Other;
    }
    return entries;
}

Result<std::string> readText(Io& io, DirHandle src, const std::string& path)
{
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, readWholeFile(io, src, path, kSourceReadLimit));
    return std::string(bytes.begin(), bytes.end());
}

// Depth first; folders are opened by their path from `src`, so that only one
// listing is open at a time however deep the tree goes.
Status walk(Io& io, DirHandle src, const std::string& relative, std::vector<core::ProjectSource>& out)
{
    QM_TRY_ASSIGN(const std::vector<FolderEntry> entries, listFolder(io, src, relative));
    for (const FolderEntry& entry : entries) {
        const std::string path = relative.empty() ? entry.name : text::cat(relative, "/", entry.name);
        // The assets test compares the whole relative path, so "assets" directly under `src` is
        // skipped while "ui/assets" is walked.
        if (entry.kind == files::EntryKind::Folder) {
            // Nothing below "assets/" is a source; its folders need no listing.
            if (path == "assets") continue;
            QM_TRY(walk(io, src, path, out));
        } else if (entry.kind == files::EntryKind::File && path.ends_with(".qms")) {
            QM_TRY_ASSIGN(std::string contents, readText(io, src, path));
            // Separators are changed in a copy, because `path` has to keep the name under which
            // the file is opened.
            std::string sourcePath = path;
            std::replace(sourcePath.begin(), sourcePath.end(), '\\', '/');
            out.push_back({std::move(sourcePath), std::move(contents)});
        }
    }
    return success();
}

Result<std::string> readEntryText(const Package& package, const PackageIndexEntry& entry)
{
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, package.readEntry(entry));
    return std::string(bytes.begin(), bytes.end());
}

bool isPackageSource(std::string_view name)
{
    // Case counts in all these tests. The shortest name that passes is "src/.qms", which leaves
    // ".qms" once the prefix is cut.
    return name.size() >= 4 && name.starts_with("src/") && name.ends_with(".qms") && !name.starts_with("src/assets/");
}

} // namespace

Result<std::vector<core::ProjectSource>> gatherFolderSources(Io& io, DirHandle src)
{
    return catchOutOfMemory([&]() -> Result<std::vector<core::ProjectSource>> {
        std::vector<core::ProjectSource> sources;
        QM_TRY(walk(io, src, "", sources));
        // Listing order depends on the file system; sorting gives the loader the same order
        // everywhere. Upper case sorts before lower case: "B.qms" comes before "a.qms".
        std::sort(sources.begin(), sources.end(),
                  [](const core::ProjectSource& a, const core::ProjectSource& b) { return a.path < b.path; });
        return sources;
    });
}

Result<std::vector<core::ProjectSource>> gatherPackageSources(Io& io, const Package& package)
{
    QM_TRY_ASSIGN(const uint64_t fileSize, io.fileSize(package.file()));
    uint64_t total = 0;
    return catchOutOfMemory([&]() -> Result<std::vector<core::ProjectSource>> {
        std::vector<core::ProjectSource> sources;
        for (const PackageIndexEntry& entry : package.entries()) {
            if (!isPackageSource(entry.name)) continue;
            // Both limits are tested on the size in the index, before any bytes are read.
            if (entry.size > kSourceReadLimit) return Error::StreamTooLong;
            // In a package of 100 bytes with two sources of 60, the first brings the total to 60
            // and the second would need 120, so the package is refused.
            if (!checked::fits<uint64_t>(total, entry.size, fileSize)) return Error::BadPackage;
            total += entry.size;
            QM_TRY_ASSIGN(std::string contents, readEntryText(package, entry));
            // isPackageSource has made sure of the four bytes cut here: "src/ui/menu.qms" becomes
            // "ui/menu.qms".
            sources.push_back({std::string(entry.name.substr(4)), std::move(contents)});
        }
        return sources;
    });
}

} // namespace qm::app
