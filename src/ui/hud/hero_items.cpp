/*
 * Draws the hand slot and the quick list from data already looked up. The hand slot goes to the
 * renderer as pictures and cached labels. The quick list draws its pictures the same way but
 * gathers the counts in a text layer, which is drawn once after the last row. drawQuickList also
 * writes the clamped scroll back into the state it is given.
 */
#include "ui/hud/hero_items.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/hud/hud_numbers.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/picture_drawing.h"

#include <array>
#include <cmath>
#include <string>

namespace qm::ui::hud {
namespace {

constexpr size_t kBareHands = 1;
constexpr size_t kUnusableMark = 43;
constexpr size_t kAmmunitionMark = 44;
constexpr size_t kRechargingMark = 45;
constexpr size_t kReadyMark = 46;
constexpr platform::FRect kHandBox{85.0f, 417.0f, 68.0f, 55.0f};
constexpr TextColour kNumberColour{210, 210, 192};

constexpr float kListPictureLeft = 83.0f;
constexpr float kListPictureTop = 185.0f;
constexpr float kIconColumn = 89.0f;
constexpr float kIconColumnWidth = 74.0f;
// Measured from the list picture's top: 9 + 185 = 194 and 219 + 185 = 404, the same edges as
// kRowEdges in hud_numbers.cpp. Change both together, or the pointer picks a different row from
// the one drawn.
constexpr std::array<float, 4> kRowTops{9.0f, 61.0f, 114.0f, 166.0f};
constexpr std::array<float, 4> kRowBottoms{61.0f, 114.0f, 166.0f, 219.0f};

// The image shadowed, centred in the box (offsets truncated).
Status drawCentred(TextureSet& set, platform::Renderer& renderer, size_t image, platform::FRect box)
{
    // An image the set does not have is skipped and counts as success.
    if (image >= set.sizes.size()) return success();
    const TextureSize size = set.sizes[image];
    // A picture 53 wide in the 68 wide hand box gets 15 / 2 = 7.5, cut to 7, so x is 92. A wider
    // picture gets a negative offset and sticks out on both sides.
    const float x = box.x + std::trunc((box.w - static_cast<float>(size.width)) / 2.0f);
    const float y = box.y + std::trunc((box.h - static_cast<float>(size.height)) / 2.0f);
    return drawShadowed(set, renderer, image, x, y);
}

Status drawNumber(int64_t number, platform::Renderer& renderer, LabelCache labels, const LabelFont& font)
{
    return drawCachedText(labels, renderer, font, std::to_string(number), kNumberColour,
                          {109.0f, 460.0f, true, false});
}

Status drawReadiness(const HandSlot& hand, TextureSet& hudSet, platform::Renderer& renderer, LabelCache labels,
                     const LabelFont& font)
{
    switch (hand.readiness) {
    case Readiness::None: return success();
    case Readiness::Recharging:
        // The mark depends on the set having its image; the number is drawn either way.
        if (hudSet.frameCount() > kRechargingMark) QM_TRY(drawFrame(hudSet, renderer, kRechargingMark, 88.0f, 451.0f));
        return drawNumber(hand.number, renderer, labels, font);
    case Readiness::Ready:
        if (hudSet.frameCount() > kReadyMark) return drawFrame(hudSet, renderer, kReadyMark, 88.0f, 451.0f);
        return success();
    case Readiness::Ammunition:
        if (hudSet.frameCount() > kAmmunitionMark) QM_TRY(drawFrame(hudSet, renderer, kAmmunitionMark, 88.0f, 451.0f));
        return drawNumber(hand.number, renderer, labels, font);
    }
    return success();
}

} // namespace

Status drawHandSlot(const HandSlot& hand, TextureSet& hudSet, platform::Renderer& renderer, LabelCache labels,
                    const LabelFont& font)
{
    if (!hand.hasItem) {
        if (hand.bareHands && hudSet.frameCount() > kBareHands) return drawCentred(hudSet, renderer, kBareHands, kHandBox);
        return success();
    }
    Status drawn = success();
    if (hand.icon != nullptr && hand.icon->frameCount() > 0) {
        // A set with a single image uses that one, otherwise image 1 is taken. The quick list is
        // stricter and skips icons with fewer than two images.
        drawn = drawCentred(*hand.icon, renderer, hand.icon->frameCount() == 1 ? 0 : 1, kHandBox);
    }
    if (drawn.ok()) drawn = drawReadiness(hand, hudSet, renderer, labels, font);
    if (!hand.usable && hudSet.frameCount() >= kUnusableMark + 1) {
        const Status marked = drawFrame(hudSet, renderer, kUnusableMark, 84.0f, 420.0f);
        // The first error wins: the mark's own result is returned only when the icon and the
        // readiness were drawn.
        if (drawn.ok()) return marked;
    }
    return drawn;
}

Status drawQuickList(QuickListState& list, platform::Renderer& renderer, const QuickListFrame& frame)
{
    if (list.open == 0 || frame.listSet.frameCount() == 0) return success();
    QM_TRY(drawFrame(frame.listSet, renderer, 0, kListPictureLeft, kListPictureTop));
    const uint64_t entries = frame.entries.size();
    // Clamping comes before the scroll is used, since the list may have shrunk: scroll 3 with 6
    // entries becomes 2, which keeps all four rows filled.
    list.scroll = clampedScroll(list.scroll, entries);
    if (entries > kQuickListRows && frame.listSet.frameCount() > 1) {
        QM_TRY(drawFrame(frame.listSet, renderer, 1, 163.0f, quickListThumbY(list.scroll, entries)));
    }
    if (frame.layer == nullptr) return success();
    // The layer belongs to the caller and outlives this call, so counts from an earlier drawing
    // would remain without this.
    frame.layer->clear();
    LayerInk ink(frame.layer->width, frame.layer->height);
    for (uint64_t row = 0; row < kQuickListRows && list.scroll + row < entries; ++row) {
        const QuickListEntry& entry = frame.entries[list.scroll + row];
        const float top = kRowTops[row] + kListPictureTop;
        const float bottom = kRowBottoms[row] + kListPictureTop;
        if (entry.icon != nullptr && entry.icon->frameCount() >= 2) {
            QM_TRY(drawCentred(*entry.icon, renderer, 1, {kIconColumn, top, kIconColumnWidth, bottom - top}));
        }
        if (!entry.usable && frame.hudSet.frameCount() > kUnusableMark) {
            QM_TRY(drawFrame(frame.hudSet, renderer, kUnusableMark, kIconColumn, top));
        }
        if ((entry.count > 1 || entry.ammunition) && frame.countFont != nullptr) {
            const std::string count = std::to_string(entry.count);
            const int64_t y = static_cast<int64_t>(std::trunc(top)) + 7;
            drawShadowed(*frame.countFont, frame.layer->view(), 149, y, count, kNumberColour);
            // Only the boxes collected here are passed on for drawing, so the position and text
            // must match those of the count drawn above.
            ink.add(textInk(*frame.countFont, 149, y, count), true);
        }
    }
    return drawLayerParts(renderer, *frame.layer, ink.boxes(), 0.0f);
}

} // namespace qm::ui::hud
