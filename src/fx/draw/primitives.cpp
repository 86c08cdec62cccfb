/*
 * Draws effect sprites, bands and models. Sprite and band quads pick a frame image, map their
 * texture coordinates into its cell and pass the blend mode along with the quad; the model draws
 * set the mode on the texture itself, through BlendOverride, for the length of one draw. A quad's
 * colour and mode have to agree on the blend index, since effectColour puts the alpha in a
 * different place for alpha blending. A missing sprite, model or image ends the draw quietly, with
 * success where a Status is returned.
 */
#include "fx/draw/primitives.h"

#include "level/models/model_cache.h"
#include "level/textures/image_textures.h"
#include "level/textures/sprite_textures.h"
#include "level/view/color_cycle.h"
#include "level/view/effect_quads.h"
#include "level/view/quad_batch.h"
#include "level/view/textured_model.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm::effects {
namespace {

constexpr float kCos30 = 0.8660254f;
constexpr float kSin30 = 0.5f;

bool finitePoint(const EffectPoint& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// The sprite's frame image, or none.
FrameImage frameTexture(const level::RenderContext& context, std::string_view sprite, uint32_t frame,
                        uint8_t& ownIndex)
{
    if (context.sprites == nullptr) return {};
    const SpriteTextureEntry& entry = context.sprites->get(sprite);
    if (!entry.ok || entry.textures.empty()) return {};
    ownIndex = entry.blendIndex;
    return frameImage(entry, frame);
}

// Sets a texture's blend mode for one draw and gives it back what it had.
class BlendOverride {
public:
    // The old mode is read before the new one is set, so the destructor can put it back. Without
    // an index the texture's mode is left alone. The object holds references, so the context and
    // the texture must outlive it.
    BlendOverride(const level::RenderContext& context, platform::Texture& texture, std::optional<uint8_t> index)
        : context_(context), texture_(texture), before_(texture.blendMode()), set_(index.has_value())
    {
        if (set_ && !texture_.setBlendMode(level::blendModeOf(context_, *index)).ok())
            level::noteRefusal(context_, "effect blend mode");
    }
    ~BlendOverride()
    {
        if (set_ && !texture_.setBlendMode(before_).ok()) level::noteRefusal(context_, "effect blend mode");
    }
    // A copy would restore the mode a second time, perhaps during a later draw.
    BlendOverride(const BlendOverride&) = delete;
    BlendOverride& operator=(const BlendOverride&) = delete;

private:
    const level::RenderContext& context_;
    platform::Texture& texture_;
    platform::BlendMode before_;
    bool set_;
};

// Queues the projected quad; nothing when it does not project to finite points.
void drawProjected(const level::RenderContext& context, const level::EffectView& view, platform::Texture& texture,
                   platform::BlendMode mode, const level::QuadCorners& corners,
                   const level::QuadCoordinates& coordinates, platform::FColour colour)
{
    if (const auto quad = level::projectQuad(view, corners, coordinates, colour))
        level::drawQuad(context, texture, mode, *quad);
}

} // namespace

FrameImage frameImage(const SpriteTextureEntry& entry, uint32_t frame)
{
    if (entry.textures.empty()) return {};
    // Frame 7 of a sprite with 3 textures is index 1; the empty check above keeps the modulo from
    // dividing by zero.
    const size_t index = frame % entry.textures.size();
    // The cell list may be shorter than the texture list; a frame without a cell falls back to its
    // own texture.
    if (entry.atlas != nullptr && index < entry.cells.size()) return {entry.atlas, entry.cells[index]};
    return {entry.textures[index], {}};
}

level::QuadCoordinates inCell(const level::QuadCoordinates& coordinates, const AtlasCell& cell)
{
    level::QuadCoordinates out;
    // A cell starting at u 0.25 with width 0.5 takes u 0 to 0.25 and u 1 to 0.75; a coordinate
    // outside 0 to 1 lands outside the cell.
    for (size_t k = 0; k < coordinates.size(); ++k)
        out[k] = {cell.u0 + coordinates[k].x * cell.width, cell.v0 + coordinates[k].y * cell.height};
    return out;
}

platform::Texture* modelImage(const level::RenderContext& context, const CachedModel& model)
{
    if (context.images == nullptr) return nullptr;
    std::string_view name = model.model.textureName;
    if (name.empty() && !model.model.parts.empty()) name = model.model.parts.front().textureName;
    return context.images->get(&model, name, context.rulesVersion);
}

platform::FColour effectColour(float r, float g, float b, float alpha, uint8_t blendIndex)
{
    // std::clamp hands a NaN back unchanged, so it is tested first.
    const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    // With r 0.8 and alpha 0.5 the alpha index gives r 0.8 and a fourth channel of 0.5; another
    // index gives r 0.4 and 1.
    if (blendIndex == level::kBlendAlpha) return {r, g, b, a};
    return {r * a, g * a, b * a, 1.0f};
}

void drawSpriteBillboard(const level::RenderContext& context, const level::EffectView& view,
                         const SpriteBillboard& sprite)
{
    if (!std::isfinite(sprite.size) || !finitePoint(sprite.point)) return;
    float alpha = sprite.alpha;
    // The low two bits choose the mode: alpha 0.8 with fade 0.25 becomes 0.6.
    if ((sprite.fadeMode & 3u) == 1) alpha *= 1.0f - sprite.fade;
    // A present blend code wins over the additive bit; with neither, the override stays empty and
    // the sprite keeps its own mode and index.
    std::optional<uint8_t> override;
    if (sprite.blendPresent == 1)
        override = level::blendIndexOfCode(sprite.blendCode);
    else if (sprite.additive & 1u)
        override = level::kBlendAdditive;
    uint8_t ownIndex = 0;
    const FrameImage image = frameTexture(context, sprite.sprite, sprite.frame, ownIndex);
    if (image.texture == nullptr) return;
    const platform::BlendMode mode = override ? level::blendModeOf(context, *override) : image.texture->blendMode();
    const platform::FColour colour = effectColour(sprite.r, sprite.g, sprite.b, alpha, override.value_or(ownIndex));
    drawProjected(context, view, *image.texture, mode, level::billboard(view, sprite.point, sprite.size),
                  inCell(level::kWholeTexture, image.cell), colour);
}

void drawSpriteRect(const level::RenderContext& context, const SpriteRect& sprite)
{
    const platform::FRect& rect = sprite.rect;
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.w) || !std::isfinite(rect.h)) return;
    uint8_t ownIndex = 0;
    const FrameImage image = frameTexture(context, sprite.sprite, sprite.frame, ownIndex);
    if (image.texture == nullptr) return;
    // One index decides both the colour rule and the mode, so the two cannot disagree.
    const uint8_t index = sprite.useBlend ? sprite.blendIndex : ownIndex;
    const platform::FColour colour = effectColour(sprite.r, sprite.g, sprite.b, sprite.alpha, index);
    const level::QuadCoordinates uv = inCell(level::kWholeTexture, image.cell);
    // Corners run from (x, y) along the top edge and back along the bottom, pairing by position
    // with the mapped coordinates; changing one order alone would twist the image.
    const level::QuadVertices vertices{{{{rect.x, rect.y}, colour, uv[0]},
                                        {{rect.x + rect.w, rect.y}, colour, uv[1]},
                                        {{rect.x + rect.w, rect.y + rect.h}, colour, uv[2]},
                                        {{rect.x, rect.y + rect.h}, colour, uv[3]}}};
    level::drawQuad(context, *image.texture, level::blendModeOf(context, index), vertices);
}

