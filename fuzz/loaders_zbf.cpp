// The depth-picture reader on arbitrary bytes: the depth values and the grey
// picture decoded straight from the stream agree.
#include "loaders/graphics/depth_picture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const auto picture = qm::zbc1::decode(bytes);
    const auto grey = qm::zbc1::decodeGrey(bytes);
    if (picture.ok() != grey.ok()) std::abort();
    if (!picture) {
        if (picture.error() != grey.error()) std::abort();
        return 0;
    }
    if (picture->depths.size() != uint64_t{picture->width} * picture->height) std::abort();
    const auto converted = qm::zbc1::toGrey(*picture);
    if (!converted || converted->pixels.size() != grey->pixels.size()) std::abort();
    const size_t pixelBytes = grey->pixels.size();
    if (pixelBytes != 0 && std::memcmp(converted->pixels.data(), grey->pixels.data(), pixelBytes) != 0) std::abort();
    return 0;
}
