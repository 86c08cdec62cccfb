#include "ui/text/label_cache.h"

#include "loaders/graphics/rgba_image.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace qm::ui {
namespace {

constexpr TextColour kLabelNameColour{255, 255, 255};

// The picture as the label is laid out, and the part of it a texture can hold.
struct LabelPictureSize {
    uint64_t width = 0;
    uint64_t height = 0;
};

LabelPictureSize fittedToTextures(const platform::Renderer& renderer, LabelPictureSize size)
{
    const uint64_t side = static_cast<uint64_t>(std::max(renderer.maxTextureSide(), 1));
    return {std::min(size.width, side), std::min(size.height, side)};
}

constexpr size_t kLabelIndexSize = 256;
// Past this many entries not empty the index is laid anew from the slots.
constexpr uint16_t kLabelIndexRebuild = 192;

size_t labelHomeOf(uint64_t key) { return static_cast<size_t>(key ^ (key >> 32)) & (kLabelIndexSize - 1); }

bool labelSlotHolds(const CachedTextureSlot& slot, uint64_t key)
{
    return slot.present && slot.key == key && slot.texture.has_value();
}

// The position in the index of the entry for `key` that names a slot holding
// it (any such entry when `slot` is none, else the one naming `slot`).
std::optional<size_t> labelEntryOf(LabelCache cache, uint64_t key, std::optional<size_t> slot)
{
    size_t at = labelHomeOf(key);
    for (size_t probe = 0; probe < kLabelIndexSize; ++probe, at = (at + 1) & (kLabelIndexSize - 1)) {
        const uint8_t entry = cache.labels.index.entries[at];
        if (entry == 0) return std::nullopt;
        if (entry == LabelIndex::kGone || entry > cache.labels.slots.size()) continue;
        const size_t named = entry - 1u;
        if (labelSlotHolds(cache.labels.slots[named], key) && (!slot || *slot == named)) return at;
    }
    return std::nullopt;
}

void addLabelEntry(LabelIndex& index, uint64_t key, size_t slot)
{
    size_t at = labelHomeOf(key);
    while (index.entries[at] != 0 && index.entries[at] != LabelIndex::kGone) at = (at + 1) & (kLabelIndexSize - 1);
    if (index.entries[at] == 0) ++index.used;
    index.entries[at] = static_cast<uint8_t>(slot + 1);
}

void rebuildLabelIndex(LabelCache cache)
{
    cache.labels.index.entries = {};
    cache.labels.index.used = 0;
    for (size_t slot = 0; slot < cache.labels.slots.size(); ++slot) {
        const CachedTextureSlot& held = cache.labels.slots[slot];
        if (labelSlotHolds(held, held.key)) addLabelEntry(cache.labels.index, held.key, slot);
    }
}

// The slot holding the key, its stamp renewed, or null.
CachedTextureSlot* lookUpLabel(LabelCache cache, uint64_t key)
{
    const uint64_t stamp = ++cache.labels.index.uses;
    const std::optional<size_t> at = labelEntryOf(cache, key, std::nullopt);
    if (!at) return nullptr;
    CachedTextureSlot& slot = cache.labels.slots[cache.labels.index.entries[*at] - 1u];
    slot.tag = stamp;
    return &slot;
}

// A short text's identity for the recent labels: its bytes in two words
// that cover them all (overlapping reads, so that equal lengths and words
// mean equal bytes) and its length, colour, shadow, font role and line
// height packed in a third. None for a text longer than 16 bytes or a font
// role past the two bits it is given.
struct RecentText {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint64_t look = 0;
    size_t place = 0;
};

constexpr size_t kMostRecentTextBytes = 16;
constexpr uint64_t kRecentRoles = 4;

uint64_t readBytes(const char* p, size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, p, count);
    return word;
}

