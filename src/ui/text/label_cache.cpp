#include "ui/text/label_cache.h"

#include "loaders/graphics/rgba_image.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

constexpr TextColour kWhite{255, 255, 255};

// The picture as the label is laid out, and the part of it a texture can hold.
struct LabelSize {
    uint64_t width = 0;
    uint64_t height = 0;
};

LabelSize fitted(const platform::Renderer& renderer, LabelSize size)
{
    const uint64_t side = static_cast<uint64_t>(std::max(renderer.maxTextureSide(), 1));
    return {std::min(size.width, side), std::min(size.height, side)};
}

// The slot holding the key, its stamp renewed, or null.
const platform::Texture* lookUp(LabelCache cache, uint64_t key)
{
    const uint64_t stamp = ++cache.uses;
    for (CachedTextureSlot& slot : cache.slots) {
        if (slot.present && slot.key == key && slot.texture.has_value()) {
            slot.tag = stamp;
            return &*slot.texture;
        }
    }
    return nullptr;
}

// The victim: the smallest stamp, an empty slot counting 0, the lower index on a tie.
CachedTextureSlot& victim(LabelCache cache)
{
    CachedTextureSlot* chosen = &cache.slots[0];
    uint64_t smallest = chosen->present ? chosen->tag : 0;
    for (CachedTextureSlot& slot : cache.slots) {
        const uint64_t stamp = slot.present ? slot.tag : 0;
        if (stamp < smallest) {
            smallest = stamp;
            chosen = &slot;
        }
    }
    return *chosen;
}

template <class Draw>
Result<const platform::Texture*> fill(LabelCache cache, platform::Renderer& renderer, uint64_t key, LabelSize size,
                                      Draw&& draw)
{
    const LabelSize kept = fitted(renderer, size);
    QM_TRY_ASSIGN(RgbaImage picture,
                  RgbaImage::blank(static_cast<uint32_t>(kept.width), static_cast<uint32_t>(kept.height)));
    draw(PixelView{picture.bytes(), picture.width, picture.height});
    QM_TRY_ASSIGN(platform::Texture texture, texture::fromRgba(renderer, picture));
    CachedTextureSlot& slot = victim(cache);
    slot.texture.reset();
    slot.texture.emplace(std::move(texture));
    slot.key = key;
    slot.tag = cache.uses;
    slot.present = true;
    return &*slot.texture;
}

Status render(platform::Renderer& renderer, const platform::Texture& texture, float left, float top)
{
    const platform::FRect to{left, top, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
    if (!renderer.copy(texture, nullptr, &to)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    return success();
}

uint64_t labelHeight(const BitmapFont& font) { return uint64_t{font.lineHeight} + 2; }

} // namespace

Status drawCachedText(LabelCache cache, platform::Renderer& renderer, const LabelFont& font,
                      std::string_view text, TextColour colour, CachedTextPlace place)
{
    if (font.font == nullptr) return success();
    return catchOutOfMemory([&]() -> Status {
        const BitmapFont& bitmap = *font.font;
        const uint32_t width = textWidth(bitmap, text);
        const uint64_t key = cachedTextKey(text, colour, font, place.shadowed);
        const platform::Texture* texture = lookUp(cache, key);
        if (texture == nullptr) {
            const LabelSize size{uint64_t{width} + 2, labelHeight(bitmap)};
            QM_TRY_ASSIGN(texture, fill(cache, renderer, key, size, [&](PixelView view) {
                if (place.shadowed) drawShadowed(bitmap, view, 0, 0, text, colour);
                else drawPlain(bitmap, view, 0, 0, text, colour);
            }));
        }
        const float left = std::round(place.centred ? place.x - static_cast<float>(width / 2) : place.x);
        return render(renderer, *texture, left, place.y);
    });
}

Status drawHoverLabel(LabelCache cache, platform::Renderer& renderer, const LabelFont& font, std::string_view name,
                      std::string_view second, TextColour secondColour, float x, float y)
{
    if (font.font == nullptr) return success();
    return catchOutOfMemory([&]() -> Status {
        const BitmapFont& bitmap = *font.font;
        const uint32_t nameWidth = textWidth(bitmap, name);
        const uint32_t secondWidth = textWidth(bitmap, second);
        const float rightmost = 638.0f - static_cast<float>(nameWidth);
        const float left = std::round(std::isnan(x) ? rightmost : std::min(x + 40.0f, rightmost));
        const float top = std::round(std::min(y + 20.0f, 470.0f));
        const uint64_t key = hoverLabelKey(name, second, secondColour, font);
        const platform::Texture* texture = lookUp(cache, key);
        if (texture == nullptr) {
            const LabelSize size{uint64_t{nameWidth} + 2 + secondWidth, labelHeight(bitmap)};
            QM_TRY_ASSIGN(texture, fill(cache, renderer, key, size, [&](PixelView view) {
                drawShadowed(bitmap, view, 0, 0, name, kWhite);
                drawShadowed(bitmap, view, nameWidth, 0, second, secondColour);
            }));
        }
        return render(renderer, *texture, left, top);
    });
}

} // namespace qm::ui