Status drawModelGlow(const level::RenderContext& context, const level::EffectView& view, std::string_view model,
                     const EffectPoint& point, const std::array<float, 3>& direction, float scale, float stretch,
                     float alpha)
{
    if (context.models == nullptr) return success();
    const CachedModel* cached = context.models->get(model);
    if (cached == nullptr) return success();
    platform::Texture* image = modelImage(context, *cached);
    if (image == nullptr) return success();
    platform::Texture& texture = *image;
    // Has to be a named local: its destructor runs after the return expression, so the model is
    // drawn before the old mode comes back.
    const BlendOverride blend(context, texture, level::kBlendAdditive);
    const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    level::ModelPose pose;
    pose.point = point;
    pose.scale = scale;
    pose.stretch = stretch;
    pose.direction = direction;
    return level::drawTexturedModel(context, view, *cached, &texture, pose, {a, a, a, 1.0f});
}

void drawCycleSprites(std::span<const CloudPuff> puffs, const level::RenderContext& context,
                      const level::EffectView& view, float scale)
{
    for (const CloudPuff& record : puffs) {
        const CloudPuff& puff = record;
        // A total or life of 0 counts as 1.
        const float total = static_cast<float>(std::max(puff.total, 1u));
        const float life = static_cast<float>(std::max(puff.life, 1u));
        // A nonzero remaining count replaces the fade-in at once: 5 left of a total of 20 gives
        // 0.25. Otherwise age 3 of life 12 gives 0.25, rising to 1 at age 12 and held there.
        const float fade = puff.remaining != 0 ? static_cast<float>(puff.remaining) / total
                                               : std::min(static_cast<float>(puff.age) / life, 1.0f);
        const level::CycleColour cycle = context.rules != nullptr
                                             ? level::colorCycle(*context.rules, puff.colorRow.view(), puff.age, 0)
                                             : level::CycleColour{};
        SpriteBillboard sprite;
        sprite.sprite = puff.sprite.view();
        // A frame lasts two steps of age: 6 and 7 both show frame 3.
        sprite.frame = puff.age / 2;
        sprite.point = puff.point;
        sprite.size = puff.size * scale;
        // The cycle's own fade is handed on below and multiplied in by drawSpriteBillboard;
        // applying it here too would count it twice.
        sprite.alpha = cycle.a * fade;
        sprite.r = cycle.r;
        sprite.g = cycle.g;
        sprite.b = cycle.b;
        sprite.fade = cycle.fade;
        sprite.blendCode = cycle.blendCode;
        sprite.blendPresent = cycle.blendPresent;
        sprite.fadeMode = cycle.fadeMode;
        drawSpriteBillboard(context, view, sprite);
    }
}