[[gnu::always_inline]] inline std::optional<RecentText> recentTextOf(std::string_view text, const TextColour& colour,
                                                                    const LabelFont& font, bool shadowed)
{
    const size_t size = text.size();
    const auto role = static_cast<uint64_t>(font.role);
    if (size > kMostRecentTextBytes || role >= kRecentRoles) return std::nullopt;
    RecentText recent;
    const char* p = text.data();
    if (size >= 8) {
        recent.head = readBytes(p, 8);
        recent.tail = readBytes(p + size - 8, 8);
    } else if (size >= 4) {
        recent.head = readBytes(p, 4);
        recent.tail = readBytes(p + size - 4, 4);
    } else if (size > 0) {
        recent.head = uint64_t{static_cast<uint8_t>(p[0])} | uint64_t{static_cast<uint8_t>(p[size / 2])} << 8 |
                      uint64_t{static_cast<uint8_t>(p[size - 1])} << 16;
    }
    // Bits 0-4 the length (at most 16), 5-28 the colour, 29 the shadow,
    // 30-31 the role: the place is mixed from these and the bytes alone, so
    // that it does not wait for the font's line height (bits 32-63).
    uint16_t redGreen = 0;  // the colour's first two bytes in one read
    std::memcpy(&redGreen, colour.data(), 2);
    const uint64_t own = size | uint64_t{redGreen} << 5 | uint64_t{colour[2]} << 21 | uint64_t{shadowed} << 29 |
                         role << 30;
    const uint64_t mixed = (recent.head ^ std::rotl(recent.tail, 29) ^ own) * 0xD6E8FEB86659FD93ull;
    recent.place = static_cast<size_t>(mixed >> 58);
    const uint64_t lineHeight = font.font != nullptr ? font.font->lineHeight : 0;
    recent.look = own | lineHeight << 32;
    return recent;
}

// The recent label of the text while its slot still holds it, its stamp
// renewed (the use counter raised), or null (the counter as it was).
[[gnu::always_inline]] inline const platform::Texture* recentLabel(LabelCache cache, const RecentText& text)
{
    const RecentLabel& entry = cache.labels.index.recent[text.place];
    if (entry.slot == 0 || entry.head != text.head || entry.tail != text.tail || entry.look != text.look)
        return nullptr;
    CachedTextureSlot& slot = cache.labels.slots[entry.slot - 1u];
    // Only keys other than 0 are remembered, and a slot holds a texture while
    // it holds a key other than 0: slots cleared elsewhere hold 0.
    if (slot.key != entry.key) return nullptr;
    slot.tag = ++cache.labels.index.uses;
    return &*slot.texture;
}

void rememberLabel(LabelCache cache, const RecentText& text, uint64_t key, const CachedTextureSlot& slot)
{
    if (key == 0) return;
    cache.labels.index.recent[text.place] = {text.head, text.tail, text.look, key,
                                      static_cast<uint8_t>(&slot - cache.labels.slots.data() + 1)};
}

// The text's label found by its key, and remembered among the recent
// labels when it has a place there; null when it is not cached. Kept out of
// line, so that the recent labels' path needs no registers saved.
[[gnu::noinline]] const platform::Texture* findHashedText(LabelCache cache, const LabelFont& font,
                                                          std::string_view text, const TextColour& colour,
                                                          bool shadowed, uint64_t& key)
{
    key = cachedTextKey(text, colour, font, shadowed);
    CachedTextureSlot* slot = lookUpLabel(cache, key);
    if (slot == nullptr) return nullptr;
    if (const std::optional<RecentText> recent = recentTextOf(text, colour, font, shadowed))
        rememberLabel(cache, *recent, key, *slot);
    return &*slot->texture;
}

// The text's label found in the cache, through the recent labels first;
// null when it is not cached. The key is given back when it was worked out.
// The recent labels' path is inlined whole: it is taken for every label of
// every frame.
[[gnu::always_inline]] inline const platform::Texture* findText(LabelCache cache, const LabelFont& font,
                                                                std::string_view text, const TextColour& colour,
                                                                bool shadowed, uint64_t& key)
{
    if (const std::optional<RecentText> recent = recentTextOf(text, colour, font, shadowed))
        if (const platform::Texture* found = recentLabel(cache, *recent)) return found;
    return findHashedText(cache, font, text, colour, shadowed, key);
}

