// An in-memory texture source for the caches: pictures by path or name, and
// the names asked for, in order (the model side is model_fakes.h).
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "loaders/textures/texture_source.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// A picture of the given size, every pixel the colour (R in the lowest byte).
inline RgbaImage solidPicture(uint32_t width, uint32_t height, uint32_t colour)
{
    auto image = RgbaImage::blank(width, height);
    if (!image) return {};
    rgba::fill(image->pixels.data(), colour, size_t{width} * height);
    return std::move(image).value();
}

struct FakeTextures {
    std::map<std::string, RgbaImage, std::less<>> pictures;  // by engine path or texture name
    std::vector<std::string> asked;                          // every name or path, as spelled

    TextureAssetSource source(bool withMips = true, bool withSingle = true)
    {
        TextureAssetSource made;
        made.context = this;
        if (withMips) made.loadMips = &loadMips;
        if (withSingle) made.load = &load;
        return made;
    }

private:
    static std::optional<RgbaImage> copyOf(void* context, std::string_view name)
    {
        auto& self = *static_cast<FakeTextures*>(context);
        self.asked.emplace_back(name);
        const auto found = self.pictures.find(name);
        if (found == self.pictures.end()) return std::nullopt;
        auto copy = found->second.clone();
        if (!copy) return std::nullopt;
        return std::move(copy).value();
    }
    static std::optional<std::vector<RgbaImage>> loadMips(void* context, std::string_view name)
    {
        auto level = copyOf(context, name);
        if (!level) return std::nullopt;
        std::vector<RgbaImage> levels;
        levels.push_back(std::move(*level));
        return levels;
    }
    static std::optional<RgbaImage> load(void* context, std::string_view path) { return copyOf(context, path); }
};

} // namespace qm::testing
