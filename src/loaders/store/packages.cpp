#include "loaders/store/packages.h"

#include "loaders/store/manifest.h"
#include "platform/text.h"

#include <algorithm>

namespace qm::packages {

Result<std::string> modsDir(std::string_view folder)
{
    constexpr std::string_view kMods = "/mods";
    if (folder.size() > kModsDirCapacity - kMods.size()) return Error::NoSpaceLeft;
    return text::cat(folder, kMods);
}

namespace {

bool titleBefore(const PackageEntry& a, const PackageEntry& b)
{
    return std::lexicographical_compare(a.title.begin(), a.title.end(), b.title.begin(), b.title.end(),
                                        [](char x, char y) {
                                            return static_cast<unsigned char>(text::asciiLower(x)) <
                                                   static_cast<unsigned char>(text::asciiLower(y));
                                        });
}

bool isListed(const std::vector<PackageEntry>& list, std::string_view name)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const PackageEntry& entry) { return text::equalsIgnoreCase(entry.name, name); });
}

// The names of the folder's regular files that end in ".qmp", in listing
// order. A listing that fails part way keeps what came before, and a name
// that cannot be stored is only that one name lost.
std::vector<std::string> packageNames(Io& io, DirHandle folder)
{
    std::vector<std::string> names;
    const Status listed = io.listFolder(folder, "", [&](std::string_view name, files::EntryKind kind) {
        if (kind != files::EntryKind::File || name.size() < 4 || !manifest::isPackagePath(name)) return true;
        if (io.isLinkAt(folder, name)) return true;
        // A name that cannot be stored is only that one name lost.
        static_cast<void>(catchOutOfMemory([&] {
            names.emplace_back(name);
            return success();
        }));
        return true;
    });
    static_cast<void>(listed);
    return names;
}

void scanFolder(Io& io, std::string_view baseFolder, std::vector<PackageEntry>& list)
{
    if (baseFolder.empty()) return;
    const Result<std::string> modsPath = modsDir(baseFolder);
    if (!modsPath) return;
    const Result<OwnedDir> folder = openOwnedDir(io, workingFolder(), *modsPath);
    if (!folder) return;
    for (const std::string& name : packageNames(io, folder->handle())) {
        if (isListed(list, name)) continue;
        // A package that cannot be listed for want of memory is only that one lost.
        static_cast<void>(catchOutOfMemory([&] {
            PackageEntry entry;
            entry.name = name;
            entry.path = text::cat(*modsPath, "/", name);
            const std::string text = manifest::read(io, entry.path);
            if (text.empty()) return success();
            const ManifestSummary summary = manifest::readSummary(text);
            entry.title = summary.title.empty() ? name : std::string(summary.title.view());
            entry.compatible = manifest::isReadable(summary.engineVersion);
            list.push_back(std::move(entry));
            return success();
        }));
    }
}

} // namespace

std::vector<PackageEntry> scan(Io& io, std::string_view gameFolder, std::string_view settingsFolder)
{
    std::vector<PackageEntry> list;
    scanFolder(io, gameFolder, list);
    scanFolder(io, settingsFolder, list);
    std::stable_sort(list.begin(), list.end(), titleBefore);
    return list;
}

} // namespace qm::packages
