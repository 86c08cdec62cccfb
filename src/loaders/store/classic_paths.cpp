/*
 * Translates names in both directions by walking the same two tables, one for common archives and
 * one for level archives. toClassic picks a row by the engine name and swaps its prefix for the
 * classic one; toEngine picks a row by archive and entry name and does the reverse. Both build
 * their text with fill, which expands the level name and flips the separators. Results are views
 * into the caller's buffers or the tables, so those buffers must outlive them.
 */
#include "loaders/store/classic_paths.h"

#include "loaders/store/safe_path.h"
#include "platform/text.h"

#include <cstring>

namespace qm::classic {

// Row order matters to toEngine, which takes the first row that fits. "gfx_3d\textures\wall.3df"
// must meet the textures row before the shorter "gfx_3d\" one, or it would become
// "models/textures/wall.3df". Rows with an empty prefix and suffix accept every entry of their
// archive, so they come last for it.
const std::array<ClassPathRow, 9> path_map{{
    {"textures/", "common/other.dat", "gfx_3d\\textures\\", ""},
    {"effects/", "common/other.dat", "gfx_3d\\effects\\", ""},
    {"models/", "common/other.dat", "gfx_3d\\", ""},
    {"fonts/", "common/other.dat", "", ".fnt"},
    {"other/", "common/other.dat", "", ""},
    {"sprites/", "common/sprite.dat", "", ""},
    {"sounds/", "common/sound.dat", "", ""},
    {"music/", "common/voice.dat", "", ".mp3"},
    {"voice/", "common/voice.dat", "", ""},
}};

// levelRow addresses these rows by position, so moving or adding one means changing its indices
// too. For toEngine, "files/" has to stay behind the other other.dat rows, because its empty
// prefix matches every entry.
const std::array<ClassPathRow, 9> level_path_map{{
    {"background.", "sprite.dat", "background\\{l}.", ""},
    {"sprites/", "sprite.dat", "", ""},
    {"walk.wm", "other.dat", "{l}.wm", ""},
    {"walk2.wm2", "other.dat", "{l}.wm2", ""},
    {"grid.cm", "other.dat", "{l}.cm", ""},
    {"areas.ar", "other.dat", "{l}.ar", ""},
    {"paths.ap", "other.dat", "{l}.ap", ""},
    {"lights.lts", "other.dat", "{l}.lts", ""},
    {"files/", "other.dat", "", ""},
}};

} // namespace qm::classic

