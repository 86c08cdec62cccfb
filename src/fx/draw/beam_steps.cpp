// Beams of the effects pass: sprite chains, muzzle streaks, point and link
// beams and sky columns.
#include "fx/draw/draw_steps.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/draw/primitives.h"
#include "level/models/model_draw.h"
#include "level/play/play_state.h"
#include "level/textures/sprite_textures.h"
#include "level/view/color_cycle.h"
#include "level/view/effect_quads.h"
#include "level/view/quad_batch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace qm::effects {
namespace {

// Keeps sprite frame numbers within 0 to 4095.
constexpr uint32_t kFrameMask = 4095;
// Steps, not sprites: a chain draws both ends, so 200 steps give 201 sprites. drawStreaks uses the
// same bound for its bands.
constexpr float kMostChainSteps = 200.0f;
// Below this horizontal length a band counts as upright, and drawAcross doesn't divide by the
// length.
constexpr float kLevelLength = 1e-4f;
// Two model points closer than this horizontally give no usable direction.
constexpr float kSameSpot = 1e-6f;
constexpr float kColumnBand = 1400.0f;
constexpr int kColumnBands = 4;

// What one beam's draw functions share. It holds references to the frame and the beam, so it must
// not outlive the loop turn in drawBeams that builds it.
struct BeamDraw {
    const PassFrame& frame;
    const Beam& beam;
    BandStyle style;
    level::CycleColour cycle;
    uint32_t spriteFrame = 0;
    float width = 0.0f;
};

EffectPoint pointOf(const modelFrames::Position& p) { return {p[0], p[1], p[2]}; }

// Fills only the fields common to all bands; drawColumn adds its automatic width settings
// afterwards.
BandSegment segmentOf(const BeamDraw& draw, const EffectPoint& p0, const EffectPoint& p1, const EffectPoint& h)
{
    BandSegment segment;
    segment.sprite = draw.beam.sprite.view();
    segment.frame = draw.spriteFrame;
    segment.p0 = p0;
    segment.p1 = p1;
    segment.halfWidth = h;
    return segment;
}

// The chain's sprites share one texture and one blend mode: the pass's batch
// hands them to the renderer together.
void drawChain(const BeamDraw& draw)
{
    const EffectPoint& a = draw.beam.start;
    const EffectPoint& b = draw.beam.end;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    // One step per beam width, with the width floored at 1 to avoid dividing by zero. A beam 100
    // long and 10 wide gets 10 steps, hence 11 sprites.
    const float ratio = std::sqrt(dx * dx + dy * dy + dz * dz) / std::max(draw.width, 1.0f);
    // A length that is not a number draws the one sprite at the start.
    const uint32_t steps = std::isnan(ratio) ? 0 : static_cast<uint32_t>(std::clamp(ratio, 1.0f, kMostChainSteps));
    if (!std::isfinite(draw.width)) return;
    const level::RenderContext& context = *draw.frame.context;
    const SpriteTextureEntry& entry = context.sprites->get(draw.beam.sprite.view());
    if (!entry.ok || entry.textures.empty()) return;
    const FrameImage image = frameImage(entry, draw.spriteFrame);
    const level::QuadCoordinates uv = inCell(level::kWholeTexture, image.cell);
    // The colour row's own blend code counts only when blendPresent is exactly 1; otherwise the
    // chain is additive.
    const uint8_t blendIndex = draw.cycle.blendPresent == 1 ? level::blendIndexOfCode(draw.cycle.blendCode)
                                                            : level::kBlendAdditive;
    const platform::BlendMode mode = level::blendModeOf(context, blendIndex);
    float alpha = draw.cycle.a;
    // Only fade mode 1 in the low two bits dims the sprites: alpha 0.8 at fade 0.25 becomes 0.6.
    if ((draw.cycle.fadeMode & 3u) == 1) alpha *= 1.0f - draw.cycle.fade;
    const platform::FColour colour = effectColour(draw.cycle.r, draw.cycle.g, draw.cycle.b, alpha, blendIndex);
    for (uint32_t j = 0; j <= steps; ++j) {
        // Runs from 0 at the start to 1 at the end; zero steps would otherwise divide 0 by 0.
        const float t = steps == 0 ? 0.0f : static_cast<float>(j) / static_cast<float>(steps);
        const EffectPoint at{a.x + t * dx, a.y + t * dy, a.z + t * dz};
        const auto quad = level::projectQuad(draw.frame.view, level::billboard(draw.frame.view, at, draw.width), uv,
                                             colour);
        // A sprite without a projected quad is skipped, and the rest of the chain still draws.
        if (quad) level::drawQuad(context, *image.texture, mode, *quad);
    }
}

// The first model point of the source at the draw frame plus the offset, in
// the world as the source's model is drawn.
std::optional<EffectPoint> sourcePoint(const CachedModel& model, const ModelDraw& placed, std::string_view name,
                                       const modelFrames::Position& offset)
{
    // Holds the frame within the model: with 10 frames, frame 12 reads frame 9. A model with no
    // frames uses 0.
    const uint32_t last = model.model.frameCount32 > 0 ? model.model.frameCount32 - 1 : 0;
    const std::optional<modelFrames::Position> q = modelFrames::namedPoint(model, std::min(placed.frame, last), name, offset);
    if (!q) return std::nullopt;
    const std::array<float, 9>& m = model.rotation;
    const std::array<float, 3> shift = model.offset();
    const float size = placed.scale * model.scaleOr24();
    std::array<float, 3> r{};
    // Rotates by the row-major 3 by 3 matrix and adds the shift before scaling, so the shift is
    // scaled too.
    for (size_t row = 0; row < 3; ++row)
        r[row] = (m[row * 3] * (*q)[0] + m[row * 3 + 1] * (*q)[1] + m[row * 3 + 2] * (*q)[2] + shift[row]) * size;
    const float c = std::cos(placed.yaw), s = std::sin(placed.yaw);
    // The yaw turns model x and z into world x and y, while model y becomes height above baseZ. At
    // yaw 0, a point (1, 2, 3) moves the placement by 1 in x, 3 in y and 2 in z.
    return EffectPoint{placed.x + r[0] * c - r[2] * s, placed.y + r[0] * s + r[2] * c, placed.baseZ + r[1]};
}

// Starts from the beam's recorded start and direction, and replaces them with values from the
// source's model only when it is placed and both points are found. Each run then lays bands end to
// end along that direction.
void drawStreaks(const BeamDraw& draw)
{
    const PassFrame& frame = draw.frame;
    const Beam& beam = draw.beam;
    EffectPoint base = beam.start;
    float dirX = beam.directionX, dirY = beam.directionY;
    ModelCache* models = frame.context->models;
    if (beam.source != nullptr && models != nullptr) {
        const CachedModel* model = models->get(objectVars::meshName(*beam.source));
        ModelDraw placed;
        if (model != nullptr) modelFrames::drawForObject(placed, *frame.world, frame.play->actorScaleFactor, *beam.source, *model);
        if (model != nullptr && placed.valid) {
            const auto first = sourcePoint(*model, placed, beam.firstPoint.view(), {0, 0, 0});
            // The same point moved one unit along model x; its difference from the first shows
            // which way the model faces after all its turns.
            const auto second = sourcePoint(*model, placed, beam.firstPoint.view(), {1, 0, 0});
            if (first && second) {
                base = *first;
                const float hx = second->x - first->x, hy = second->y - first->y;
                const float length = std::sqrt(hx * hx + hy * hy);
                // If the points coincide, the base still comes from the model but the recorded
                // direction is kept.
                if (length >= kSameSpot) {
                    const float ux = hx / length, uy = hy / length;
                    const float c = std::cos(beam.turnAngle), s = std::sin(beam.turnAngle);
                    // Turns the unit direction by turnAngle: (1, 0) turned a quarter circle
                    // becomes (0, 1).
                    dirX = ux * c - uy * s;
                    dirY = ux * s + uy * c;
                }
            }
        }
    }
    // At right angles to the direction in the horizontal plane: direction (1, 0) with width 2
    // gives (0, 2, 0).
    const EffectPoint h{-draw.width * dirY, draw.width * dirX, 0.0f};
    const float s0 = frame.levelScale;
    for (const BeamRun& run : beam.runs) {
        if (run.count == 0) continue;
        const float spacing = run.spacing * s0;
        float along = run.start * s0;
        // Each band is one streak; a count from outside data is bounded by the chain limit.
        const uint32_t count = std::min<uint32_t>(run.count, static_cast<uint32_t>(kMostChainSteps) + 1);
        // Each band is as long as the spacing, so neighbours meet. Start 10 and spacing 4 at level
        // scale 0.5 give bands from 5 to 7, then 7 to 9.
        for (uint32_t k = 0; k < count; ++k, along += spacing) {
            // Height stays that of the recorded start, even when x and y come from the model.
            const EffectPoint p0{base.x + dirX * along, base.y + dirY * along, beam.start.z};
            const EffectPoint p1{p0.x + dirX * spacing, p0.y + dirY * spacing, beam.start.z};
            drawBand(draw.style, segmentOf(draw, p0, p1, h));
        }
    }
}

// The band from p0 to p1 with its half-width across their horizontal difference.
void drawAcross(const BeamDraw& draw, const EffectPoint& p0, const EffectPoint& p1)
{
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The horizontal difference turned a quarter circle and scaled to the width: dx 3, dy 4 and
    // width 10 give (-8, 6, 0). An upright band has no such direction and is widened along x.
    const EffectPoint h = length < kLevelLength ? EffectPoint{draw.width, 0.0f, 0.0f}
                                                : EffectPoint{-dy / length * draw.width, dx / length * draw.width, 0.0f};
    drawBand(draw.style, segmentOf(draw, p0, p1, h));
}

std::optional<EffectPoint> objectPoint(const PassFrame& frame, const Object& source, std::string_view name)
{
    const auto point = modelFrames::objectModelPoint(*frame.world, frame.context->models, frame.play->actorScaleFactor,
                                                     source, name);
    if (!point) return std::nullopt;
    return pointOf(*point);
}

// The start follows the source's model as it is now, while the end is the recorded one. Without a
// source or its point nothing is drawn.
void drawFromPoint(const BeamDraw& draw)
{
    if (draw.beam.source == nullptr) return;
    const auto from = objectPoint(draw.frame, *draw.beam.source, draw.beam.firstPoint.view());
    if (from) drawAcross(draw, *from, draw.beam.end);
}

// Both ends come from the same source object, and both must be found for the band to draw.
void drawBetweenPoints(const BeamDraw& draw)
{
    if (draw.beam.source == nullptr) return;
    const auto from = objectPoint(draw.frame, *draw.beam.source, draw.beam.firstPoint.view());
    if (!from) return;
    const auto to = objectPoint(draw.frame, *draw.beam.source, draw.beam.secondPoint.view());
    if (to) drawAcross(draw, *from, *to);
}

// Stacks four bands upward from the beam's end point, each starting where the last one stops. At
// level scale 0.15 a band is 210 high and the column 840.
void drawColumn(const BeamDraw& draw)
{
    const EffectPoint& end = draw.beam.end;
    const float s0 = draw.frame.levelScale;
    for (int k = 0; k < kColumnBands; ++k) {
        BandSegment segment = segmentOf(draw, {end.x, end.y, end.z + kColumnBand * static_cast<float>(k) * s0},
                                        {end.x, end.y, end.z + kColumnBand * static_cast<float>(k + 1) * s0}, {});
        // The half-width was passed empty, so the width goes in here along with the column's own x
        // and y.
        segment.autoWidth = true;
        segment.width = draw.width;
        segment.eyeX = end.x;
        segment.eyeY = end.y;
        drawBand(draw.style, segment);
    }
}

} // namespace

