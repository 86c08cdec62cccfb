/*
 * Reads a level's five geometry files one after another into a single GeometryRead. Each step
 * first fetches the bytes, where a missing file is no error, and parses them only if present. The
 * first three files end the read when damaged, and the last two add a warning instead.
 */
#include "loaders/levels/level_geometry.h"

#include "loaders/store/level_files.h"
#include "platform/text.h"

namespace qm::levelFiles {
namespace {

LevelFileWarning warning(const SafePath& level, std::string_view marker, Error error)
{
    return {error, text::cat(level.view(), marker, errorName(error))};
}

Result<GeometryRead> read(AssetStore& store, const SafePath& level)
{
    // An early error return drops this record, including warnings gathered so far.
    GeometryRead out;
    LevelGeometry& geometry = out.geometry;

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> areas, readLevelFile(store, level, "areas.ar"));
    if (areas) {
        QM_TRY_ASSIGN(geometry.areas, parseAreas(asText(*areas)));
    }

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> grid, readLevelFile(store, level, "grid.cm"));
    if (grid) {
        QM_TRY_ASSIGN(geometry.grid, parseGrid(asText(*grid)));
    }

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> walk, readLevelFile(store, level, "walk.wm"));
    if (walk) {
        QM_TRY_ASSIGN(geometry.walk, readWalkMap(*walk));
    }

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> walk2, readLevelFile(store, level, "walk2.wm2"));
    if (walk2) {
        // Kept as a Result instead of going through QM_TRY_ASSIGN, which would return the error.
        // On failure walk2 stays absent, and only the warning tells this from a missing file.
        Result<WalkMap> decoded = readWalkMap(*walk2);
        if (decoded) geometry.walk2 = std::move(decoded).value();
        else out.warnings.push_back(warning(level, ".wm2: ", decoded.error()));
    }

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> paths, readLevelFile(store, level, "paths.ap"));
    if (paths) {
        Result<std::vector<LevelPath>> parsed = parsePaths(asText(*paths));
        // Assigned only on success, so one bad path leaves the list empty, not partly filled.
        if (parsed) geometry.paths = std::move(parsed).value();
        else out.warnings.push_back(warning(level, ".ap: ", parsed.error()));
    }
    return out;
}

} // namespace

Result<GeometryRead> readGeometry(AssetStore& store, const SafePath& level)
{
    return catchOutOfMemory([&] { return read(store, level); });
}

} // namespace qm::levelFiles