namespace qm::classicPaths {
namespace {

constexpr std::string_view kLevels = "levels/";
constexpr std::string_view kLevelMark = "{l}";

// The level-table row for the rest of a level path, by exact bytes.
const ClassPathRow* levelRow(std::string_view rest)
{
    const auto& rows = classic::level_path_map;
    if (rest.starts_with(rows[0].engineName)) return &rows[0];
    if (rest.starts_with(rows[1].engineName)) return &rows[1];
    // Rows 2 to 7 name a single file and must match whole, while rows 0, 1 and 8 are prefixes with
    // a remainder to carry over.
    for (size_t i = 2; i < 8; ++i)
        if (rest == rows[i].engineName) return &rows[i];
    if (rest.starts_with(rows[8].engineName)) return &rows[8];
    return nullptr;
}

// Tells toEngine whether a row keeps a tail: "sprites/" and "background." do, while "walk.wm"
// stands for exactly one entry.
bool isFolderOrStem(std::string_view engineName)
{
    return !engineName.empty() && (engineName.back() == '/' || engineName.back() == '.');
}

} // namespace

std::optional<std::string_view> fill(PathBuffer& out, std::span<const std::string_view> parts,
                                     std::string_view level, char from, char to)
{
    size_t length = 0;
    auto put = [&](std::string_view bytes) {
        // `length` never exceeds the buffer's size, so the subtraction cannot wrap.
        if (bytes.size() > out.size() - length) return false;
        std::memcpy(out.data() + length, bytes.data(), bytes.size());
        length += bytes.size();
        return true;
    };
    for (size_t p = 0; p < parts.size(); ++p) {
        const std::string_view part = parts[p];
        const bool last = p + 1 == parts.size();
        // Bytes from here on in the last part get the character change.
        size_t changeFrom = part.size();
        if (last) {
            const size_t mark = part.rfind(kLevelMark);
            // With '/' to '\' and level "L01", a last part "a/{l}/b" has its mark at 2, so changes
            // start at 5 and the result is "a/L01\b". Without a mark the whole part is changed.
            changeFrom = mark == std::string_view::npos ? 0 : mark + kLevelMark.size();
        }
        for (size_t i = 0; i < part.size();) {
            if (part.substr(i, kLevelMark.size()) == kLevelMark) {
                if (!put(level)) return std::nullopt;
                i += kLevelMark.size();
                continue;
            }
            const char c = i >= changeFrom && part[i] == from ? to : part[i];
            if (!put(std::string_view(&c, 1))) return std::nullopt;
            ++i;
        }
    }
    return std::string_view(out.data(), length);
}

ClassicPath toClassic(std::string_view enginePath, ClassicScratch& scratch)
{
    if (enginePath.starts_with(kLevels)) {
        const std::string_view afterLevels = enginePath.substr(kLevels.size());
        const size_t slash = afterLevels.find('/');
        // A path with no file part, or with an empty level name, is not mapped.
        if (slash == std::string_view::npos || slash == 0) return {};
        const std::string_view level = afterLevels.substr(0, slash);
        // The level name becomes a folder under the data folder: it may not climb out.
        if (!isSafeName(level)) return {};
        const std::string_view rest = afterLevels.substr(slash + 1);
        const ClassPathRow* row = levelRow(rest);
        if (row == nullptr) return {};
        const std::string_view archiveParts[] = {level, "/", row->archive};
        // Changing '\0' to itself turns the character change off, so the archive path keeps its
        // '/'.
        const auto archive = fill(scratch.archive, archiveParts, level, '\0', '\0');
        const std::string_view entryParts[] = {row->classicPrefix, rest.substr(row->engineName.size())};
        // "levels/L01/background.abc" leaves the tail "abc" and gives the entry
        // "background\L01.abc" in "L01/sprite.dat". For a whole-name row the tail is empty.
        const auto entry = fill(scratch.entry, entryParts, level, '/', '\\');
        if (!archive || !entry) return {};
        return {true, *archive, *entry};
    }
    for (const ClassPathRow& row : classic::path_map) {
        if (!enginePath.starts_with(row.engineName)) continue;
        // The suffix is only tested, not cut: "music/a.mp3" gives "a.mp3", while "music/a.wav"
        // matches no row and stays unmapped.
        if (!row.classicSuffix.empty() && !text::endsWithIgnoreCase(enginePath, row.classicSuffix)) continue;
        const std::string_view entryParts[] = {row.classicPrefix, enginePath.substr(row.engineName.size())};
        const auto entry = fill(scratch.entry, entryParts, "", '/', '\\');
        if (!entry) return {};
        return {true, row.archive, *entry};
    }
    return {};
}

std::optional<std::string_view> toEngine(PathBuffer& out, std::string_view archivePath, std::string_view entry)
{
    const size_t separator = archivePath.find_first_of("/\\");
    if (separator == std::string_view::npos) return std::nullopt;
    const std::string_view head = archivePath.substr(0, separator);
    const std::string_view archiveRest = archivePath.substr(separator + 1);
    const bool common = text::equalsIgnoreCase(head, "common");
    const std::span<const ClassPathRow> rows = common ? std::span<const ClassPathRow>(classic::path_map)
                                                      : std::span<const ClassPathRow>(classic::level_path_map);
    for (const ClassPathRow& row : rows) {
        // The common table stores full paths, so its "common/" is cut before comparing. The
        // separator itself is not compared, so "common\sound.dat" matches too.
        const bool archiveApplies = common
            ? row.archive.size() == archivePath.size() &&
                  text::equalsIgnoreCase(row.archive.substr(std::string_view("common/").size()), archiveRest)
            : text::equalsIgnoreCase(row.archive, archiveRest);
        if (!archiveApplies) continue;
        if (!text::endsWithIgnoreCase(entry, row.classicSuffix)) continue;
        PathBuffer prefixBuffer;
        const std::string_view prefixParts[] = {row.classicPrefix};
        // The archive's folder serves as the level name: for "L01/other.dat" the prefix "{l}.wm"
        // becomes "L01.wm", so the entry "l01.WM" maps to "levels/L01/walk.wm".
        const auto prefix = fill(prefixBuffer, prefixParts, head, '\0', '\0');
        if (!prefix) return std::nullopt;
        std::string_view tail;
        if (isFolderOrStem(row.engineName)) {
            if (!text::startsWithIgnoreCase(entry, *prefix)) continue;
            tail = entry.substr(prefix->size());
        } else if (!text::equalsIgnoreCase(entry, *prefix)) {
            continue;
        }
        if (common) {
            const std::string_view parts[] = {row.engineName, tail};
            return fill(out, parts, "", '\\', '/');
        }
        const std::string_view parts[] = {"levels/", head, "/", row.engineName, tail};
        // Only the last part, the tail, has its '\' turned into '/'; it keeps the entry's own
        // letter case.
        return fill(out, parts, "", '\\', '/');
    }
    return std::nullopt;
}

} // namespace qm::classicPaths
