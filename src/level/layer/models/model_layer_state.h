// What the layer's model drawing keeps for one level: the actors' last drawn
// poses, their frost levels, the frost and shock overlay textures (each
// loaded once per level), the shadow depth residual and the effect sprites'
// pictures. The pose and frost maps are keyed by object address, which
// another World may reuse: they are emptied whenever the play state's World
// changes.
#pragma once

#include "level/layer/models/effect_sprites.h"
#include "level/layer/models/pose_blend.h"
#include "loaders/graphics/rgba_image.h"

#include <array>
#include <optional>
#include <unordered_map>

namespace qm {
struct Object;
struct World;
}

namespace qm::layer {

struct ModelLayerState {
    PoseMap poses;
    std::unordered_map<const Object*, float> frost;
    std::array<std::optional<RgbaImage>, 4> frostTextures;
    bool frostLoaded = false;
    std::optional<RgbaImage> shockTexture;
    bool shockLoaded = false;
    std::optional<float> shadowResidual;  // found once per level
    EffectSprites sprites;  // the effect sprites' pictures, kept by name

    // Forgets the object-keyed entries when `world` is not the one they were made in.
    void follow(const World* world)
    {
        if (world == world_) return;
        poses.clear();
        frost.clear();
        world_ = world;
    }

private:
    const World* world_ = nullptr;
};

} // namespace qm::layer
