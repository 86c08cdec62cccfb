// The sprite reader on arbitrary bytes: the frame table, every frame decoded,
// and the frame count from the head.
#include "loaders/graphics/sprite.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const uint32_t headCount = qm::spr1::frameCountFromHead(bytes.first(size < 12 ? size : 12));
    const auto frames = qm::spr1::parseFrames(bytes);
    if (!frames) return 0;
    if (headCount != frames->size() && frames->size() <= 2147483647u) std::abort();
    for (const qm::SpriteFrame& frame : *frames) {
        if (frame.data.data() < data || frame.data.data() + frame.data.size() > data + size) std::abort();
        const auto image = qm::spr1::decodeFrame(frame);
        if (!image) continue;
        if (image->width != frame.width || image->height != frame.height) std::abort();
        if (image->pixels.size() != size_t{frame.width} * frame.height * 4) std::abort();
    }
    return 0;
}
