// The layer pass with the model steps: a combat level's effects reach the
// layer's buffers; the same records in another level draw nothing there
// (the effects drawing over the level shows them instead).
#include "level/layer/pass/model_steps.h"

#include "layer_pass_scene.h"
#include "level/layer/models/effect_sprite_fakes.h"

#include <gtest/gtest.h>

namespace qm::layer {
namespace {

class LayerEffectsPass : public scene::PassScene {
protected:
    void SetUp() override
    {
        scene::PassScene::SetUp();
        if (IsSkipped()) return;
        memory.descriptions["glow"] = "[add]\nred\n";
        pictures.colours["red"] = {200, 0, 0, 255};
        state.modelCache = &effectModels;
        state.textureCache = &textures;
        pass.setSteps(modelSteps);
    }

    testing::MemoryModels memory;
    ModelCache effectModels{memory.source()};
    fakes::EffectPictures pictures;
    TextureCache textures{pictures.source()};
    ModelSteps modelSteps;
};

TEST_F(LayerEffectsPass, OnlyACombatLevelDrawsItsEffectsIntoTheLayer)
{
    World& world = harness.world;
    const std::array<float, 3> at = fakes::floorPointAt(32.0f, 24.0f);
    SpriteEffect particle;
    particle.sprite = effectName("glow");
    particle.point = {at[0], at[1], at[2]};
    particle.size = 40.0f;
    particle.intensity = 1.0f;
    world.effects.sprites.push_back(particle);
    LayerState& layer = make(1);
    auto lit = [&] {
        for (uint64_t i = 0; i < layer.target.additive.count; ++i)
            if (layer.target.additive.data[i] != 0) return true;
        return false;
    };

    ASSERT_TRUE(frame().ok());
    EXPECT_FALSE(lit());
    EXPECT_FALSE(layer.target.additiveUsed);

    world.currentLevel = harness.make("arena", HostKind::Level, harness.makeClass("combatlevel"));
    ++world.tickCounter;
    ASSERT_TRUE(frame().ok());
    EXPECT_TRUE(lastStatus.ok());
    EXPECT_TRUE(lit());
    EXPECT_TRUE(layer.target.additiveUsed);
}

} // namespace
} // namespace qm::layer
