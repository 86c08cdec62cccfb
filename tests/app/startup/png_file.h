// A written PNG read back as RGBA pixels, for the tests that check captures.
#pragma once

#include <stb_image.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qm::testing {

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// An empty picture when the file is missing or no PNG.
inline Png readPng(const std::string& path)
{
    const std::vector<uint8_t> file = readBytes(path);
    Png png;
    int channels = 0;
    uint8_t* decoded = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &png.width, &png.height,
                                             &channels, 4);
    if (decoded == nullptr) return png;
    png.rgba.assign(decoded, decoded + static_cast<size_t>(png.width) * png.height * 4);
    stbi_image_free(decoded);
    return png;
}

} // namespace qm::testing