// The victim: the smallest stamp (an empty slot's is 0: slots are emptied
// whole), the lower index on a tie. Kept free of branches: which slot wins
// is a coin toss to a predictor.
CachedTextureSlot& oldestLabelSlot(LabelCache cache)
{
    size_t chosen = 0;
    uint64_t smallest = cache.labels.slots[0].tag;
    for (size_t index = 1; index < cache.labels.slots.size(); ++index) {
        const uint64_t stamp = cache.labels.slots[index].tag;
        const bool older = stamp < smallest;
        smallest = older ? stamp : smallest;
        chosen = older ? index : chosen;
    }
    return cache.labels.slots[chosen];
}

// A label's picture sits at the top left of its texture with a transparent
// column right of it and a row below it where the texture has room: no
// sample at the picture's edge reaches what another label left beyond it.
LabelPictureSize withGuard(const platform::Renderer& renderer, LabelPictureSize kept)
{
    return fittedToTextures(renderer, {kept.width + 1, kept.height + 1});
}

// Textures are made in sizes of whole steps, so that a new label can take
// over the texture of the one it replaces.
constexpr uint64_t kLabelWidthStep = 32;
constexpr uint64_t kLabelHeightStep = 8;

uint64_t roundedUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

LabelPictureSize textureSizeFor(const platform::Renderer& renderer, LabelPictureSize held)
{
    return fittedToTextures(renderer,
                            {roundedUp(held.width, kLabelWidthStep), roundedUp(held.height, kLabelHeightStep)});
}

// Whether the victim's texture holds the new picture and is no more than
// twice the size the picture would be given: a large texture is not kept
// for small labels.
bool takesOver(const platform::Texture& texture, LabelPictureSize held, LabelPictureSize made)
{
    const auto width = static_cast<uint64_t>(texture.width());
    const auto height = static_cast<uint64_t>(texture.height());
    return width >= held.width && height >= held.height && width <= 2 * made.width && height <= 2 * made.height;
}

Result<platform::Texture> makeLabelTexture(platform::Renderer& renderer, LabelPictureSize size)
{
    Result<platform::Texture> made = platform::Texture::create(
        renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Static, static_cast<int>(size.width),
        static_cast<int>(size.height));
    if (!made || !made->setBlendMode(platform::BlendMode::Blend).ok() ||
        !made->setScaleMode(platform::ScaleMode::Nearest).ok())
        return Error::Sdl;
    return made;
}

Status uploadLabel(platform::Texture& texture, PixelView picture)
{
    const platform::Rect area{0, 0, static_cast<int>(picture.width), static_cast<int>(picture.height)};
    return texture.update(&area, picture.pixels.data(), static_cast<int>(picture.width * 4));
}

// The cache's picture buffer as a cleared view of the size. OutOfMemory
// past the largest picture; throws std::bad_alloc.
Result<PixelView> clearedPicture(LabelCache cache, LabelPictureSize size)
{
    if (size.width * size.height > kMaxImagePixels) return Error::OutOfMemory;
    const size_t bytes = static_cast<size_t>(size.width * size.height * 4);
    std::vector<uint8_t>& buffer = cache.labels.picture;
    if (buffer.size() < bytes) buffer.resize(bytes);
    std::memset(buffer.data(), 0, bytes);
    return PixelView{std::span<uint8_t>(buffer.data(), bytes), static_cast<uint32_t>(size.width),
                     static_cast<uint32_t>(size.height)};
}

// A buffer grown past this for a long label is let go once it is uploaded.
constexpr size_t kKeptPictureBytes = size_t{64} << 10;

void releaseLargePicture(LabelCache cache)
{
    if (cache.labels.picture.size() > kKeptPictureBytes) std::vector<uint8_t>().swap(cache.labels.picture);
}

