/*
 * Picks the one battle title a frame may show and draws the scene's signature picture. The titles
 * have a fixed precedence: a scripted game over first, then the result of a won or lost battle,
 * then the running turn banner. The banner is the part with memory: a phase change starts it,
 * world ticks move it, and it is cleared outside a battle. The other titles and the picture take
 * their brightness from tick counts in the world, so they keep no state here.
 */
#include "ui/hud/turn_banner.h"

#include "battle/rules/text_motion.h"
#include "core/catalogue/text_map.h"
#include "core/world/world.h"
#include "fx/texts/text_kinds.h"
#include "level/view/upscale.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/hud/banner_phases.h"

namespace qm::ui::hud {
namespace {

constexpr uint32_t kGameOverText = 500;
constexpr uint32_t kVictoryText = 501;
constexpr float kTitleScale = 2.25f;
constexpr float kCentreX = 320.0f;
constexpr tunables::Rgb kGameOverColour{240, 64, 64};
constexpr tunables::Rgb kVictoryColour{90, 174, 170};

// Scales bytes to the 0 to 1 range that the text drawing takes, so 240 becomes about 0.94.
TextTint tintOf(tunables::Rgb colour)
{
    return {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f};
}

Status drawTitle(const BannerSources& sources, platform::Renderer& renderer, std::string_view text,
                 std::string_view colourName, tunables::Rgb fallback, float y, float brightness)
{
    sources.tunables.noteUsed(colourName);
    const TextTint colour = tintOf(tunables::readColour(sources.tunables, colourName, fallback));
    return drawText(sources.font, renderer, text, colour, platform::BlendMode::Blend, {kCentreX, y, kTitleScale},
                    brightness, false);
}

Status drawGameOver(const BannerSources& sources, platform::Renderer& renderer, uint64_t ticks)
{
    return drawTitle(sources, renderer, core::textMap::getOr(sources.texts, kGameOverText, "Game Over"),
                     "cftGameOver", kGameOverColour, 220.0f, fadeInBrightness(ticks));
}

// The running banner's colour and alpha by its motion state.
struct BannerLook {
    TextTint colour;
    float alpha = 1.0f;
};

// Only one of colour and alpha moves in a given state: Appear and Fade use the phase as alpha,
// while Tint stays opaque and uses it as the share of white. With an own red of 0.2, a phase of 1
// gives 1.0, 0.5 gives 0.6 and 0 gives 0.2, so Tint at 0 meets the look of Hold.
BannerLook lookOf(const TextEffect& banner)
{
    const TextTint own{banner.color[0] / 255.0f, banner.color[1] / 255.0f, banner.color[2] / 255.0f};
    const float fade = banner.phase;
    switch (banner.state) {
    case TextState::Appear: return {{1.0f, 1.0f, 1.0f}, fade};
    case TextState::Tint:
        return {{own.red + (1.0f - own.red) * fade, own.green + (1.0f - own.green) * fade,
                 own.blue + (1.0f - own.blue) * fade},
                1.0f};
    case TextState::Hold: return {own, 1.0f};
    case TextState::Fade: return {own, fade};
    }
    return {own, 1.0f};
}

Status drawRunningBanner(BannerState& state, platform::Renderer& renderer, World& world,
                         const BannerSources& sources)
{
    const battle::TextSpeeds speeds = battle::textSpeeds(sources.tunables);
    // Takes one step per world tick since the last draw, so the motion does not depend on the
    // frame rate. With `lastTick` at 100 and the counter at 103 it steps three times; a second
    // frame within the same tick steps none.
    while (state.lastTick < world.tickCounter) {
        ++state.lastTick;
        // A false result ends the banner: it is reset and nothing is drawn, even if ticks are
        // still left to catch up.
        if (!battle::stepText(speeds, state.banner)) {
            state.active = false;
            state.banner = TextEffect{};
            return success();
        }
    }
    // A delayed banner stays active and has been stepped above; it is just not drawn yet.
    if (state.banner.delay > 0) return success();
    const BannerLook look = lookOf(state.banner);
    // Screen y grows downward, so a larger `rise` lifts the text: a rise of 10 puts it at 240.
    return drawTextAlpha(sources.font, renderer, state.banner.shown(), look.colour,
                         {kCentreX, 250.0f - state.banner.rise, state.banner.scale}, look.alpha);
}

} // namespace

Status drawTurnBanner(BannerState& state, platform::Renderer& renderer, World& world, const BannerSources& sources)
{
    const ScreenState& screen = world.play.screen;
    // Comes before the battle check, so a scripted end shows outside a battle too. While it shows,
    // phases are not tracked and the banner does not move.
    if (screen.gameOver != 0 && !sources.gameOverCaptured) {
        return drawGameOver(sources, renderer, screen.gameOverTicks);
    }
    if (world.battle.active != 1) {
        clearBanner(state);
        return success();
    }
    const auto phase = static_cast<uint8_t>(world.battle.phase);
    // Runs before the won and lost branches return, so the tracked phase keeps up even in frames
    // that draw no banner. A new start replaces a banner still running.
    if (const std::optional<BannerStart> start = trackPhase(state, phase, world.tickCounter)) {
        const std::string_view text = core::textMap::getOr(sources.texts, start->textId, start->fallback);
        state.banner = textEffect::init(sources.tunables, {}, text, start->kind);
        state.active = true;
    }
    // Both result branches return on every path, so a turn banner is neither stepped nor drawn
    // once the battle is decided.
    if (world.battle.phase == BattlePhase::Won) {
        if (const std::optional<float> brightness = victoryBrightness(world.battle.endTicks);
            brightness && !sources.reportOpen) {
            return drawTitle(sources, renderer, core::textMap::getOr(sources.texts, kVictoryText, "Victory"),
                             "cftVictory", kVictoryColour, 240.0f, *brightness);
        }
        return success();
    }
    if (world.battle.phase == BattlePhase::Lost) {
        if (!sources.gameOverCaptured) return drawGameOver(sources, renderer, world.battle.endTicks);
        return success();
    }
    if (!state.active) return success();
    return drawRunningBanner(state, renderer, world, sources);
}

Status drawLevelTitle(TextureSet& signatures, platform::Renderer& renderer, const World& world)
{
    const ScreenState& screen = world.play.screen;
    if (screen.signature == 0 || screen.signatureId >= signatures.frameCount()) return success();
    // The subtraction below is unsigned: a start tick still ahead of the counter would wrap to a
    // huge number instead of going negative.
    if (world.tickCounter < screen.signatureStartTick) return success();
    const float seconds = static_cast<float>(world.tickCounter - screen.signatureStartTick) / 30.0f;
    if (seconds < 2.0f || seconds > 8.0f) return success();
    // At 30 ticks a second, tick 75 after the start is 2.5 seconds and gives 0.5, ticks 90 to 210
    // give 1, and tick 225 is 7.5 seconds and gives 0.5 again.
    const float alpha = seconds < 3.0f ? seconds - 2.0f : seconds > 7.0f ? 8.0f - seconds : 1.0f;
    if (screen.signatureId >= signatures.sizes.size()) return success();
    // The enlargement takes the plain picture's alpha when it is looked up.
    platform::Texture& plain = signatures.textures[screen.signatureId];
    static_cast<void>(plain.setAlphaMod(alpha));
    const upscale::Scaled scaled = upscale::texture(signatures, renderer, screen.signatureId);
    const TextureSize size = signatures.sizes[screen.signatureId];
    const platform::FRect to{0.0f, 440.0f, static_cast<float>(size.width), static_cast<float>(size.height)};
    // Having no enlarged texture counts as drawn: the picture is left out for this frame without
    // an error.
    const bool drawn = scaled.texture == nullptr || renderer.copy(*scaled.texture, nullptr, &to).ok();
    // The alpha stays with the texture, so it is put back to opaque on both the success and the
    // failure path.
    static_cast<void>(plain.setAlphaMod(1.0f));
    if (drawn) return success();
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace qm::ui::hud
