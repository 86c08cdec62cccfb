/*
 * Turns one sprite request into a textured quad of two triangles in the buffer its blend calls
 * for. The sprite is looked up first, then the quad is built, projected and checked, and only then
 * is the target touched, so a request that is dropped leaves the target and `drawn` unchanged.
 */
#include "level/layer/effects/layer_sprite.h"

#include "level/layer/models/model_lighting.h"
#include "level/view/effect_quads.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::layer {
namespace {

constexpr uint32_t kBlendTable = 0x2A91;

// An explicit blend wins over additiveForced, which wins over the sprite's own index.
SpriteBlend requestBlend(const SpriteRequest& request, uint8_t blendIndex)
{
    if (request.explicitBlend != 0) return static_cast<SpriteBlend>(request.blend & 3);
    if (request.additiveForced != 0) return SpriteBlend::Additive;
    return blendOfIndex(blendIndex);
}

} // namespace

SpriteBlend blendOfIndex(uint8_t blendIndex)
{
    // Each index owns two bits, lowest first: index 3 shifts the table right by 6 to 0xAA, whose
    // low two bits are 2, Screen.
    return static_cast<SpriteBlend>((kBlendTable >> (2 * (blendIndex & 7))) & 3);
}

Status drawSprite(SpriteContext& context, const SpriteRequest& request)
{
    const EffectSprite* sprite = context.sprites.get(request.sprite, context.models, context.textures);
    if (sprite == nullptr) return success();
    const SpriteBlend blend = requestBlend(request, sprite->blendIndex);
    level::EffectView view;
    view.camera = context.camera;
    view.camera3d = (context.camera.on & 1) != 0;
    const level::QuadCorners corners = level::billboard(view, {request.x, request.y, request.z}, request.size);

    LayerTarget& target = context.target;
    const float scale = static_cast<float>(target.scale);
    std::array<ScreenVertex, 4> screen{};
    for (size_t k = 0; k < 4; ++k) {
        const PicturePosition at = projectWorld(context.camera, {corners[k].x, corners[k].y, corners[k].z});
        screen[k] = {(at.x - target.scrollX) * scale, (at.y - target.scrollY) * scale, at.key};
        if (!std::isfinite(screen[k].x) || !std::isfinite(screen[k].y) || !std::isfinite(screen[k].z))
            return success();
    }
    const RgbaImage& picture = sprite->frames[request.frame % sprite->frames.size()];

    TriangleStyle style;
    // Sprites leave no depth behind, so an earlier one cannot hide a later one.
    style.writeDepth = false;
    style.wrap = false;
    style.modeParameter = request.modeParameter;
    style.mode = static_cast<TextureMode>(request.mode & 3);
    VertexColour colour{request.r, request.g, request.b};
    if (blend == SpriteBlend::Normal) {
        style.layer = LayerBuffer::Main;
        style.opacity = request.alpha;
        style.textureAlpha = true;
    } else {
        // A NaN alpha clamps to nothing rather than poisoning the colour.
        const float alpha = request.alpha > 0.0f ? std::min(request.alpha, 1.0f) : 0.0f;
        // The opacity is fixed at 1 for these buffers, so alpha acts by dimming the colour: red
        // 0.8 at alpha 0.5 becomes 0.4.
        colour = {request.r * alpha, request.g * alpha, request.b * alpha};
        style.opacity = 1.0f;
        if (blend == SpriteBlend::Screen) {
            style.layer = LayerBuffer::Screen;
            style.screenBlend = true;
            target.screenUsed = true;
        } else {
            style.layer = LayerBuffer::Additive;
            target.additiveUsed = true;
        }
    }
    const Texels texels = Texels::of(picture);
    const std::array<VertexColour, 3> colours{colour, colour, colour};
    // Both triangles share the diagonal from corner 0 to corner 2 and run round the quad in the
    // same direction.
    QM_TRY(target.addTriangle(texels, style, {screen[0], screen[1], screen[2]}, {TexCoord{0, 0}, {1, 0}, {1, 1}},
                              colours));
    QM_TRY(target.addTriangle(texels, style, {screen[0], screen[2], screen[3]}, {TexCoord{0, 0}, {1, 1}, {0, 1}},
                              colours));
    context.drawn = true;
    return success();
}

} // namespace qm::layer
