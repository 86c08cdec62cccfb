/*
 * Turns a texture name into a renderer texture by building the path, reading the file, decoding
 * its largest level and uploading it, and gives none at the first step that fails.
 */
#include "loaders/textures/textures_load.h"

#include "loaders/store/media_paths.h"
#include "loaders/graphics/tex3df.h"
#include "loaders/textures/texture_from_rgba.h"

namespace qm::textures {
namespace {

constexpr size_t kPathCapacity = 96;

} // namespace

std::optional<platform::Texture> load(platform::Renderer& renderer, AssetStore& store, std::string_view name)
{
    const std::optional<std::string> path = paths::texture(name, kPathCapacity);
    if (!path) return std::nullopt;
    auto bytes = store.readFile(*path);
    if (!bytes) return std::nullopt;
    // The decoded image is a local that ends with this call.
    auto image = tex3df::decodeLargest(*bytes);
    if (!image) return std::nullopt;
    auto texture = texture::fromRgbaLinear(renderer, *image);
    if (!texture) return std::nullopt;
    return std::move(texture).value();
}

} // namespace qm::textures