void forgetSlot(LabelCache cache, CachedTextureSlot& slot)
{
    const size_t index = static_cast<size_t>(&slot - cache.labels.slots.data());
    if (labelSlotHolds(slot, slot.key))
        if (const std::optional<size_t> at = labelEntryOf(cache, slot.key, index))
            cache.labels.index.entries[*at] = LabelIndex::kGone;
}

Error labelTextureFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// The picture into the victim's texture when that can take it over, else
// into a new texture that replaces the victim's. Errors: Sdl (logged); the
// victim then keeps its label, or, when its own texture failed, is emptied.
Status uploadIntoSlot(LabelCache cache, platform::Renderer& renderer, CachedTextureSlot& slot, PixelView picture)
{
    const LabelPictureSize held{picture.width, picture.height};
    const LabelPictureSize made = textureSizeFor(renderer, held);
    if (slot.texture && takesOver(*slot.texture, held, made)) {
        // The label given up is no longer drawn: its texture takes the new
        // picture, a texture neither made nor destroyed. Being the least
        // recently drawn, it is seldom still read by drawing in flight, for
        // which the upload would wait.
        forgetSlot(cache, slot);
        if (!uploadLabel(*slot.texture, picture).ok()) {
            slot = CachedTextureSlot{};
            return labelTextureFailed();
        }
        return success();
    }
    Result<platform::Texture> texture = makeLabelTexture(renderer, made);
    if (!texture || !uploadLabel(*texture, picture).ok()) return labelTextureFailed();
    forgetSlot(cache, slot);
    slot.texture.reset();
    slot.texture.emplace(std::move(texture).value());
    return success();
}

template <class Draw>
Result<CachedTextureSlot*> fillLabel(LabelCache cache, platform::Renderer& renderer, uint64_t key,
                                     LabelPictureSize size, Draw&& draw)
{
    const LabelPictureSize kept = fittedToTextures(renderer, size);
    const LabelPictureSize held = withGuard(renderer, kept);
    QM_TRY_ASSIGN(const PixelView picture, clearedPicture(cache, held));
    // Drawn with its guard, which is then cleared: what would have been cut
    // off at the picture's edge is.
    draw(picture);
    if (held.height > kept.height)
        std::memset(picture.pixels.data() + kept.height * held.width * 4, 0, held.width * 4);
    if (held.width > kept.width)
        for (uint64_t row = 0; row < kept.height; ++row)
            std::memset(picture.pixels.data() + (row * held.width + kept.width) * 4, 0, 4);
    CachedTextureSlot& slot = oldestLabelSlot(cache);
    const Status uploaded = uploadIntoSlot(cache, renderer, slot, picture);
    releaseLargePicture(cache);
    QM_TRY(uploaded);
    slot.key = key;
    slot.tag = cache.labels.index.uses;
    slot.present = true;
    const size_t index = static_cast<size_t>(&slot - cache.labels.slots.data());
    if (cache.labels.index.used >= kLabelIndexRebuild) rebuildLabelIndex(cache);
    else addLabelEntry(cache.labels.index, key, index);
    return &slot;
}

// The picture of the size from the top left of its texture.
Status renderLabel(platform::Renderer& renderer, const platform::Texture& texture, LabelPictureSize size,
                   float left, float top)
{
    const auto width = static_cast<float>(size.width);
    const auto height = static_cast<float>(size.height);
    const platform::FRect from{0.0f, 0.0f, width, height};
    const platform::FRect to{left, top, width, height};
    if (!renderer.copy(texture, &from, &to)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    return success();
}

uint64_t labelPictureHeight(const BitmapFont& font) { return uint64_t{font.lineHeight} + 2; }

} // namespace

