/*
 * Draws the marks that float over a battle's fighters and timed objects. The pure helpers
 * stateTagLabel, healthBar, tagPlace and countdownLabel work out texts and places, and the three
 * draw functions walk the BattleState, skip what should show nothing and hand the results to the
 * renderer. Marker points come from the caller already in frame coordinates, while screen boxes
 * still need the view origin taken off. The first failing draw ends the walk, leaving later marks
 * undrawn.
 */
#include "ui/hud/battle_marks.h"

#include "core/catalogue/text_map.h"
#include "core/objects/object_vars.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <array>

namespace qm::ui::hud {
namespace {

// One possible tag: the text to look up, what to show without it, and the test on the fighter.
struct StateTag {
    uint32_t textId;
    std::string_view fallback;
    bool (*applies)(const BattleFighter&);
};

// The order here is the order in the label. Gas and bite are separate rows with their own ids, so
// a fighter with both gets two tags. The lambdas capture nothing, which lets them be plain
// function pointers in a constant table.
constexpr std::array<StateTag, 5> kStateTags{{
    {526, "tranquilized", [](const BattleFighter& f) { return f.sleepTurns >= 1; }},
    {527, "poisoned", [](const BattleFighter& f) { return f.gasTurns >= 1; }},
    {528, "poisoned", [](const BattleFighter& f) { return f.bitten != 0; }},
    {529, "flammable", [](const BattleFighter& f) { return f.soakTurns >= 1; }},
    {530, "enraged", [](const BattleFighter& f) { return f.rageTurns >= 1; }},
}};

constexpr std::string_view kTagJoin = " + ";
constexpr TextTint kTagColour{200.0f / 255.0f, 60.0f / 255.0f, 20.0f / 255.0f};
constexpr float kTagScale = 0.5f;

Status debugFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace

std::string stateTagLabel(const BattleFighter& fighter, const core::TextMap* texts)
{
    std::string label;
    for (const StateTag& tag : kStateTags) {
        if (!tag.applies(fighter)) continue;
        const std::string_view text = core::textMap::getOr(texts, tag.textId, tag.fallback);
        const size_t joined = label.empty() ? 0 : kTagJoin.size();
        // The size is checked with the joiner before anything is added, so a label never ends in "
        // + ". Exactly 96 bytes still fit. "tranquilized" and "poisoned" take 12 + 3 + 8 = 23. The
        // loop stops here instead of trying a shorter later tag, and a first text over 96 bytes
        // leaves the label empty.
        if (label.size() + joined + text.size() > kStateLabelCapacity) break;
        if (joined != 0) label += kTagJoin;
        label += text;
    }
    return label;
}

HealthBar healthBar(platform::FPoint marker, int32_t hp, int32_t maxHp, bool hero)
{
    // A maximum of 0 or less must not become the divisor. With 15 of 60 hp the ratio is 0.25 and
    // the fill 8 pixels wide; negative hp is raised to width 0 below.
    const float divisor = maxHp >= 2 ? static_cast<float>(maxHp) : 1.0f;
    const float ratio = std::min(static_cast<float>(hp) / divisor, 1.0f);
    const platform::Colour colour = hero ? platform::Colour{80, 220, 90, 255} : platform::Colour{230, 70, 50, 255};
    // The back is one pixel larger than a full fill on each side, which leaves a dark border.
    return {{marker.x - 17.0f, marker.y - 1.0f, 34.0f, 5.0f},
            {marker.x - 16.0f, marker.y, 32.0f * std::max(ratio, 0.0f), 3.0f},
            colour};
}

platform::FPoint tagPlace(const ScreenBox& box, platform::FPoint marker, float stunnedLevel,
                          platform::FPoint viewOrigin)
{
    // The marker is in frame coordinates already, so the view origin is not subtracted from it.
    // For a box from x 100 to 140 with top 80, a level of 8 and an origin of (20, 0), the other
    // branch gives (100, 88).
    if (box.valid == 0) return {marker.x, marker.y + stunnedLevel};
    return {(box.x0 + box.x1) / 2.0f - viewOrigin.x, box.y0 + stunnedLevel - viewOrigin.y};
}

std::string countdownLabel(int32_t countdown) { return "time " + std::to_string(countdown); }

Status drawStateTags(const BattleState& battle, platform::Renderer& renderer, const TagSources& sources,
                     const std::function<platform::FPoint(const BattleFighter&)>& markerOf)
{
    for (const BattleFighter& fighter : battle.fighters) {
        // drawHealthBars has the same filter; keep the two alike so that bars and tags show for
        // the same fighters.
        if (fighter.side == BattleSide::Neutral || fighter.lifted != 0 || fighter.removed != 0) continue;
        if (fighter.object == nullptr) continue;
        const std::string label = stateTagLabel(fighter, sources.texts);
        if (label.empty()) continue;
        // The picture's box is kept by the host, so an object without one passes an empty box.
        const ScreenBox box = fighter.object->host != nullptr ? fighter.object->host->screenBox : ScreenBox{};
        const platform::FPoint at = tagPlace(box, markerOf(fighter), sources.stunnedLevel, sources.viewOrigin);
        if (sources.font != nullptr) {
            QM_TRY(drawText(*sources.font, renderer, label, kTagColour, platform::BlendMode::Additive,
                            {at.x, at.y, kTagScale}, 1.0f, true));
            continue;
        }
        if (!renderer.setDrawColour({200, 60, 20, 255}).ok()) return debugFailed();
        // Debug text starts at its left edge and its characters are 8 pixels wide, so half the
        // label is 4 pixels a character: "poisoned" moves left by 32.
        const float left = at.x - 4.0f * static_cast<float>(label.size());
        if (!renderer.debugText(left, at.y, label).ok()) return debugFailed();
    }
    return success();
}

Status drawHealthBars(const BattleState& battle, platform::Renderer& renderer,
                      const std::function<platform::FPoint(const BattleFighter&)>& markerOf)
{
    // Set once for the whole walk; the back's alpha of 200 needs it to let the scene show through.
    if (!renderer.setDrawBlendMode(platform::BlendMode::Blend).ok()) return debugFailed();
    for (const BattleFighter& fighter : battle.fighters) {
        if (fighter.side == BattleSide::Neutral || fighter.lifted != 0 || fighter.removed != 0) continue;
        if (fighter.object == nullptr) continue;
        const HealthBar bar = healthBar(markerOf(fighter), objectVars::hpInt(*fighter.object),
                                        objectVars::maxHpInt(*fighter.object), fighter.side == BattleSide::Hero);
        // The back must come before the fill, which lies inside it. Both share the renderer's one
        // draw colour, so it is set before each.
        if (!renderer.setDrawColour({0, 0, 0, 200}).ok() || !renderer.fillRect(bar.back).ok()) return debugFailed();
        if (!renderer.setDrawColour(bar.colour).ok() || !renderer.fillRect(bar.fill).ok()) return debugFailed();
    }
    return success();
}

Status drawCountdowns(const BattleState& battle, platform::Renderer& renderer, const UiFont& font,
                      platform::FPoint viewOrigin)
{
    for (const TimedObject& timed : battle.timedObjects) {
        if (timed.object == nullptr || timed.object->host == nullptr) continue;
        const Host& host = *timed.object->host;
        // There is no marker point to fall back on here, so an object whose box is not known gets
        // no label.
        if (host.timed.showCountdown == 0 || host.screenBox.valid == 0) continue;
        const TextLine line{host.screenBox.x0 - viewOrigin.x, host.screenBox.y0 - viewOrigin.y, 0.4f};
        QM_TRY(drawText(font, renderer, countdownLabel(host.timed.countdown), {}, platform::BlendMode::Blend, line,
                        1.0f, false));
    }
    return success();
}

} // namespace qm::ui::hud
