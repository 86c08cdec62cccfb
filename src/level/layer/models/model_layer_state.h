// What the layer's model drawing keeps for one level: the actors' last drawn
// poses, their frost levels, the frost and shock overlay textures (each
// loaded once per level), the shadow depth residual and the effect sprites'
// pictures, and the actors this frame's shadow pass has posed and skinned.
// The pose and frost maps are keyed by object address, which another World
// may reuse: they are emptied whenever the play state's World changes.
#pragma once

#include "level/layer/models/effect_sprites.h"
#include "level/layer/models/pose_blend.h"
#include "loaders/graphics/rgba_image.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qm {
struct Object;
struct World;
}

namespace qm::layer {

// An actor the shadow pass posed this frame (and skinned, when it casts), so
// that its draw takes the same pose and vertices instead of making them again.
struct PosedActor {
    const Object* actor = nullptr;
    PosedModel posed;
    uint32_t frame = 0;  // the record's frame after the cross-fade
    bool skinned = false;
    SkinnedModel skin;  // with `skinned`
};

struct ModelLayerState {
    PoseMap poses;
    std::unordered_map<const Object*, float> frost;
    std::array<std::optional<RgbaImage>, 4> frostTextures;
    bool frostLoaded = false;
    std::optional<RgbaImage> shockTexture;
    bool shockLoaded = false;
    std::optional<float> shadowResidual;  // found once per level
    EffectSprites sprites;  // the effect sprites' pictures, kept by name
    // This frame's posed actors in drawing order, their matrices and
    // vertices in the frame arena: filled by the shadow pass, emptied by the
    // actors' draw and as a frame starts. The list keeps its room.
    std::vector<PosedActor> posedActors;

    // Forgets the object-keyed entries when `world` is not the one they were made in.
    void follow(const World* world)
    {
        if (world == world_) return;
        poses.clear();
        frost.clear();
        posedActors.clear();
        world_ = world;
    }

private:
    const World* world_ = nullptr;
};

} // namespace qm::layer