void drawBand(const BandStyle& style, const BandSegment& segment)
{
    if (style.context == nullptr) return;
    const level::RenderContext& context = *style.context;
    EffectPoint h = segment.halfWidth;
    if (segment.autoWidth) {
        // An automatic width lies at right angles, in x and y, to the line from the segment's eye
        // point to the camera, so the band turns its flat side to the viewer.
        if (style.view.camera3d) {
            const Camera& camera = style.view.camera;
            // The eye is divided by the camera scale before the segment's point is taken off, and
            // its third component is paired with the band's y.
            float dx = camera.eye[0] / camera.scale - segment.eyeX;
            float dy = camera.eye[2] / camera.scale - segment.eyeY;
            const float length = std::sqrt(dx * dx + dy * dy);
            // At zero length both differences stay 0, which gives a zero half-width instead of a
            // division by zero.
            if (length > 0.0f) {
                dx /= length;
                dy /= length;
            }
            // An eye offset of (3, 4) with width 10 normalises to (0.6, 0.8) and gives (8, -6, 0).
            h = {segment.width * dy, -segment.width * dx, 0.0f};
        } else {
            h = {segment.width * kCos30, -segment.width * kSin30, 0.0f};
        }
    }
    if (context.sprites == nullptr) return;
    const SpriteTextureEntry& entry = context.sprites->get(segment.sprite);
    if (!entry.ok || entry.textures.empty()) return;
    // Coordinates past the frame would read its neighbours in the atlas.
    const auto inFrame = [](float u) { return u >= 0.0f && u <= 1.0f; };
    // Both ends must lie in 0 to 1 to use the atlas; a u1 of 2 takes the frame's own texture.
    const FrameImage image = inFrame(segment.u0) && inFrame(segment.u1)
                                 ? frameImage(entry, segment.frame)
                                 : FrameImage{entry.textures[segment.frame % entry.textures.size()], {}};
    float alpha = style.alpha;
    if ((style.fadeMode & 3u) == 1) alpha *= 1.0f - style.fade;
    const EffectPoint& p0 = segment.p0;
    const EffectPoint& p1 = segment.p1;
    // The plus side runs from p0 to p1 and the minus side back from p1 to p0. The coordinates
    // below follow the same order, u along the band and v across it, so the two lists must change
    // together.
    const level::QuadCorners corners{{{p0.x + h.x, p0.y + h.y, p0.z + h.z},
                                      {p1.x + h.x, p1.y + h.y, p1.z + h.z},
                                      {p1.x - h.x, p1.y - h.y, p1.z - h.z},
                                      {p0.x - h.x, p0.y - h.y, p0.z - h.z}}};
    const level::QuadCoordinates coordinates{
        {{segment.u0, 0.0f}, {segment.u1, 0.0f}, {segment.u1, 1.0f}, {segment.u0, 1.0f}}};
    // effectColour is not used because it would clamp: alpha 2 with r 0.3 gives 0.6 here and would
    // give 0.3 there.
    drawProjected(context, style.view, *image.texture, level::blendModeOf(context, level::kBlendAdditive), corners,
                  inCell(coordinates, image.cell), {style.r * alpha, style.g * alpha, style.b * alpha, 1.0f});
}

Status drawTracerModel(const level::RenderContext& context, const level::EffectView& view, std::string_view sprite,
                       uint32_t frame, const EffectPoint& point, float scale, const std::array<float, 3>& direction,
                       uint8_t blendIndex)
{
    // The model's own coordinates may run past the frame: its own texture.
    if (context.sprites == nullptr || context.models == nullptr) return success();
    const SpriteTextureEntry& entry = context.sprites->get(sprite);
    if (!entry.ok || entry.textures.empty()) return success();
    platform::Texture* texture = entry.textures[frame % entry.textures.size()];
    const CachedModel* model = context.models->get(context.tracerModel);
    if (model == nullptr) return success();
    // Comes after the last early return, so a missing model leaves the texture's mode untouched.
    const BlendOverride blend(context, *texture, blendIndex);
    level::ModelPose pose;
    pose.point = point;
    pose.scale = scale;
    pose.direction = direction;
    return level::drawTexturedModel(context, view, *model, texture, pose, {1.0f, 1.0f, 1.0f, 1.0f});
}

} // namespace qm::effects
