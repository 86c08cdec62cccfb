/*
 * Finds a file's kind from its name alone, by cutting the path to its last component and looking
 * up the extension in a table.
 */
#include "loaders/graphics/file_kind.h"

#include "platform/text.h"

#include <array>

namespace qm::assets {
namespace {

struct KindRow {
    std::string_view extension;
    bool ignoreCase;
    FileKind kind;
};

constexpr std::array<KindRow, 8> kKinds{{
    {".spr", true, FileKind::Sprite},
    {".spz", true, FileKind::Sprite},
    {".bkg", true, FileKind::Background},
    {".jpg", true, FileKind::Jpeg},
    {".zbf", true, FileKind::Depth},
    {".3df", true, FileKind::Texture},
    {".wav", false, FileKind::Sound},
    {".mp3", false, FileKind::Sound},
}};

// Trailing slashes go first, so "a/b.spr/" gives "b.spr".
std::string_view lastComponent(std::string_view path)
{
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

FileKind fileKind(std::string_view path)
{
    const std::string_view name = lastComponent(path);
    const size_t dot = name.rfind('.');
    // A name whose last dot comes first, such as ".spr", has no extension.
    if (dot == std::string_view::npos || dot == 0) return FileKind::Other;
    const std::string_view extension = name.substr(dot);
    // The table's extensions are all four characters with the dot, so ".jpeg" stops here; a longer
    // row would need this test changed.
    if (extension.size() != 4) return FileKind::Other;
    for (const KindRow& row : kKinds) {
        const bool same = row.ignoreCase ? text::equalsIgnoreCase(extension, row.extension) : extension == row.extension;
        if (same) return row.kind;
    }
    return FileKind::Other;
}

} // namespace qm::assets
