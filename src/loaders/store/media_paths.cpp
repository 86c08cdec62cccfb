/*
 * Builds engine paths for media out of names that come from data. The builders check their name
 * parts, then pass them with the fixed text to join, which applies the size limit and checks the
 * result again; spriteDat goes through SafePath and levelFiles instead. A refusal comes back as an
 * empty optional or an error.
 */
#include "loaders/store/media_paths.h"

#include "loaders/store/level_files.h"
#include "loaders/store/path_buffer.h"
#include "loaders/store/safe_path.h"

#include <initializer_list>

namespace qm::paths {
namespace {

// Counts the whole path: ".mp3" takes 4 bytes, which leaves 108 for the name.
constexpr size_t kMusicCapacity = 112;
constexpr size_t kEffectFrameCapacity = 160;

bool allPaths(std::initializer_list<std::string_view> parts)
{
    for (const std::string_view part : parts)
        if (!isSafePath(part)) return false;
    return true;
}

bool allNames(std::initializer_list<std::string_view> parts)
{
    for (const std::string_view part : parts)
        if (!isSafeName(part)) return false;
    return true;
}

// The joined parts when they fit the buffer; the whole path is checked once
// more, so that no joining can make a way out of the parts.
Result<std::string> join(std::initializer_list<std::string_view> parts, size_t capacity)
{
    std::string path;
    for (const std::string_view part : parts) path.append(part);
    // Size is tested before the path check, so a path that fails both is NoSpaceLeft.
    if (path.size() > capacity) return Error::NoSpaceLeft;
    if (!isSafePath(path)) return Error::NotFound;
    return path;
}

std::optional<std::string> optionalOf(Result<std::string> path)
{
    if (!path) return std::nullopt;
    return std::move(path).value();
}

} // namespace

std::optional<std::string> texture(std::string_view name, size_t capacity)
{
    if (!allPaths({name})) return std::nullopt;
    return optionalOf(join({"textures/", name}, capacity));
}

std::optional<std::string> depthSprite(std::string_view level, std::string_view name, std::string_view extension)
{
    // The level and extension are tested as single segments while still apart: once joined, a "/"
    // inside either would look like one more folder.
    if (!allNames({level, extension}) || !allPaths({name})) return std::nullopt;
    return optionalOf(join({"levels/", level, "/sprites/", name, ".", extension}, kPathBufferSize));
}

Result<std::string> spriteDat(std::string_view level)
{
    Result<SafePath> checked = SafePath::checkName(level);
    if (!checked) return Error::NotFound;
    return levelFiles::spriteDatPath(*checked);
}

Result<std::string> mp3Name(std::string_view name)
{
    if (!allPaths({name})) return Error::NotFound;
    return join({name, ".mp3"}, kMusicCapacity);
}

Result<std::string> effectFrame(std::string_view sprite, std::string_view frame)
{
    if (!allNames({sprite}) || !allPaths({frame})) return Error::NotFound;
    return join({"effects/", sprite, "/", frame}, kEffectFrameCapacity);
}

} // namespace qm::paths
