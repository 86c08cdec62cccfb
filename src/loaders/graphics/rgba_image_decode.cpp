/*
 * Picks the decoder for a file's kind and returns its result as a list of pictures. Sprites
 * already decode to a list, while the other picture kinds yield one picture that single wraps.
 * Errors from the decoders pass through unchanged.
 */
#include "loaders/graphics/rgba_image_decode.h"

#include "loaders/graphics/bkg_picture.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/graphics/jpeg_picture.h"
#include "loaders/graphics/sprite.h"
#include "loaders/graphics/tex3df.h"

namespace qm::picture {
namespace {

Result<std::vector<RgbaImage>> single(Result<RgbaImage> image)
{
    if (!image) return image.error();
    // RgbaImage owns its pixels and can only be moved, so the picture is pushed in rather than
    // listed in a braced initialiser, which would copy.
    std::vector<RgbaImage> frames;
    frames.push_back(std::move(image).value());
    return frames;
}

} // namespace

Result<std::vector<RgbaImage>> decodeFrames(FileKind kind, std::span<const uint8_t> bytes)
{
    switch (kind) {
    case FileKind::Sprite: return spr1::decodeFrames(bytes);
    case FileKind::Background: return single(bkg1::decode(bytes));
    case FileKind::Jpeg: return single(jpeg::decode(bytes));
    case FileKind::Depth: return single(zbc1::decodeGrey(bytes));
    case FileKind::Texture: return single(tex3df::decodeLargest(bytes));
    case FileKind::Sound:
    case FileKind::Other: break;
    }
    return Error::UnsupportedResource;
}

Result<std::vector<RgbaImage>> decodeFrames(std::string_view path, std::span<const uint8_t> bytes)
{
    return decodeFrames(assets::fileKind(path), bytes);
}

} // namespace qm::picture
