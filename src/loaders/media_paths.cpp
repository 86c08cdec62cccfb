/*
 * Joins fixed prefixes, names and suffixes into paths, then passes each result through one length
 * check. A path that is too long comes back as an empty optional from some builders and as
 * NoSpaceLeft from the others.
 */
#include "loaders/media_paths.h"

#include "loaders/path_buffer.h"

namespace qm::paths {
namespace {

std::optional<std::string> fitting(std::string text, size_t capacity)
{
    // A text of exactly `capacity` characters passes, as no room is kept for a terminator. With a
    // capacity of 96, "textures/" takes 9 and leaves 87 for the name.
    if (text.size() > capacity) return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> texture(std::string_view name, size_t capacity)
{
    return fitting(std::string("textures/").append(name), capacity);
}

std::optional<std::string> depthSprite(std::string_view level, std::string_view name, std::string_view extension)
{
    std::string path("levels/");
    path.append(level).append("/sprites/").append(name).append(".").append(extension);
    return fitting(std::move(path), kPathBufferSize);
}

Result<std::string> spriteDat(std::string_view level)
{
    auto path = fitting(std::string(level).append("/sprite.dat"), kPathBufferSize);
    if (!path) return Error::NoSpaceLeft;
    return std::move(*path);
}

Result<std::string> mp3Name(std::string_view name)
{
    // The suffix takes 4 of the 112 characters, so a name may have up to 108.
    auto path = fitting(std::string(name).append(".mp3"), 112);
    if (!path) return Error::NoSpaceLeft;
    return std::move(*path);
}

Result<std::string> effectFrame(std::string_view sprite, std::string_view frame)
{
    std::string path("effects/");
    path.append(sprite).append("/").append(frame);
    auto fitted = fitting(std::move(path), 160);
    if (!fitted) return Error::NoSpaceLeft;
    return std::move(*fitted);
}

} // namespace qm::paths
