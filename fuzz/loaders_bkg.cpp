// The background reader on arbitrary bytes.
#include "loaders/graphics/bkg_picture.h"

#include <cstdint>
#include <cstdlib>
#include <span>

// Decodes the raw input and, when a picture comes back, checks that neither side exceeds kMaxSide
// and that it holds exactly four bytes per pixel.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto image = qm::bkg1::decode(std::span<const uint8_t>(data, size));
    if (!image) return 0;
    if (image->width > qm::bkg1::kMaxSide || image->height > qm::bkg1::kMaxSide) std::abort();
    if (image->pixels.size() != size_t{image->width} * image->height * 4) std::abort();
    return 0;
}
