// The textures made from one picture file: one per sprite frame, one for any
// other picture; optionally with each frame's pixels kept and slots that the
// drawing code fills later (aux and shadow textures), all owned by the set.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

struct TextureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const TextureSize&, const TextureSize&) = default;
};

// Textures must go before their renderer: deinit (or destroy) the set first.
struct TextureSet {
    std::vector<platform::Texture> textures;  // one per frame, in frame order
    std::vector<TextureSize> sizes;
    // The lists below grow only with keepPixels, one entry per frame.
    std::vector<RgbaImage> images;  // copies owning their pixels
    std::vector<std::optional<platform::Texture>> auxTextures;
    std::vector<uint8_t> auxFlags;
    std::vector<std::optional<platform::Texture>> shadowTextures;
    bool keepPixels = false;

    // A whole picture file held in memory, its format told by the path's
    // extension. The decoders' errors, Sdl, OutOfMemory, and
    // UnsupportedResource for sounds and unknown extensions (".png" too).
    static Result<TextureSet> load(platform::Renderer& renderer, std::string_view path,
                                   std::span<const uint8_t> bytes, bool keepPixels);

    // One more frame made from the image, which stays the caller's. A failure
    // appends nothing.
    Status addImage(platform::Renderer& renderer, const RgbaImage& image);
    // The same, the set taking the image's pixels instead of a copy when it keeps them.
    Status addImage(platform::Renderer& renderer, RgbaImage&& image);

    size_t frameCount() const { return textures.size(); }

    // Destroys every texture and buffer and leaves the empty set.
    void deinit();

private:
    // The frame's texture from `image`; with keepPixels the set keeps `kept`
    // (the image itself or a copy of it).
    Status addFrame(platform::Renderer& renderer, const RgbaImage& image, RgbaImage* kept);
};

} // namespace qm
