#include "loaders/media_paths.h"

#include "loaders/path_buffer.h"

namespace qm::paths {
namespace {

std::optional<std::string> fitting(std::string text, size_t capacity)
{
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

} // namespace qm::paths
