/*
 * Answers whether one mount holds an engine path and where its bytes are. resolve switches on the
 * mount's kind: archives are searched by the mapped classic entry, folders by prefix and then by
 * stem or through resolveNoCase, packages by name below their asset folder. The answer points at
 * the archive, mount or package concerned, and no content is read. A default answer means not
 * found, which is also what a failed listing or link check gives.
 */
#include "loaders/store/mount.h"

#include "loaders/store/classic_paths.h"
#include "loaders/store/folder_walk.h"
#include "loaders/store/safe_path.h"
#include "platform/text.h"

#include <cstring>

namespace qm {
namespace {

constexpr std::string_view kPackageAssets = "src/assets/";

// Trailing slashes go first: "ui/logo/" gives "logo", not an empty name.
std::string_view lastComponent(std::string_view path)
{
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The name without its extension; a name whose only '.' is its first byte,
// or that has no '.', is its own stem.
std::string_view stemOf(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

bool copyName(std::string_view name, PathBuffer& buffer)
{
    if (name.size() > buffer.size()) return false;
    std::memcpy(buffer.data(), name.data(), name.size());
    return true;
}

} // namespace

ResolvedAsset Mount::resolve(Io& io, std::string_view enginePath, PathBuffer& nameBuffer)
{
    switch (kind()) {
    case MountKind::Archive: return resolveInArchives(io, enginePath);
    case MountKind::Directory: return resolveInFolder(io, enginePath, nameBuffer);
    case MountKind::Package: return resolveInPackage(enginePath);
    }
    return {};
}

ResolvedAsset Mount::resolveInArchives(Io& io, std::string_view enginePath)
{
    ClassicScratch scratch;
    const ClassicPath mapped = classicPaths::toClassic(enginePath, scratch);
    if (!mapped.mapped) return {};
    const Result<const Archive*> archive = archiveSet()->get(io, mapped.archive);
    // An archive that cannot be had counts as one without the entry, so its error does not leave
    // this method.
    if (!archive || *archive == nullptr) return {};
    const ArchiveEntry* entry = (*archive)->find(mapped.entry);
    if (entry == nullptr) return {};
    ResolvedAsset answer;
    answer.archive = *archive;
    answer.archiveEntry = entry;
    answer.kind = ResolvedKind::ArchiveEntry;
    answer.found = true;
    return answer;
}

ResolvedAsset Mount::resolveInFolder(Io& io, std::string_view enginePath, PathBuffer& nameBuffer) const
{
    const DirectoryMount& mount = *folder();
    if (!enginePath.starts_with(mount.prefix)) return {};
    const std::string_view rest = enginePath.substr(mount.prefix.size());

    std::string_view name;
    if (mount.stemMatch) {
        // Only the last part counts: "ui/logo.png" asks for the stem "logo", and an entry
        // "LOGO.jpg" directly in the mounted folder matches.
        const std::string_view wanted = stemOf(lastComponent(rest));
        bool fits = false;
        const Status listed = io.listFolder(mount.dir, "", [&](std::string_view entry, files::EntryKind) {
            if (!text::equalsIgnoreCase(stemOf(entry), wanted)) return true;
            // The first match in listing order ends the search; one too long for the buffer leaves
            // `fits` false, just as no match does.
            fits = copyName(entry, nameBuffer);
            if (fits) name = std::string_view(nameBuffer.data(), entry.size());
            return false;
        });
        if (!listed || !fits) return {};
    } else {
        const Result<SafePath> safe = SafePath::check(rest);
        if (!safe) return {};
        WalkBuffer walk;
        const Result<std::string_view> found = fs::resolveNoCase(io, mount.dir, *safe, walk);
        // The found name is copied because `walk` ends with this block, while `name` is used after
        // it.
        if (!found || !copyName(*found, nameBuffer)) return {};
        name = std::string_view(nameBuffer.data(), found->size());
    }
    // A link inside a mounted folder is followed only while it stays beneath
    // the folder.
    if (!staysBeneath(io, mount.dir, name)) return {};

    ResolvedAsset answer;
    answer.found = true;
    if (mount.emptyHides) {
        const Result<files::FileStat> stat = io.statAt(mount.dir, name);
        // An empty file still counts as found, which tells a hidden asset from a missing one;
        // mount and name stay unset. A failed stat hides nothing.
        if (stat && stat->size == 0) {
            answer.kind = ResolvedKind::Hidden;
            return answer;
        }
    }
    answer.mount = this;
    answer.name = name;
    answer.kind = ResolvedKind::LooseFile;
    return answer;
}

ResolvedAsset Mount::resolveInPackage(std::string_view enginePath) const
{
    std::array<char, kPackageNameBufferSize> buffer;
    // The prefix's 11 bytes come off the buffer size, so that both copies below fit: "fonts/a.ttf"
    // is looked up as "src/assets/fonts/a.ttf".
    if (enginePath.size() > buffer.size() - kPackageAssets.size()) return {};
    std::memcpy(buffer.data(), kPackageAssets.data(), kPackageAssets.size());
    std::memcpy(buffer.data() + kPackageAssets.size(), enginePath.data(), enginePath.size());
    const Package* package = packageFile();
    const PackageIndexEntry* entry = package->find({buffer.data(), kPackageAssets.size() + enginePath.size()});
    if (entry == nullptr) return {};
    ResolvedAsset answer;
    answer.package = package;
    answer.packageEntry = entry;
    answer.kind = ResolvedKind::PackageEntry;
    answer.found = true;
    return answer;
}

} // namespace qm
