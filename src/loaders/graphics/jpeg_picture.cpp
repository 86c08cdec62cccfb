/*
 * Decodes a JPEG held in memory in two passes over the same bytes: the head gives the size to
 * check, then the full decode gives pixels, which are copied into an RgbaImage.
 */
#include "loaders/graphics/jpeg_picture.h"

#include <stb_image.h>

#include <cstring>
#include <memory>

namespace qm::jpeg {
namespace {

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

} // namespace

Result<RgbaImage> decode(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= (uint64_t{1} << 31)) return Error::BadJpeg;
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) return Error::BadJpeg;
    if (width <= 0 || height <= 0) return Error::BadJpeg;
    if (uint64_t(width) * uint64_t(height) > kMaxImagePixels) return Error::OutOfMemory;

    // The 4 asks for four channels whatever the file holds, matching the byte count of the copy
    // below; StbFree also releases the buffer on the early returns.
    std::unique_ptr<stbi_uc, StbFree> decoded(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
    if (!decoded || width <= 0 || height <= 0) return Error::BadJpeg;
    QM_TRY_ASSIGN(RgbaImage image,
                  RgbaImage::forOverwrite(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
    std::memcpy(image.pixels.data(), decoded.get(), image.pixels.size());
    return image;
}

} // namespace qm::jpeg
