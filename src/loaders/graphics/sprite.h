// The classic sprite files ("spr1", extensions spr and spz): a frame table over
// raw or run-coded RGB565 frames. Pure decoding over bytes.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

// One entry of a sprite's frame table, pointing into the file's bytes.
struct SpriteFrame {
    std::span<const uint8_t> data;
    uint16_t width = 0;   // 15 bits from the file
    uint16_t height = 0;
    bool raw = false;     // bit 15 of the file's width word
};

namespace spr1 {

// Validates the head and the frame table; the frames point into `bytes`.
Result<std::vector<SpriteFrame>> parseFrames(std::span<const uint8_t> bytes);

// One frame as a picture. A run-coded frame is walked once without writing,
// so a frame that cannot hold the size it claims is refused (BadFrame,
// Truncated) before its picture is allocated.
Result<RgbaImage> decodeFrame(const SpriteFrame& frame);

// Every frame of a whole file, in file order.
Result<std::vector<RgbaImage>> decodeFrames(std::span<const uint8_t> bytes);

// The frame count from the first bytes of a sprite file: the u32 at offset 8
// held to 2,147,483,647 when exactly 12 bytes are given and they begin with
// "spr1"; 0 otherwise.
uint32_t frameCountFromHead(std::span<const uint8_t> head);

} // namespace spr1
} // namespace qm
