/*
 * Looks up loose files in the mods folders that stand in for classic script sources. findOverride
 * turns one name into up to four paths and hands each to readOverride, which answers nothing on
 * any failure, so that the search goes on to the next path. listModFiles walks the same folders in
 * the same order, which inOrder sets for both.
 */
#include "classic/data/mods_folders.h"

#include "platform/text.h"

#include <array>

namespace qm::classic {
namespace {

constexpr size_t kJoinedPathLimit = 512;

std::array<std::optional<DirHandle>, 2> inOrder(const ModsFolders& folders) { return {folders.game, folders.user}; }

std::optional<std::vector<uint8_t>> readOverride(Io& io, DirHandle folder, std::string_view path)
{
    // Only a path joined with the level can pass this limit, since findOverride admits bare names
    // of at most 256 bytes.
    if (path.size() > kJoinedPathLimit) return std::nullopt;
    // This comes before the read, so that a path found to lead out of the folder is not opened for
    // its bytes.
    if (!staysBeneath(io, folder, path)) return std::nullopt;
    Result<std::vector<uint8_t>> bytes = readWholeFile(io, folder, path, kOverrideReadLimit);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

} // namespace

std::vector<std::string> listModFiles(Io& io, const ModsFolders& folders, const SafePath& level)
{
    // Nothing is merged: a name present in both folders is listed twice.
    std::vector<std::string> names;
    try {
        for (const std::optional<DirHandle>& folder : inOrder(folders)) {
            if (!folder) continue;
            // A failed listing keeps what it found before.
            (void)io.listFolder(*folder, level.view(), [&](std::string_view name, files::EntryKind kind) {
                if (kind == files::EntryKind::File) names.emplace_back(name);
                return true;
            });
        }
    } catch (const std::bad_alloc&) {
        names.clear();
    }
    return names;
}

std::optional<std::vector<uint8_t>> findOverride(Io& io, const ModsFolders& folders, const SafePath& level,
                                                 std::string_view name)
{
    if (!folders.any() || name.size() > kOverrideNameLimit || !isSafeName(name)) return std::nullopt;
    return catchOutOfMemory([&]() -> Result<std::optional<std::vector<uint8_t>>> {
               std::string lower(name);
               for (char& c : lower) c = text::asciiLower(c);
               const std::string inLevel = text::cat(level.view(), "/", name);
               const std::string lowerInLevel = text::cat(level.view(), "/", lower);
               // For "Foo.txt" in level "a" the tries are a/Foo.txt, a/foo.txt, Foo.txt and
               // foo.txt, all four in one folder before the next folder is asked.
               const std::string_view tries[] = {inLevel, lowerInLevel, name, lower};
               for (const std::optional<DirHandle>& folder : inOrder(folders)) {
                   if (!folder) continue;
                   for (const std::string_view path : tries)
                       if (std::optional<std::vector<uint8_t>> bytes = readOverride(io, *folder, path)) return bytes;
               }
               return std::optional<std::vector<uint8_t>>();
           })
        .valueOr(std::nullopt);
}

} // namespace qm::classic
