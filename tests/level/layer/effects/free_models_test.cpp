// The World's effect models in the layer: the free models (a morph's look,
// at its animation's frame and its opacity) and the additive meshes (a
// marker model at an actor's point, textured by a sprite frame the effect
// clock picks, added without culling), with the records each skips.
#include "level/layer/effects/free_models.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "core/world_harness.h"
#include "level/layer/models/effect_sprite_fakes.h"
#include "level/layer/models/model_shapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace qm::layer {
namespace {

// Stands in the cases for values that compare false with everything, which a plain range check can
// let through.
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float kEndless = std::numeric_limits<float>::infinity();

// "swing" covers frames 4 to 6, three in a row, so the frame is 4 plus the whole part of the time
// modulo 3: 2.9 gives 4 + 2 = 6, 3.0 wraps to 4 and 7.5 gives 4 + 7 % 3 = 5. A negative time or
// one that is not a number gives the first frame. An endless or huge time counts as 2^63, which
// leaves 2 and so gives 6. A range that runs backwards, or no animation, gives 0.
TEST(FreeModels, TheFrameRunsThroughTheAnimationByItsTime)
{
    const ModelAnimation swing{"swing", {}, 4, 6, 0};
    const ModelAnimation backwards{"odd", {}, 6, 4, 0};
    struct Case {
        const ModelAnimation* animation;
        float time;
        uint32_t frame;
    };
    const Case cases[] = {
        {&swing, 0.0f, 4},     {&swing, 2.9f, 6},     {&swing, 3.0f, 4},  {&swing, 7.5f, 5},
        {&swing, -3.0f, 4},    {&swing, kNotANumber, 4},     {&swing, kEndless, 4 + uint32_t((uint64_t{1} << 63) % 3)},
        {&swing, 1e30f, 4 + uint32_t((uint64_t{1} << 63) % 3)},
        {&backwards, 2.0f, 0}, {nullptr, 2.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(freeModelFrame(c.animation, c.time), c.frame) << c.time;
}

// A small World, a model cache and a texture cache fed from memory, and one 160 by 120 target.
// Tests add records to world.effects, draw with scene(), and read the target's buffers; clear()
// has to run between draws that are compared.
class FreeModelScene : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    testing::MemoryModels memory;
    ModelCache models{memory.source()};
    fakes::EffectPictures pictures;
    TextureCache textures{pictures.source()};
    // The caches get the addresses of these two models, so the fixture keeps them for as long as
    // the test draws.
    CachedModel box = shapes::prepared(shapes::boxModel(100, 200, 100, ""));
    CachedModel figure = shapes::prepared(shapes::twoNodeFigure(""));
    ModelLayerState state;
    FrameArena arena{heapAllocator()};
    LayerTarget target;
    // The floor point seen at pixel (80, 80), so that what is placed there falls inside the
    // target.
    std::array<float, 3> centre = fakes::floorPointAt(80.0f, 80.0f);

    void SetUp() override
    {
        models.put("box", &box);
        models.put("figure", &figure);
        // The first line is the blend tag and the others are the pictures in order: frame 0 is red
        // and frame 1 is green, which lets a test read the chosen frame from the colour.
        memory.descriptions["marker"] = "[add]\nred\ngreen\n";
        pictures.colours["red"] = {200, 0, 0, 255};
        pictures.colours["green"] = {0, 200, 0, 255};
        ASSERT_TRUE(target.create(1, 160, 120, heapAllocator()).ok());
        clear();
    }
    // The buffers go back to the allocator that create() took them from.
    void TearDown() override { target.deinit(heapAllocator()); }

    void clear()
    {
        for (const Buffer<uint32_t>* buffer : {&target.colour, &target.additive, &target.screen})
            std::fill(buffer->data, buffer->data + buffer->count, 0u);
        // Endless depth means nothing is in front yet. Depth left by an earlier draw could hide
        // the next one and make a skip test pass for the wrong reason.
        std::fill(target.depth.data, target.depth.data + target.depth.count, kEndless);
        target.resetRects();
        target.additiveUsed = false;
    }

    // Built anew for each draw but made of references to the fixture, so a change to the World or
    // the caches shows in the next call.
    ObjectScene scene() { return {world, models, &textures, state, Camera{}, 1.0f, false, 0}; }

    Object* actor()
    {
        // These are the variables that the position, angle and mesh helpers below look up by name;
        // leaving one out would give them nothing to write to.
        Class* cls = harness.makeClass("hero", {{"x", TypeKind::Float},
                                               {"y", TypeKind::Float},
                                               {"z", TypeKind::Float},
                                               {"angle", TypeKind::Float},
                                               {"mesh", TypeKind::String}});
        Object* made = harness.make("hero", HostKind::Actor, cls);
        objectVars::setPosition(*made, centre[0], centre[1], 0.0f);
        objectVars::angle(*made)->value = Value::ofFloat(0.0f);
        objectVars::mesh(*made)->value = Value::ofString("figure");
        // Needed for the actor to count as shown; one of the skip cases sets it back to 0.
        made->host->actor.placed = 1;
        return made;
    }

    // The brightest pixel of a buffer, by channel (red, green, blue).
    std::array<uint32_t, 3> brightest(const Buffer<uint32_t>& buffer) const
    {
        // Each channel's maximum is taken on its own, so the three numbers may come from different
        // pixels. The fourth byte, the coverage, is left out.
        std::array<uint32_t, 3> out{};
        for (uint64_t i = 0; i < buffer.count; ++i)
            for (uint32_t c = 0; c < 3; ++c) out[c] = std::max(out[c], (buffer.data[i] >> (8 * c)) & 0xFFu);
        return out;
    }
};

TEST_F(FreeModelScene, FreeModelsDrawAtTheirOpacityUntilFinished)
{
    MorphGlow glow;
    glow.mesh = "box";
    glow.x = centre[0];
    glow.y = centre[1];
    // Full opacity; the second draw repeats the scene at 128, about half.
    glow.intensity = 255;
    world.effects.morphs.push_back(glow);
    Result<bool> drawn = drawFreeModels(target, arena, scene());
    ASSERT_TRUE(drawn.ok());
    EXPECT_TRUE(*drawn);
    const uint32_t full = brightest(target.colour)[0];
    EXPECT_GT(full, 0u);

    clear();
    world.effects.morphs[0].intensity = 128;
    ASSERT_TRUE(drawFreeModels(target, arena, scene()).ok());
    // The main buffer keeps the coverage in its fourth byte: where one face
    // covers the pixel, the opacity itself.
    uint32_t thinnest = 255;
    // Where several faces overlap, the coverage adds up to more than one face gives, so the
    // smallest value above zero is the one to compare with 128. Pixels with no coverage are passed
    // over, or the minimum would be 0.
    for (uint64_t i = 0; i < target.colour.count; ++i)
        if ((target.colour.data[i] >> 24) != 0) thinnest = std::min(thinnest, target.colour.data[i] >> 24);
    EXPECT_NEAR(double(thinnest), 128.0, 1.0);

    struct Case {
        const char* what;
        std::function<void(MorphGlow&)> change;
    };
    // Each change makes the entry one to skip, not an error: the draw still succeeds and reports
    // that nothing was drawn.
    const std::vector<Case> skipped = {
        {"finished", [](MorphGlow& g) { g.finished = 1; }},
        {"no model", [](MorphGlow& g) { g.mesh = "missing"; }},
        {"no model name", [](MorphGlow& g) { g.mesh = {}; }},
    };
    for (const Case& c : skipped) {
        clear();
        // Starts from the first record, at full opacity, so only the change can be the reason that
        // nothing appears.
        MorphGlow entry = glow;
        c.change(entry);
        world.effects.morphs = {entry};
        Result<bool> result = drawFreeModels(target, arena, scene());
        ASSERT_TRUE(result.ok()) << c.what;
        EXPECT_FALSE(*result) << c.what;
        EXPECT_EQ(brightest(target.colour), (std::array<uint32_t, 3>{})) << c.what;
    }
}

TEST_F(FreeModelScene, AdditiveMeshesSitAtTheActorsPointInTheClocksFrame)
{
    Object* hero = actor();
    Attachment marker;
    marker.object = hero;
    // In this record, model names the sprite and secondModel the mesh it is put on; the cases
    // "sprite missing" and "mesh missing" below break them one at a time.
    marker.model = effectName("marker");
    marker.secondModel = effectName("box");
    marker.holdPoint = effectName("one_hand");
    marker.scale = 1.0f;
    // The frame depends on the ticks since this one: effectTick 13 less 10 leaves 3.
    marker.startTick = 10;
    world.effects.attachments.push_back(marker);
    world.effects.effectTick = 13;  // 3 ticks on: the second picture of two

    Result<bool> drawn = drawAdditiveMeshes(target, arena, scene(), state.sprites);
    ASSERT_TRUE(drawn.ok());
    EXPECT_TRUE(*drawn);
    EXPECT_TRUE(target.additiveUsed);
    const std::array<uint32_t, 3> glow = brightest(target.additive);
    // No red but some green: the second picture was used, and the first did not mix in.
    EXPECT_EQ(glow[0], 0u);
    EXPECT_GT(glow[1], 0u);
    // The mesh adds to its own buffer and must leave the main one untouched.
    EXPECT_EQ(brightest(target.colour), (std::array<uint32_t, 3>{}));

    struct Case {
        const char* what;
        // Takes the actor as well as the record, since either of them can be the reason for a
        // skip.
        std::function<void(Attachment&, Object&)> change;
    };
    const std::vector<Case> skipped = {
        {"still waiting", [](Attachment& a, Object&) { a.startCountdown = 2; }},
        {"no actor", [](Attachment& a, Object&) { a.object = nullptr; }},
        {"actor not placed", [](Attachment&, Object& o) { o.host->actor.placed = 0; }},
        {"actor disabled", [](Attachment&, Object& o) { o.enabled = 0; }},
        {"actor deleted", [](Attachment&, Object& o) { o.host->deleted = 1; }},
        {"actor without a model", [](Attachment&, Object& o) { objectVars::mesh(o)->value = Value::ofString("gone"); }},
        {"mesh missing", [](Attachment& a, Object&) { a.secondModel = effectName("gone"); }},
        {"point missing", [](Attachment& a, Object&) { a.holdPoint = effectName("nowhere"); }},
        {"point on a node the model lacks", [](Attachment& a, Object&) { a.holdPoint = effectName("lost"); }},
        {"sprite missing", [](Attachment& a, Object&) { a.model = effectName("none"); }},
        {"actor model without points", [](Attachment&, Object& o) { objectVars::mesh(o)->value = Value::ofString("box"); }},
    };
    for (const Case& c : skipped) {
        clear();
        // A new actor for each case, because a change may disable, delete or strip it, and that
        // must not carry over to the next case.
        Object* other = actor();
        Attachment entry = marker;
        // The copied record still points at the first actor and has to be moved to the new one
        // before the change is applied.
        entry.object = other;
        c.change(entry, *other);
        world.effects.attachments = {entry};
        Result<bool> result = drawAdditiveMeshes(target, arena, scene(), state.sprites);
        ASSERT_TRUE(result.ok()) << c.what;
        EXPECT_FALSE(*result) << c.what;
        EXPECT_EQ(brightest(target.additive), (std::array<uint32_t, 3>{})) << c.what;
    }
}

TEST_F(FreeModelScene, BrokenNumbersInEffectModelsDrawNothing)
{
    MorphGlow glow;
    glow.mesh = "box";
    glow.x = kNotANumber;
    glow.time = kEndless;
    // Full opacity, so the broken position and time are what keep the box off the target, not
    // transparency.
    glow.intensity = 255;
    world.effects.morphs.push_back(glow);
    Object* hero = actor();
    Attachment marker;
    marker.object = hero;
    marker.model = effectName("marker");
    marker.secondModel = effectName("box");
    marker.holdPoint = effectName("one_hand");
    // The names and the actor are valid, so the record gets as far as its numbers: an endless
    // scale and a pose entry that is not a number.
    marker.scale = kEndless;
    marker.pose[3] = kNotANumber;
    world.effects.attachments.push_back(marker);
    // Only success is asked for here, not what the call says it drew; the buffers below decide.
    ASSERT_TRUE(drawFreeModels(target, arena, scene()).ok());
    ASSERT_TRUE(drawAdditiveMeshes(target, arena, scene(), state.sprites).ok());
    EXPECT_EQ(brightest(target.colour), (std::array<uint32_t, 3>{}));
    EXPECT_EQ(brightest(target.additive), (std::array<uint32_t, 3>{}));
}

} // namespace
} // namespace qm::layer
