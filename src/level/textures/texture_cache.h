// The mip chains of the models' textures by name, loaded once through the
// texture source and kept for the session; the source's single-level loader
// serves the callers that keep their own pictures.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "loaders/textures/texture_source.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class TextureCache {
public:
    explicit TextureCache(TextureAssetSource source = {});

    // The mip chain of the name (ASCII case-insensitive), largest first;
    // empty for a name of 0 or over 112 bytes, without a mip loader, or
    // after a failed load (kept).
    std::span<const RgbaImage> get(std::string_view name);

    // The single-level loader, uncached; none without one.
    std::optional<RgbaImage> loadSingle(std::string_view enginePath) const;
    bool hasSingleLoader() const { return source_.load != nullptr; }

private:
    TextureAssetSource source_;
    std::unordered_map<std::string, std::unique_ptr<std::vector<RgbaImage>>> map_;
};

} // namespace qm