Status drawBeams(const PassFrame& frame)
{
    const rules::RulesState* rules = frame.context->rules;
    for (const Beam& record : frame.world->effects.beams) {
        // Draws from a copy of the record, which draw.beam refers to until this turn ends.
        const Beam beam = record;
        // A beam still counting down its delay isn't drawn.
        if (beam.startDelay != 0) continue;
        // A divisor of 0 from a rule row counts as 1.
        const uint64_t divisor = std::max<uint32_t>(beam.frameDivisor, 1);
        // The frame advances once every divisor ticks: tick 10 with divisor 3 shows frame 3.
        // Masking comes before the cast, so a large 64-bit tick wraps to 0 after 4095.
        BeamDraw draw{frame, beam, {}, {}, static_cast<uint32_t>((frame.effectTick / divisor) & kFrameMask), 0.0f};
        // Without rules the cycle keeps its default values, and the style below is built from
        // those. The cycle must be set first because the style copies its colours and fade.
        if (rules != nullptr) draw.cycle = level::colorCycle(*rules, beam.colorRow.view(), beam.colorSteps, beam.colorTotal);
        draw.style = {frame.context, frame.view, draw.cycle.r, draw.cycle.g, draw.cycle.b, draw.cycle.a,
                      draw.cycle.fade, draw.cycle.fadeMode};
        draw.width = beam.size * frame.levelScale;
        switch (beam.style) {
        case BeamStyle::Chain: drawChain(draw); break;
        case BeamStyle::MuzzleStreaks: drawStreaks(draw); break;
        case BeamStyle::FromModelPoint: drawFromPoint(draw); break;
        case BeamStyle::BetweenModelPoints: drawBetweenPoints(draw); break;
        case BeamStyle::SkyColumn: drawColumn(draw); break;
        }
    }
    return success();
}

} // namespace qm::effects
