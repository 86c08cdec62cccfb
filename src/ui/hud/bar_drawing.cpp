/*
 * Advances the HUD bar once per tick and paints it from back to front. updateBar changes the
 * HudBarState that drawBar then only reads. drawBar lays down the side frames and the background,
 * then the party slots, the hp numbers, the turn number and the pressed button, and an error on
 * the way leaves the later parts undrawn. The hp numbers take a detour: each slot writes its
 * pixels into the shared layer and notes their extent in a LayerInk, and the layer is drawn once
 * after the last slot.
 */
#include "ui/hud/bar_drawing.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/hud/bar_layout.h"
#include "ui/hud/button_pictures.h"
#include "ui/hud/hud_numbers.h"
#include "ui/hud/side_frame.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/menu_text.h"
#include "ui/text/picture_drawing.h"

#include <algorithm>
#include <cmath>

namespace qm::ui::hud {
namespace {

constexpr int32_t kHpBarLength = 38;
constexpr TextColour kHpNumberColour{210, 210, 192};
constexpr float kTurnNumberX = 547.0f;
constexpr float kTurnNumberY = 465.0f;

Status renderFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

Status drawHpBar(TextureSet& hudSet, platform::Renderer& renderer, const PartySlot& slot, float top)
{
    // Image 2 is the hp bar; the textures and their sizes are both indexed below, so both need at
    // least three entries.
    if (hudSet.frameCount() < 3 || hudSet.sizes.size() < 3) return success();
    const TextureSize size = hudSet.sizes[2];
    const int32_t fill = barFill(slot.hp, slot.maxHp, kHpBarLength, static_cast<int32_t>(size.width));
    if (fill <= 0) return success();
    // Source and target have the same width, so a partly filled bar is the picture cut off at the
    // right, not squeezed.
    const platform::FRect from{0.0f, 0.0f, static_cast<float>(fill), static_cast<float>(size.height)};
    const platform::FRect to{slot.rect.left + 2.0f, top + 50.0f, static_cast<float>(fill),
                             static_cast<float>(size.height)};
    if (!renderer.copy(hudSet.textures[2], &from, &to).ok()) return renderFailed();
    return success();
}

Status drawSlot(const BarFrame& frame, platform::Renderer& renderer, const PartySlot& slot, LayerInk& ink)
{
    const float left = slot.rect.left;
    const float top = slot.rect.top + kBarTop;
    const float right = slot.rect.right;
    const float bottom = slot.rect.bottom + kBarTop;
    if (TextureSet* portrait = slot.portrait; portrait != nullptr && portrait->frameCount() >= 3) {
        // The exhausted picture is image 3 and needs a set of four; a set of three shows image 2
        // in either state.
        const size_t image = slot.exhausted && portrait->frameCount() > 3 ? 3 : 2;
        if (image < portrait->sizes.size()) {
            const TextureSize size = portrait->sizes[image];
            // Truncating keeps the centring offset whole: a 45 pixel portrait in a 40 pixel slot
            // gives trunc(-2.5) = -2, so it hangs over both sides.
            const float x = left + std::trunc((right - left - static_cast<float>(size.width)) / 2.0f);
            const float y = top + std::trunc((bottom - top - static_cast<float>(size.height)) / 2.0f);
            QM_TRY(drawFrame(*portrait, renderer, image, x, y));
        }
    }
    // Image 3 marks the current hero and goes over the portrait but under the hp bar.
    if (slot.current && frame.hudSet.frameCount() >= 4) QM_TRY(drawFrame(frame.hudSet, renderer, 3, left + 1.0f, top));
    QM_TRY(drawHpBar(frame.hudSet, renderer, slot, top));
    if (frame.layer != nullptr && frame.labelFont != nullptr)
        ink.add(drawHpNumbers(*frame.labelFont, frame.layer->view(), slot), true);
    return success();
}

} // namespace

std::optional<ActSound> updateBar(HudBarState& bar, uint64_t tick, bool heroCanAct,
                                  std::span<const rows::PanelPlaceRow> rows, const ButtonEnabled& enabled)
{
    if (tick == bar.lastTick) return std::nullopt;
    // The distance is taken in either direction because the counts are unsigned: going back from
    // 100 to 40 gives 60, not a huge wrapped value.
    const uint64_t passed = tick > bar.lastTick ? tick - bar.lastTick : bar.lastTick - tick;
    bar.lastTick = tick;
    std::optional<ActSound> sound;
    // heroCouldAct is empty before the first update, so there is no change to report then.
    if (bar.heroCouldAct && *bar.heroCouldAct != heroCanAct) sound = heroCanAct ? ActSound::Open : ActSound::Close;
    bar.heroCouldAct = heroCanAct;
    stepShutters(bar, rows, passed, enabled);
    return sound;
}

InkExtent drawHpNumbers(const BitmapFont& font, PixelView layer, const PartySlot& slot)
{
    const std::string text = hpText(slot.hp, slot.maxHp, false);
    const auto width = static_cast<int64_t>(textWidth(font, text));
    // The 21 is the middle of the hp bar, which starts 2 pixels in and is up to 38 long: 2 + 38 /
    // 2. The y below is relative to the layer, whose offset of kBarTop is added when drawBar draws
    // it.
    const int64_t x = static_cast<int64_t>(std::trunc(slot.rect.left)) - width / 2 + 21;
    const int64_t y = static_cast<int64_t>(std::trunc(slot.rect.top)) + 50;
    // The shadow goes first so that the text covers it where they overlap.
    drawPlain(font, layer, x + 1, y, text, kTextShadowColour);
    drawPlain(font, layer, x, y, text, kHpNumberColour);
    return textInk(font, x, y, text);
}

Status drawBar(const HudBarState& bar, platform::Renderer& renderer, const BarFrame& frame)
{
    QM_TRY(drawSideFrames(renderer, frame.sideFrame, frame.margins));
    if (frame.hudSet.frameCount() > 0) QM_TRY(drawFrame(frame.hudSet, renderer, 0, 0.0f, kBarTop));
    // The last frame's numbers must go before the slots write new ones.
    if (frame.layer != nullptr) frame.layer->clear();
    LayerInk ink(frame.layer != nullptr ? frame.layer->width : 0, frame.layer != nullptr ? frame.layer->height : 0);
    for (const PartySlot& slot : frame.party) QM_TRY(drawSlot(frame, renderer, slot, ink));
    if (frame.layer != nullptr) QM_TRY(drawLayerParts(renderer, *frame.layer, ink.boxes(), kBarTop));
    if (frame.battleTurn && frame.atlas != nullptr && frame.atlasCells != nullptr) {
        QM_TRY(drawSheetText(*frame.atlas, renderer, *frame.atlasCells, std::to_string(*frame.battleTurn),
                             kTurnNumberX, kTurnNumberY));
    }
    return drawPressedButton(bar, frame.rows, frame.hudSet, renderer);
}

} // namespace qm::ui::hud
