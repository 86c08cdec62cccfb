/*
 * Decodes a picture or sprite file and collects one texture per frame. The file kind picks the
 * decoder, and each frame goes through addImage to addFrame, which makes the texture and grows the
 * lists side by side. With keepPixels set, the image, aux and shadow lists grow too, so the flag
 * must be set before the first frame for one index to fit every list.
 */
#include "loaders/textures/texture_set.h"

#include "loaders/graphics/file_kind.h"
#include "loaders/graphics/rgba_image_decode.h"
#include "loaders/graphics/sprite.h"
#include "loaders/textures/texture_from_rgba.h"

namespace qm {
namespace {

// May throw std::bad_alloc, which addImage turns into OutOfMemory.
template <class... Lists>
void reserveOneMore(Lists&... lists)
{
    (lists.reserve(lists.size() + 1), ...);
}

// Sprites are decoded frame by frame, so only one frame's pixels live at a time.
Status addSpriteFrames(TextureSet& set, platform::Renderer& renderer, std::span<const uint8_t> bytes)
{
    QM_TRY_ASSIGN(const std::vector<SpriteFrame> frames, spr1::parseFrames(bytes));
    for (const SpriteFrame& frame : frames) {
        QM_TRY_ASSIGN(RgbaImage image, spr1::decodeFrame(frame));
        QM_TRY(set.addImage(renderer, std::move(image)));
    }
    return success();
}

Status addPictures(TextureSet& set, platform::Renderer& renderer, FileKind kind, std::span<const uint8_t> bytes)
{
    if (kind == FileKind::Sprite) return addSpriteFrames(set, renderer, bytes);
    // Unlike sprites, these pictures are all decoded before the first becomes a texture.
    QM_TRY_ASSIGN(std::vector<RgbaImage> pictures, picture::decodeFrames(kind, bytes));
    for (RgbaImage& image : pictures) QM_TRY(set.addImage(renderer, std::move(image)));
    return success();
}

} // namespace

Result<TextureSet> TextureSet::load(platform::Renderer& renderer, std::string_view path,
                                    std::span<const uint8_t> bytes, bool keepPixels)
{
    TextureSet set;
    set.keepPixels = keepPixels;
    // The kind comes from the path, not the bytes. If a later frame fails, the textures already
    // made are dropped, so no partial set is returned.
    if (const Status added = addPictures(set, renderer, assets::fileKind(path), bytes); !added.ok()) {
        set.deinit();
        return added.error();
    }
    return set;
}

Status TextureSet::addImage(platform::Renderer& renderer, const RgbaImage& image)
{
    if (!keepPixels) return addFrame(renderer, image, nullptr);
    // The caller keeps its image, so addFrame gets a copy that it may move from.
    auto copy = image.clone();
    if (!copy) return Error::OutOfMemory;
    return addFrame(renderer, image, &*copy);
}

Status TextureSet::addImage(platform::Renderer& renderer, RgbaImage&& image)
{
    // The same object may go in both as the source and as the pixels to keep, so addFrame has to
    // finish reading it before moving it.
    return addFrame(renderer, image, keepPixels ? &image : nullptr);
}

Status TextureSet::addFrame(platform::Renderer& renderer, const RgbaImage& image, RgbaImage* kept)
{
    QM_TRY_ASSIGN(platform::Texture texture, texture::fromRgba(renderer, image));
    // Every list has its room before the first append, so a failure leaves
    // the lists as they were (the new texture goes with this scope).
    QM_TRY(catchOutOfMemory([&] {
        reserveOneMore(textures, sizes);
        if (kept != nullptr) reserveOneMore(images, auxTextures, auxFlags, shadowTextures);
        return success();
    }));
    // With the room reserved, these appends need no allocation, so the lists cannot end up with
    // different lengths.
    textures.push_back(std::move(texture));
    // The size is read before the image is moved below, as kept may point to that very image.
    sizes.push_back({image.width, image.height});
    if (kept != nullptr) {
        images.push_back(std::move(*kept));
        // Empty placeholders keep these lists as long as the image list.
        auxTextures.emplace_back();
        auxFlags.push_back(0);
        shadowTextures.emplace_back();
    }
    return success();
}

// Assigning an empty set releases the textures and also puts keepPixels back to its default.
void TextureSet::deinit()
{
    *this = TextureSet{};
}

} // namespace qm
