/*
 * Reads 3df files from the context's store and decodes them to RGBA images. A path that cannot be
 * built, an unreadable file and a failed decode all come back as an empty optional. The table
 * built at the end lets a cache call both loaders through plain function pointers.
 */
#include "loaders/textures/texture_source.h"

#include "loaders/store/media_paths.h"
#include "loaders/graphics/tex3df.h"

namespace qm {
namespace {

constexpr size_t kPathCapacity = 256;

} // namespace

std::optional<RgbaImage> TextureSource::load(ModelSourceContext& context, std::string_view enginePath)
{
    auto bytes = context.store.readFile(enginePath);
    if (!bytes) return std::nullopt;
    auto image = tex3df::decodeLargest(*bytes);
    if (!image) return std::nullopt;
    return std::move(image).value();
}

std::optional<std::vector<RgbaImage>> TextureSource::loadMips(ModelSourceContext& context, std::string_view name)
{
    const std::optional<std::string> path = paths::texture(name, kPathCapacity);
    if (!path) return std::nullopt;
    auto bytes = context.store.readFile(*path);
    if (!bytes) return std::nullopt;
    auto levels = tex3df::decodeMips(*bytes);
    // An empty list becomes none too, so a caller that gets a list can use its first level
    // unchecked.
    if (!levels || levels->empty()) return std::nullopt;
    return std::move(levels).value();
}

TextureAssetSource makeTextureAssetSource(ModelSourceContext& context)
{
    TextureAssetSource source;
    // The address is stored, not a copy: the context must outlive the table, and callers pass this
    // same pointer back as owner.
    source.context = &context;
    source.loadMips = [](void* owner, std::string_view name) {
        return TextureSource::loadMips(*static_cast<ModelSourceContext*>(owner), name);
    };
    source.load = [](void* owner, std::string_view enginePath) {
        return TextureSource::load(*static_cast<ModelSourceContext*>(owner), enginePath);
    };
    return source;
}

} // namespace qm
