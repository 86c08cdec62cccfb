// In-memory model and texture sources for the caches: pictures by path or
// name, effect descriptions by sprite name, and the names asked for, in order.
#pragma once

#include "loaders/model.h"
#include "loaders/rgba_image.h"
#include "loaders/textures/model_source.h"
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

// Effect descriptions by sprite name (the text of a .dsc file).
struct FakeSprites {
    std::map<std::string, std::string, std::less<>> descriptions;
    std::vector<std::string> asked;

    ModelAssetSource source()
    {
        ModelAssetSource made;
        made.context = this;
        made.load = [](void*, std::string_view) -> Result<Model> { return Error::NotFound; };
        made.readDsc = [](void* context, std::string_view name) -> Result<DscFile> {
            auto& self = *static_cast<FakeSprites*>(context);
            self.asked.emplace_back(name);
            const auto found = self.descriptions.find(name);
            if (found == self.descriptions.end()) return Error::NotFound;
            DscFile file;
            file.bytes.assign(found->second.begin(), found->second.end());
            file.list = model::parseDsc(
                std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
            return file;
        };
        return made;
    }
};

} // namespace qm::testing
