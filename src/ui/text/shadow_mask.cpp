/*
 * Builds the shadow by looking, for each transparent pixel, up and left along the diagonal for the
 * nearest opaque one.
 */
#include "ui/text/shadow_mask.h"

#include <cstddef>

namespace qm::ui {

Result<RgbaImage> shadowMask(const RgbaImage& icon)
{
    const uint64_t w = icon.width;
    const uint64_t h = icon.height;
    if (icon.bytes().size() / 4 < w * h) return Error::OutOfMemory;
    QM_TRY_ASSIGN(RgbaImage mask, RgbaImage::blank(icon.width, icon.height));
    const uint8_t* source = icon.bytes().data();
    uint8_t* target = mask.bytes().data();
    const auto opaqueAt = [&](uint64_t column, uint64_t row) { return source[(row * w + column) * 4 + 3] != 0; };
    // Mask row r is drawn over icon row r + 3, hence the offsets. An opaque pixel at (5, 5) can
    // give 128 at mask (6, 3), 96 at (7, 4) and 64 at (8, 5). The last three rows stay blank.
    for (uint64_t row = 0; row + 3 < h; ++row) {
        for (uint64_t column = 1; column < w; ++column) {
            if (opaqueAt(column, row + 3)) continue;
            uint8_t alpha = 0;
            if (opaqueAt(column - 1, row + 2)) alpha = 128;
            else if (column >= 2 && opaqueAt(column - 2, row + 1)) alpha = 96;
            else if (column >= 3 && opaqueAt(column - 3, row)) alpha = 64;
            target[(row * w + column) * 4 + 3] = alpha;
        }
    }
    return mask;
}

} // namespace qm::ui
