/*
 * Builds engine paths for level files from a checked level name, and reads such files or looks for
 * a voice sample through an AssetStore. backgroundPath and readLevelFile first build a suffix,
 * then leave the whole path and its size limit to levelPath. Nothing is kept between calls.
 */
#include "loaders/store/level_files.h"

#include "platform/text.h"

#include "loaders/store/classic_paths.h"
#include "loaders/store/path_buffer.h"

namespace qm::levelFiles {

Result<std::string> levelPath(const SafePath& level, std::string_view suffix)
{
    constexpr std::string_view kLevels = "levels/";
    // The size is settled before anything is allocated: level "home" with suffix "/background.png"
    // needs 7 + 4 + 15 = 26 bytes.
    if (kLevels.size() + level.size() + suffix.size() > kPathBufferSize) return Error::NoSpaceLeft;
    std::string path;
    path.reserve(kLevels.size() + level.size() + suffix.size());
    path.append(kLevels).append(level.view()).append(suffix);
    return path;
}

Result<std::string> spriteDatPath(const SafePath& level)
{
    constexpr std::string_view kSpriteDat = "/sprite.dat";
    if (level.size() + kSpriteDat.size() > kPathBufferSize) return Error::NoSpaceLeft;
    return text::cat(level.view(), kSpriteDat);
}

Result<std::string> backgroundPath(const SafePath& level, std::string_view extension)
{
    constexpr std::string_view kBackground = "/background.";
    if (kBackground.size() + extension.size() > kPathBufferSize) return Error::NoSpaceLeft;
    std::string suffix(kBackground);
    suffix.append(extension);
    return levelPath(level, suffix);
}

Result<std::optional<std::vector<uint8_t>>> readLevelFile(AssetStore& store, const SafePath& level, std::string_view name)
{
    // The 1 is the "/" put before the name; levelPath then checks the full path.
    if (name.size() + 1 > kPathBufferSize) return Error::NoSpaceLeft;
    std::string suffix("/");
    suffix.append(name);
    QM_TRY_ASSIGN(const std::string path, levelPath(level, suffix));
    Result<std::vector<uint8_t>> bytes = store.readFile(path);
    if (!bytes) {
        // A missing file is an ordinary answer here, an empty optional; other errors reach the
        // caller unchanged.
        if (bytes.error() == Error::NotFound) return std::optional<std::vector<uint8_t>>();
        return bytes.error();
    }
    return std::optional<std::vector<uint8_t>>(std::move(bytes).value());
}

} // namespace qm::levelFiles

namespace qm::voices {

bool exists(AssetStore& store, std::string_view name)
{
    PathBuffer engine;
    const std::optional<std::string_view> path = classicPaths::toEngine(engine, "common/voice.dat", name);
    // A name without an engine path is absent, and the store is not asked.
    return path && store.exists(*path);
}

} // namespace qm::voices
