// Fire, glows, morph glows and emitters of the effects pass.
#include "fx/draw/draw_steps.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/draw/flame_style.h"
#include "fx/draw/jitter_hash.h"
#include "fx/draw/primitives.h"
#include "level/models/model_draw.h"
#include "level/sim/effect_looks.h"
#include "level/play/play_state.h"
#include "level/view/color_cycle.h"
#include "level/view/effect_quads.h"
#include "rules/lookups/glow_rows.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <cmath>

namespace qm::effects {
namespace {

// Flame pictures are numbered 0 to 14; the tile, fighter and emitter flames wrap by this count.
constexpr uint32_t kFlameFrameCount = 15;
constexpr std::string_view kMorphModel = "nowy";
// Steps past this many are not walked: a count from outside data must not stall the frame.
constexpr uint32_t kMostChannelSteps = 65536;

// Reads a tunable but answers the fallback for NaN or infinity too, so one bad setting cannot
// spread through sizes and alphas.
float finiteTunable(tunables::Lookup& table, std::string_view name, float fallback)
{
    const float value = tunables::readFloat(table, name, fallback);
    return std::isfinite(value) ? value : fallback;
}

// An actor the level shows: enabled, not deleted, not faded away, placed.
bool shownActor(const Object& object)
{
    const Host* host = object.host;
    return host != nullptr && host->kind == HostKind::Actor && object.enabled != 0 && (host->deleted & 1) == 0 &&
           host->actor.fadedAway == 0 && host->actor.placed != 0;
}

// An emitter's channel after `steps` steps of `total`: each step adds the
// step, clamps to the bounds that are numbers, wraps by a non-zero period
// into [0, period), and turns the step round where total − steps done
// equals the turn count.
float channelAfterSteps(const AnimatedChannel& channel, uint32_t steps, uint32_t total)
{
    // The walk starts from the stored channel each time and writes nothing back, so drawing the
    // same tick twice gives the same value.
    float value = channel.value;
    float step = channel.step;
    const uint32_t walked = std::min(steps, kMostChannelSteps);
    for (uint32_t k = 1; k <= walked; ++k) {
        value += step;
        // A NaN bound means no bound on that side. The minimum is applied last, so it wins where
        // the two bounds cross.
        if (!std::isnan(channel.maximum)) value = std::min(value, channel.maximum);
        if (!std::isnan(channel.minimum)) value = std::max(value, channel.minimum);
        if (channel.wrapPeriod != 0.0f) {
            value = std::fmod(value, channel.wrapPeriod);
            // fmod keeps the sign of its input, so a negative rest is lifted by one period: with
            // period 10, -1 becomes 9. The second fmod catches a tiny negative that rounds up to
            // the period itself and turns it into 0.
            if (value < 0.0f) value = std::fmod(value + channel.wrapPeriod, channel.wrapPeriod);
        }
        const uint32_t left = total > k ? total - k : 0;
        // The turn takes effect from the next step on. With total 10 and a turn count of 4, step 6
        // still adds the old step and step 7 adds its negative. A count of 0 never turns.
        if (channel.reversalTick != 0 && channel.reversalTick == left) step = -step;
    }
    return value;
}

// Draws one particle as a square around its projected point. One hash supplies the position jitter
// and the picture. Size, colour and sprite come from the flame style, or from the emitter's own
// channels when ownChannels is set; the colour cycle multiplies the colour in both cases.
void drawEmitterParticle(const PassFrame& frame, const Emitter& emitter, const FlameStyle& style,
                         const EmitterParticle& particle, uint32_t n, uint32_t i)
{
    const uint32_t h = jitterHash(frame.effectTick, n, i);
    const float s0 = frame.levelScale;
    // The last decimal digit of the hash shifts x and the next one shifts y, by -5 to +4
    // level-scaled units. With h = 1234 the digits are 4 and 3, so the shifts are -1 and -2; the
    // digits above them give 12 for the picture.
    const EffectPoint jittered{particle.position.x + (static_cast<float>(h % 10) - 5.0f) * s0,
                               particle.position.y + (static_cast<float>((h / 10) % 10) - 5.0f) * s0,
                               particle.position.z};
    const platform::FPoint at = level::projectEffectPoint(frame.view, jittered);
    const uint32_t g = particle.age;
    // A total of 0 counts as 1, so a young particle never divides by zero.
    const uint32_t total = std::max(emitter.totalSteps, 1u);
    const level::CycleColour cycle =
        frame.context->rules != nullptr ? level::colorCycle(*frame.context->rules, emitter.colorRow.view(), g, total)
                                        : level::CycleColour{};
    SpriteRect rect;
    float half = 0.0f;
    std::optional<uint8_t> blend;
    if (emitter.ownChannels == 0) {
        // The square grows with age up to the range. With the default style, age 10 gives 10 * 1.6
        // + 8 = 24, and the cap of 160 is reached at age 95.
        half = std::min(static_cast<float>(g) * style.scale + style.add, style.range);
        // Falls from 1 at age 0 to 0 at the total age, so the particle starts in colour2 and ends
        // in colour1: by default from (60, 60, 255) to (255, 160, 0).
        const float young = 1.0f - static_cast<float>(g) / static_cast<float>(total);
        rect.r = cycle.r * (style.colour1[0] + (style.colour2[0] - style.colour1[0]) * young) / 255.0f;
        rect.g = cycle.g * (style.colour1[1] + (style.colour2[1] - style.colour1[1]) * young) / 255.0f;
        rect.b = cycle.b * (style.colour1[2] + (style.colour2[2] - style.colour1[2]) * young) / 255.0f;
        rect.alpha = cycle.a;
        rect.sprite = "flame2";
        rect.frame = (h / 100) % kFlameFrameCount;
        // Without a blend from the colour cycle the styled flame is additive. The other branch
        // falls back to additive only when the emitter asks for it, and otherwise leaves blend
        // empty, so useBlend stays false.
        blend = cycle.blendPresent == 1 ? level::blendIndexOfCode(cycle.blendCode) : level::kBlendAdditive;
    } else {
        // The channel order is fixed: half-size, red, green, blue, alpha.
        std::array<float, 5> values{};
        for (size_t c = 0; c < values.size(); ++c) values[c] = channelAfterSteps(emitter.channels[c], g, total);
        half = values[0];
        rect.r = cycle.r * values[1];
        rect.g = cycle.g * values[2];
        rect.b = cycle.b * values[3];
        rect.alpha = cycle.a * values[4];
        rect.sprite = emitter.sprite.view();
        // A modulus of 0 means picture 0, which also keeps the remainder from dividing by zero.
        rect.frame = emitter.frameModulus != 0 ? (h / 100) % emitter.frameModulus : 0;
        if (cycle.blendPresent == 1)
            blend = level::blendIndexOfCode(cycle.blendCode);
        else if (emitter.additive != 0)
            blend = level::kBlendAdditive;
    }
    // A square of no size covers no pixel: the renderer is not asked.
    if (half == 0.0f) return;
    // Fade mode 1, held in the low two bits, takes the fade off the alpha: a fade of 0.25 leaves
    // three quarters.
    if ((cycle.fadeMode & 3u) == 1) rect.alpha *= 1.0f - cycle.fade;
    // The half-size is used as it is on screen; unlike the jitter it is not multiplied by the
    // level scale.
    rect.rect = {at.x - half, at.y - half, 2.0f * half, 2.0f * half};
    rect.useBlend = blend.has_value();
    rect.blendIndex = blend.value_or(0);
    drawSpriteRect(*frame.context, rect);
}

} // namespace

// Draws one flame billboard per burning grid cell during an active battle. The fire map tells
// which cells burn, and the flicker table varies picture, place and size from cell to cell.
Status drawBurningTiles(const PassFrame& frame)
{
    const World& world = *frame.world;
    const BattleState& battle = world.battle;
    if (battle.active != 1 || !world.geometry.grid) return success();
    const LevelGrid& grid = *world.geometry.grid;
    const float s0 = frame.levelScale;
    for (uint32_t row = 0; row < grid.height; ++row) {
        for (uint32_t column = 0; column < grid.width; ++column) {
            // The battle map may be smaller than the grid. Its own column count is the stride, so
            // a column past it would read a cell of the next row. With 10 columns, row 2 and
            // column 3 give cell 23.
            if (column >= battle.columns || row >= battle.rows) continue;
            const size_t cell = static_cast<size_t>(row) * battle.columns + column;
            if (cell >= battle.fireMap.size() || battle.fireMap[cell] == 0) continue;
            float p1 = 1.0f, p2 = 1.0f;
            // The flicker table is a square of side kFirePhaseSide. The second value comes from
            // the mirrored cell, so one table gives two values per tile; tiles outside the square
            // use 1 for both.
            if (row < kFirePhaseSide && column < kFirePhaseSide) {
                p1 = battle.fireFlicker[row * kFirePhaseSide + column];
                p2 = battle.fireFlicker[column * kFirePhaseSide + row];
            }
            const WorldPoint centre = projection::gridPoint(grid, static_cast<float>(column) + 0.5f,
                                                            static_cast<float>(row) + 0.5f);
            SpriteBillboard flame;
            flame.sprite = "flame";
            // The flicker value also shifts the picture, so neighbours need not burn in step: tick
            // 20 with p1 = 7.9 gives (20 + 7) % 15 = 12.
            flame.frame = static_cast<uint32_t>((frame.effectTick + static_cast<uint64_t>(p1)) % kFlameFrameCount);
            // A flicker value of 15 leaves the flame on the tile's centre, 0 moves it a tenth of a
            // tile down the axis and 30 a tenth up.
            flame.point = {centre.x + (p2 / 150.0f - 0.1f) * grid.xSize, centre.y + (p1 / 150.0f - 0.1f) * grid.ySize,
                           centre.z + 130.0f * s0};
            flame.size = (p1 + 200.0f) * s0;
            drawSpriteBillboard(*frame.context, frame.view, flame);
        }
    }
    return success();
}

// Lays a flame over the screen box of each burning fighter. It works in screen space and does not
// go through the view, so the scroll is taken off here by hand.
Status drawBurningFighters(const PassFrame& frame)
{
    World& world = *frame.world;
    if (world.battle.active != 1) return success();
    const float intensity = finiteTunable(world.rules.tunables(), "fighter_fire_intensity", 1.0f);
    const std::pmr::vector<BattleFighter>& fighters = world.battle.fighters;
    for (size_t i = 0; i < fighters.size(); ++i) {
        const BattleFighter& fighter = fighters[i];
        if (fighter.removed != 0 || fighter.burnTurns <= 0 || fighter.object == nullptr) continue;
        const Host* host = fighter.object->host;
        if (host == nullptr || host->screenBox.valid == 0) continue;
        const ScreenBox& box = host->screenBox;
        SpriteRect flame;
        flame.sprite = "flame";
        // Fighters next to each other in the list are 5 pictures apart; as 3 * 5 is the full
        // cycle, every fourth one burns in step with the first.
        flame.frame = static_cast<uint32_t>((frame.effectTick + 5 * uint64_t{i}) % kFlameFrameCount);
        // The flame keeps the box's size but sits an eighth of its height higher, cut to whole
        // pixels: a box 100 high is raised by 12.
        flame.rect = {box.x0 - frame.view.scroll.x, box.y0 - std::trunc((box.y1 - box.y0) * 0.125f) - frame.view.scroll.y,
                      box.x1 - box.x0, box.y1 - box.y0};
        // The flame fades along with the fighter: fadeAlpha 255 at the default intensity gives 1.
        flame.alpha = static_cast<float>(host->actor.fadeAlpha) / 255.0f * intensity;
        flame.blendIndex = level::kBlendAdditive;
        flame.useBlend = true;
        drawSpriteRect(*frame.context, flame);
    }
    return success();
}

// Looks up the best glow row for each shown actor and puts one sprite at each model point that the
// row's links name.
Status drawFighterGlows(const PassFrame& frame)
{
    World& world = *frame.world;
    const float factor = frame.play != nullptr ? frame.play->actorScaleFactor : 1.0f;
    for (Object* object : world.runtime.objects) {
        if (object == nullptr || !shownActor(*object)) continue;
        const rules::RowKey key = objectVars::ruleKey(world.runtime, *object, world.rules);
        const rows::GlowRow* row = rules::bestGlowRow(world.rules, key);
        if (row == nullptr) continue;
        level::effects::forEachLink(row->links, [&](std::string_view name, uint32_t k) {
            const std::optional<modelFrames::Position> point =
                modelFrames::objectModelPoint(world, frame.context->models, factor, *object, name);
            // Leaves the callback alone, so a link without a point is skipped and the remaining
            // links still draw.
            if (!point) return;
            SpriteBillboard glow;
            glow.sprite = row->effect;
            // Links run 3 pictures apart within a cycle of 64: at tick 62, link 1 shows picture 65
            // & 63 = 1.
            glow.frame = static_cast<uint32_t>((3 * uint64_t{k} + frame.effectTick) & 63);
            glow.point = {(*point)[0], (*point)[1], (*point)[2]};
            glow.size = row->size * frame.levelScale;
            glow.r = row->rgb.x;
            glow.g = row->rgb.y;
            glow.b = row->rgb.z;
            drawSpriteBillboard(*frame.context, frame.view, glow);
        });
    }
    return success();
}

// Draws the morph model once per glow, with size, stretch and strength taken from tunables that
// are read once for the whole step.
Status drawMorphGlows(const PassFrame& frame)
{
    World& world = *frame.world;
    tunables::Lookup& table = world.rules.tunables();
    const float scale = finiteTunable(table, "morf_scale", 3.0f);
    const float scaleZ = finiteTunable(table, "morf_scale_z", 4.0f);
    const float strength = finiteTunable(table, "morf_a", 0.5f);
    // The z scale is passed on as a ratio to the base scale, 4 / 3 by default. The division may
    // give infinity or NaN, and the next test stops both.
    const float stretch = scaleZ / scale;
    // A zero scale leaves the stretch without a size: nothing to draw.
    if (!std::isfinite(stretch)) return success();
    for (const MorphGlow& glow : world.effects.morphs) {
        // Capped before the division so the result stays within 0 to 1; an intensity of 300 counts
        // as 255.
        const float intensity = static_cast<float>(std::min(glow.intensity, 255u)) / 255.0f;
        QM_TRY(drawModelGlow(*frame.context, frame.view, kMorphModel, {glow.x, glow.y, glow.z}, {0.0f, 1.0f, 0.0f},
                             frame.levelScale * scale, stretch, intensity * strength));
    }
    return success();
}

Status drawEmitters(const PassFrame& frame)
{
    World& world = *frame.world;
    // One style serves all emitters. With an empty key and objectKey false, the table or the
    // defaults decide and no object's override is asked for.
    const FlameStyle style = FlameStyle::load(world.rules, rules::RowKey{}, false);
    const std::pmr::vector<Emitter>& emitters = world.effects.emitters;
    for (size_t n = 0; n < emitters.size(); ++n) {
        const Emitter& emitter = emitters[n];
        // The list positions of emitter and particle feed the jitter hash, so reordering either
        // list changes the flicker of what moved.
        for (size_t i = 0; i < emitter.particles.size(); ++i)
            drawEmitterParticle(frame, emitter, style, emitter.particles[i], static_cast<uint32_t>(n),
                                static_cast<uint32_t>(i));
    }
    return success();
}

} // namespace qm::effects
