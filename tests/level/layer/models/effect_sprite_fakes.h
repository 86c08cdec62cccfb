// Effect sprites made in memory for the layer's effect tests: descriptions
// by sprite name (the blend tag sets the blend index) and one-colour 4 × 4
// frame pictures by frame file name, served through a model cache and a
// texture cache; and the world point the fixed view shows at a target pixel.
#pragma once

#include "level/model_fakes.h"
#include "level/textures/texture_cache.h"

#include <array>
#include <map>
#include <string>

namespace qm::layer::fakes {

struct EffectPictures {
    std::map<std::string, std::array<uint8_t, 4>> colours;  // by frame file name

    TextureAssetSource source()
    {
        TextureAssetSource out;
        out.context = this;
        out.load = [](void* context, std::string_view path) -> std::optional<RgbaImage> {
            auto& self = *static_cast<EffectPictures*>(context);
            const size_t slash = path.rfind('/');
            const auto found = self.colours.find(std::string(path.substr(slash + 1)));
            if (found == self.colours.end()) return std::nullopt;
            RgbaImage image = RgbaImage::blank(4, 4).value();
            for (uint32_t i = 0; i < 16; ++i)
                for (int c = 0; c < 4; ++c) image.pixels.data()[i * 4 + c] = found->second[c];
            return image;
        };
        return out;
    }
};

// The world point on the floor (height z) that the fixed view shows at
// logical pixel (px, py) without scroll.
inline std::array<float, 3> floorPointAt(float px, float py, float z = 0.0f)
{
    const float q = py * 1.4121f + z;
    return {px * 0.8660254f + q * 0.5f, q * 0.8660254f - px * 0.5f, z};
}

} // namespace qm::layer::fakes
