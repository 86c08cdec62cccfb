// The texture source of the model renderer's texture cache: a 3df texture's
// largest level by engine path, or its whole mip chain by texture name. Every
// failure answers none; the cache draws without the texture.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "loaders/textures/model_source_context.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qm {

struct TextureSource {
    // The largest level of the 3df file at the path.
    static std::optional<RgbaImage> load(ModelSourceContext& context, std::string_view enginePath);
    // "textures/" + name, largest level first; a file cut short keeps the levels that fit.
    static std::optional<std::vector<RgbaImage>> loadMips(ModelSourceContext& context, std::string_view name);
};

// The texture kind of asset source that the start-up hands to the texture
// cache. It borrows its context from the model source, which destroys it.
struct TextureAssetSource {
    void* context = nullptr;
    std::optional<std::vector<RgbaImage>> (*loadMips)(void* context, std::string_view name) = nullptr;
    std::optional<RgbaImage> (*load)(void* context, std::string_view enginePath) = nullptr;
};

TextureAssetSource makeTextureAssetSource(ModelSourceContext& context);

} // namespace qm