namespace {

// findCachedText past the recent labels, with the same arguments, so that it
// ends in a jump.
[[gnu::noinline]] const platform::Texture* findCachedTextByKey(LabelCache cache, const LabelFont& font,
                                                               std::string_view text, const TextColour& colour,
                                                               bool shadowed)
{
    uint64_t key = 0;
    return findHashedText(cache, font, text, colour, shadowed, key);
}

// The same for a text the recent labels missed, its colour and shadow taken
// back out of its look: the recent labels' path then holds no more than the
// registers a call may clobber.
[[gnu::noinline]] const platform::Texture* findMissedText(LabelCache cache, const LabelFont& font,
                                                          std::string_view text, uint64_t look)
{
    const TextColour colour{static_cast<uint8_t>(look >> 5), static_cast<uint8_t>(look >> 13),
                            static_cast<uint8_t>(look >> 21)};
    uint64_t key = 0;
    return findHashedText(cache, font, text, colour, ((look >> 29) & 1) != 0, key);
}

} // namespace

const platform::Texture* findCachedText(LabelCache cache, const LabelFont& font, std::string_view text,
                                        const TextColour& colour, bool shadowed)
{
    const std::optional<RecentText> recent = recentTextOf(text, colour, font, shadowed);
    if (!recent) return findCachedTextByKey(cache, font, text, colour, shadowed);
    if (const platform::Texture* found = recentLabel(cache, *recent)) return found;
    return findMissedText(cache, font, text, recent->look);
}

Result<const platform::Texture*> cachedTextPicture(LabelCache cache, platform::Renderer& renderer,
                                                   const LabelFont& font, std::string_view text,
                                                   const TextColour& colour, bool shadowed)
{
    if (font.font == nullptr) return static_cast<const platform::Texture*>(nullptr);
    return catchOutOfMemory([&]() -> Result<const platform::Texture*> {
        uint64_t key = 0;
        if (const platform::Texture* found = findText(cache, font, text, colour, shadowed, key)) return found;
        const BitmapFont& bitmap = *font.font;
        const LabelPictureSize size{uint64_t{textWidth(bitmap, text)} + 2, labelPictureHeight(bitmap)};
        QM_TRY_ASSIGN(CachedTextureSlot* const slot, fillLabel(cache, renderer, key, size, [&](PixelView view) {
            if (shadowed) drawShadowed(bitmap, view, 0, 0, text, colour);
            else drawPlain(bitmap, view, 0, 0, text, colour);
        }));
        if (const std::optional<RecentText> recent = recentTextOf(text, colour, font, shadowed))
            rememberLabel(cache, *recent, key, *slot);
        return static_cast<const platform::Texture*>(&*slot->texture);
    });
}

Status drawCachedText(LabelCache cache, platform::Renderer& renderer, const LabelFont& font,
                      std::string_view text, const TextColour& colour, CachedTextPlace place)
{
    if (font.font == nullptr) return success();
    QM_TRY_ASSIGN(const platform::Texture* texture,
                  cachedTextPicture(cache, renderer, font, text, colour, place.shadowed));
    return catchOutOfMemory([&]() -> Status {
        const uint32_t width = textWidth(*font.font, text);
        const float left = std::round(place.centred ? place.x - static_cast<float>(width / 2) : place.x);
        const LabelPictureSize size{uint64_t{width} + 2, labelPictureHeight(*font.font)};
        return renderLabel(renderer, *texture, fittedToTextures(renderer, size), left, place.y);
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
        const LabelPictureSize size{uint64_t{nameWidth} + 2 + secondWidth, labelPictureHeight(bitmap)};
        CachedTextureSlot* slot = lookUpLabel(cache, key);
        if (slot == nullptr) {
            QM_TRY_ASSIGN(slot, fillLabel(cache, renderer, key, size, [&](PixelView view) {
                drawShadowed(bitmap, view, 0, 0, name, kLabelNameColour);
                drawShadowed(bitmap, view, nameWidth, 0, second, secondColour);
            }));
        }
        return renderLabel(renderer, *slot->texture, fittedToTextures(renderer, size), left, top);
    });
}

} // namespace qm::ui
