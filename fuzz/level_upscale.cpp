// The xBR enlargement on arbitrary pictures: byte 0 picks the factor (1 to
// 4), bytes 1 and 2 the width and height (1 to 32), the rest are the pixels,
// repeated to cover the picture. The output covers N·w × N·h, a transparent
// output pixel is all zero, and a picture of one colour enlarges to it alone.
#include "level/view/upscale.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const uint32_t factor = 1 + data[0] % 4;
    const uint32_t width = 1 + data[1] % 32;
    const uint32_t height = 1 + data[2] % 32;
    const uint8_t* pixels = data + 3;
    const size_t count = size - 3;
    auto image = qm::RgbaImage::forOverwrite(width, height);
    if (!image) std::abort();
    uint8_t* out = image->pixels.data();
    for (size_t k = 0; k < image->pixels.size(); ++k) out[k] = pixels[k % count];
    bool oneColour = true;
    const auto colourOf = [](const uint8_t* p) {
        uint32_t c;
        std::memcpy(&c, p, 4);
        return (c >> 24) == 0 ? 0u : c;
    };
    for (size_t k = 4; k < image->pixels.size(); k += 4) oneColour = oneColour && colourOf(out + k) == colourOf(out);

    const auto scaled = qm::upscale::xbr(*image, factor);
    if (!scaled) std::abort();
    if (scaled->width != width * factor || scaled->height != height * factor) std::abort();
    if (scaled->pixels.size() != uint64_t{scaled->width} * scaled->height * 4) std::abort();
    for (size_t k = 0; k < scaled->pixels.size(); k += 4) {
        const uint32_t c = colourOf(scaled->pixels.data() + k);
        uint32_t raw;
        std::memcpy(&raw, scaled->pixels.data() + k, 4);
        if (raw != c) std::abort();
        if (oneColour && c != colourOf(out)) std::abort();
    }
    return 0;
}
