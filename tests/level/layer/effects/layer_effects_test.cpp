// The effects a combat level draws into the layer: the sprite request's
// blend (by the request, else by the sprite's blend index through its 2-bit
// table) and the buffer it lands on, the records each kind reads, and what
// broken records draw: nothing, never a crash.
#include "level/layer/effects/layer_effects.h"
#include "level/layer/effects/layer_sprite.h"

#include "core/world/world.h"
#include "core/world_harness.h"
#include "level/layer/models/effect_sprite_fakes.h"
#include "loaders/levels/grid_file.h"
#include "core/objects/object_vars.h"
#include "level/layer/models/model_shapes.h"
#include "rules/lookups/published_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qm::layer {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Index 1 and 7 add, 0 and 2 blend normally, and 3 to 6 go to the screen buffer.
TEST(LayerSprites, TheBlendIndexPicksTheBufferThroughItsTable)
{
    const SpriteBlend expected[8] = {SpriteBlend::Normal, SpriteBlend::Additive,    SpriteBlend::Normal,
                                     SpriteBlend::Screen, SpriteBlend::Screen,      SpriteBlend::Screen,
                                     SpriteBlend::Screen, SpriteBlend::Additive};
    for (uint8_t index = 0; index < 8; ++index) EXPECT_EQ(blendOfIndex(index), expected[index]) << int(index);
    // 9 is binary 1001, and its low three bits are 001, so it gives the same answer as index 1.
    EXPECT_EQ(blendOfIndex(9), SpriteBlend::Additive);  // only the low three bits count
}

// Sprites "add" (additive), "alpha" (alpha) and "plain" (no tag), two frames
// each: "red" and "green"; a 160 × 120 target at scale 1 without scroll.
class LayerEffectScene : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    testing::MemoryModels memory;
    ModelCache models{memory.source()};
    fakes::EffectPictures pictures;
    TextureCache textures{pictures.source()};
    // Kept by the fixture and lent to each context, so sprites stay loaded from one draw to the
    // next within a test.
    EffectSprites sprites;
    LayerTarget target;
    // The floor point seen at pixel (80, 60), the middle of the target, which at() reads unless
    // told otherwise.
    std::array<float, 3> centre = fakes::floorPointAt(80.0f, 60.0f);

    void SetUp() override
    {
        // Besides "add", these are names the combat effects below rely on without a picture of
        // their own in the record, such as the flame of a burning tile.
        for (const char* name : {"add", "flame", "poswiata", "flare1"}) memory.descriptions[name] = "[add]\nred\ngreen\n";
        for (const char* name : {"alpha", "kula"}) memory.descriptions[name] = "[alpha]\nred\ngreen\n";
        for (const char* name : {"plain", "redcircle"}) memory.descriptions[name] = "red\ngreen\n";
        // "lost" is given no colour, so this sprite has a description but no picture that can be
        // loaded.
        memory.descriptions["broken"] = "[add]\nlost\n";
        pictures.colours["red"] = {200, 0, 0, 255};
        pictures.colours["green"] = {0, 200, 0, 255};
        ASSERT_TRUE(target.create(1, 160, 120, heapAllocator()).ok());
        // Lets sprites at any finite depth pass; a sprite hidden by old depth would look like one
        // that was skipped.
        std::fill(target.depth.data, target.depth.data + target.depth.count, kInfinity);
    }
    void TearDown() override { target.deinit(heapAllocator()); }

    // A new context for each draw, so its drawn flag speaks for that draw alone.
    SpriteContext context() { return {target, sprites, models, &textures, Camera{}}; }

    // A valid request at the middle of the target. Tests break or change one thing at a time;
    // fields not set here keep their defaults, such as no explicit blend.
    SpriteRequest request(std::string_view sprite, float size = 10.0f)
    {
        SpriteRequest out;
        out.sprite = sprite;
        out.x = centre[0];
        out.y = centre[1];
        out.z = centre[2];
        out.size = size;
        return out;
    }

    uint32_t at(const Buffer<uint32_t>& buffer, uint32_t x = 80, uint32_t y = 60) const
    {
        // Pixels are stored row by row: the default point is 60 * 160 + 80 = 9,680.
        return buffer.data[uint64_t{y} * target.width + x];
    }
    // Which buffers hold a pixel anywhere: main, additive, screen.
    std::array<bool, 3> touched() const
    {
        // One pixel that is not zero is enough to mark a buffer, so a sprite that spills into a
        // second buffer is caught as well as one in the wrong place.
        std::array<bool, 3> out{};
        for (uint64_t i = 0; i < uint64_t{target.width} * target.height; ++i) {
            out[0] = out[0] || target.colour.data[i] != 0;
            out[1] = out[1] || target.additive.data[i] != 0;
            out[2] = out[2] || target.screen.data[i] != 0;
        }
        return out;
    }
    void clearBuffers()
    {
        for (const Buffer<uint32_t>* buffer : {&target.colour, &target.additive, &target.screen})
            std::fill(buffer->data, buffer->data + buffer->count, 0u);
        std::fill(target.depth.data, target.depth.data + target.depth.count, kInfinity);
        target.resetRects();
        // The tests compare these flags with the buffers touched, so a flag left from the case
        // before would fail the next one.
        target.additiveUsed = target.screenUsed = false;
    }
};

TEST_F(LayerEffectScene, ASpriteLandsOnTheBufferOfItsBlend)
{
    struct Case {
        const char* what;
        std::function<void(SpriteRequest&)> change;
        std::array<bool, 3> buffers;  // main, additive, screen
    };
    // An explicit blend wins over the forced additive one, which wins over the sprite's own tag.
    // The explicit numbers are 0 for additive, 1 for normal and 2 for screen; 3 adds as well. An
    // untagged sprite goes to the screen buffer.
    const std::vector<Case> cases = {
        {"additive sprite", [](SpriteRequest& r) { r.sprite = "add"; }, {false, true, false}},
        {"alpha sprite", [](SpriteRequest& r) { r.sprite = "alpha"; }, {true, false, false}},
        {"untagged sprite", [](SpriteRequest& r) { r.sprite = "plain"; }, {false, false, true}},
        {"explicit normal", [](SpriteRequest& r) { r.sprite = "add", r.explicitBlend = 1, r.blend = 1; }, {true, false, false}},
        {"explicit additive", [](SpriteRequest& r) { r.sprite = "alpha", r.explicitBlend = 1, r.blend = 0; }, {false, true, false}},
        {"explicit screen", [](SpriteRequest& r) { r.sprite = "alpha", r.explicitBlend = 1, r.blend = 2; }, {false, false, true}},
        {"explicit 3 adds", [](SpriteRequest& r) { r.sprite = "plain", r.explicitBlend = 1, r.blend = 3; }, {false, true, false}},
        {"forced additive", [](SpriteRequest& r) { r.sprite = "plain", r.additiveForced = 1; }, {false, true, false}},
        {"explicit beats forced", [](SpriteRequest& r) { r.sprite = "plain", r.additiveForced = 1, r.explicitBlend = 1, r.blend = 2; }, {false, false, true}},
    };
    for (const Case& c : cases) {
        clearBuffers();
        // The sprite set here is only a start; each case puts in its own where it matters.
        SpriteRequest r = request("add");
        c.change(r);
        SpriteContext ctx = context();
        ASSERT_TRUE(drawSprite(ctx, r).ok()) << c.what;
        EXPECT_TRUE(ctx.drawn) << c.what;
        // Compares the three buffers together, so a sprite must land on the expected one and stay
        // off the other two.
        EXPECT_EQ(touched(), c.buffers) << c.what;
        EXPECT_EQ(target.additiveUsed, c.buffers[1]) << c.what;
        EXPECT_EQ(target.screenUsed, c.buffers[2]) << c.what;
    }
}

TEST_F(LayerEffectScene, TheFrameWrapsAndEffectBuffersTakeTheColourTimesTheAlpha)
{
    SpriteContext ctx = context();
    SpriteRequest r = request("add");
    r.frame = 3;  // of two: the green one
    r.alpha = 0.5f;
    ASSERT_TRUE(drawSprite(ctx, r).ok());
    const uint32_t pixel = at(target.additive);
    EXPECT_EQ(pixel & 0xFFu, 0u);
    // Green 200 times alpha 0.5 is 100; the margin of 2 leaves room for rounding.
    EXPECT_NEAR(double((pixel >> 8) & 0xFFu), 100.0, 2.0);

    // This buffer adds up, so the green of the first draw would otherwise stay under the second.
    clearBuffers();
    r.frame = 0;
    r.alpha = 7.0f;  // clamped to 1
    // Tints only the green channel, so the red picture must keep its full 200.
    r.g = 0.5f;
    ASSERT_TRUE(drawSprite(ctx, r).ok());
    // Unclamped, alpha 7 would push 200 far past what a byte holds, and the pixel could not read
    // 200.
    EXPECT_NEAR(double(at(target.additive) & 0xFFu), 200.0, 2.0);
}

TEST_F(LayerEffectScene, BrokenRequestsDrawNothing)
{
    struct Case {
        const char* what;
        std::function<void(SpriteRequest&)> change;
    };
    // Each of these is passed over, not reported: the draw returns success with drawn still false.
    // The broken sizes and points would otherwise reach the sum that places the sprite on the
    // target.
    const std::vector<Case> cases = {
        {"missing sprite", [](SpriteRequest& r) { r.sprite = "none"; }},
        {"sprite without pictures", [](SpriteRequest& r) { r.sprite = "broken"; }},
        {"empty name", [](SpriteRequest& r) { r.sprite = ""; }},
        {"size not a number", [](SpriteRequest& r) { r.size = kNaN; }},
        {"infinite size", [](SpriteRequest& r) { r.size = kInfinity; }},
        {"point not a number", [](SpriteRequest& r) { r.x = kNaN; }},
        {"infinite point", [](SpriteRequest& r) { r.z = -kInfinity; }},
    };
    for (const Case& c : cases) {
        SpriteRequest r = request("add");
        c.change(r);
        SpriteContext ctx = context();
        ASSERT_TRUE(drawSprite(ctx, r).ok()) << c.what;
        EXPECT_FALSE(ctx.drawn) << c.what;
        // The buffers are not cleared between cases, so a stray pixel from one case also fails
        // those after it.
        EXPECT_EQ(touched(), (std::array<bool, 3>{})) << c.what;
    }
}

// A combat World with one record of a kind: where its sprites land.
class CombatEffects : public LayerEffectScene {
protected:
    void SetUp() override
    {
        LayerEffectScene::SetUp();
        // The level's class is what makes this a combat World, the kind whose effects are drawn
        // here.
        world.currentLevel = harness.make("arena", HostKind::Level, harness.makeClass("combatlevel"));
    }
    // Clears, draws the World's effects once and tells which buffers were touched. It draws
    // whatever records are present, so a test has to remove one kind before it looks at the next.
    std::array<bool, 3> drawn()
    {
        clearBuffers();
        SpriteContext ctx = context();
        EXPECT_TRUE(drawLayerEffects(ctx, world, 1.0f).ok());
        return touched();
    }
};

TEST_F(CombatEffects, EachKindLandsOnTheBufferOfItsSpritesBlend)
{
    {  // a burning tile's flame: additive
        LevelGrid grid;
        grid.width = grid.height = 2;
        grid.xSize = grid.ySize = 10.0f;
        // Two columns of width 10, with the grid's centre fields set 10 short of the middle of the
        // target: column 1 of row 1 is then the cell that falls there.
        grid.centerX = centre[0] - 10.0f;
        grid.centerY = centre[1] - 10.0f;
        world.geometry.grid = grid;
        world.battle.active = 1;
        world.battle.columns = world.battle.rows = 2;
        world.battle.fireMap.assign(4, 0);
        EXPECT_EQ(drawn(), (std::array<bool, 3>{})) << "no fire";
        // In two columns, index 3 is row 3 / 2 = 1 and column 3 % 2 = 1, the cell placed at the
        // middle above.
        world.battle.fireMap[3] = 1;
        EXPECT_EQ(drawn(), (std::array<bool, 3>{false, true, false})) << "flame";
        // With one row left, row 1 is outside the battle although fireMap still holds its fire;
        // the bounds come from rows and columns, not from the map's size.
        world.battle.rows = 1;  // the cell beyond the battle's own rows
        EXPECT_EQ(drawn(), (std::array<bool, 3>{})) << "outside the fire map";
        // Puts the fire out, or its additive flame would show up in the results of the blocks
        // below.
        world.battle.active = 0;
        world.geometry.grid.reset();
    }
    {  // an explosion particle: its own sprite's blend, or its colour row's
        SpriteEffect particle;
        particle.sprite = effectName("alpha");
        particle.point = {centre[0], centre[1], centre[2]};
        particle.size = 60.0f;
        particle.intensity = 1.0f;
        world.effects.sprites.push_back(particle);
        EXPECT_EQ(drawn(), (std::array<bool, 3>{true, false, false})) << "particle";
        // A particle with a start delay left is not drawn yet, even though its picture, size and
        // intensity are valid.
        world.effects.sprites[0].startDelay = 3;
        EXPECT_EQ(drawn(), (std::array<bool, 3>{})) << "waiting particle";
        world.effects.sprites.clear();
    }
    {  // a blood burst: "redcircle", untagged, to the screen buffer; a flare adds
        ParticleBurst burst;
        burst.origin = {centre[0], centre[1], centre[2]};
        // One particle is in use, so marking particle 0 as done further down leaves the burst with
        // nothing to draw.
        burst.count = 1;
        burst.particles[0].size = 60.0f;
        world.effects.particleBursts.push_back(burst);
        EXPECT_EQ(drawn(), (std::array<bool, 3>{false, false, true})) << "blood";
        // The same record, now drawn with an additive sprite: the flag changes the picture, and
        // the buffer follows from that.
        world.effects.particleBursts[0].isFlare = 1;
        EXPECT_EQ(drawn(), (std::array<bool, 3>{false, true, false})) << "flare";
        world.effects.particleBursts[0].particles[0].done = 1;
        EXPECT_EQ(drawn(), (std::array<bool, 3>{})) << "dead particle";
        world.effects.particleBursts.clear();
    }
    {  // a trail
        AfterImage trail;
        trail.sprite = effectName("plain");
        trail.size = 60.0f;
        trail.alphaFactor = 0.5f;
        trail.count = 2;
        trail.ring[0] = {centre[0], centre[1], centre[2]};
        // Both points of the trail sit at the middle, so either one alone would mark the buffer.
        trail.ring[1] = trail.ring[0];
        world.effects.afterImages.push_back(trail);
        EXPECT_EQ(drawn(), (std::array<bool, 3>{false, false, true})) << "trail";
        // The trail has two points, and skipping two leaves none.
        world.effects.afterImages[0].skip = 2;
        EXPECT_EQ(drawn(), (std::array<bool, 3>{})) << "all skipped";
        world.effects.afterImages.clear();
    }
    {  // an attack ball: two "kula" (alpha) and a "poswiata" (additive)
        Projectile ball;
        ball.spriteName = effectName("kula");
        ball.ball = rows::BallLook{};
        ball.pos = {centre[0], centre[1], centre[2]};
        ball.meshScale = 1.0f;
        world.effects.projectiles.push_back(ball);
        // One record marks two buffers: "kula" is tagged alpha and goes to the main one,
        // "poswiata" adds.
        EXPECT_EQ(drawn(), (std::array<bool, 3>{true, true, false})) << "ball";
        // Stops both kinds of sprite at once, so neither buffer may be touched.
        world.effects.projectiles[0].done = true;
        EXPECT_EQ(drawn(), (std::array<bool, 3>{})) << "done";
        world.effects.projectiles.clear();
    }
}

// Puts several kinds of broken record in the World together and draws them in one pass. The pass
// must succeed, so one bad record may not stop it, and none may leave a pixel.
TEST_F(CombatEffects, RecordsWithBrokenNumbersDrawNothingOrTheirDefaults)
{
    SpriteEffect particle;
    particle.sprite = effectName("add");
    particle.point = {centre[0], centre[1], centre[2]};
    // The first record has a usable point but no usable size, and a frame that cannot be turned
    // into a picture number.
    particle.size = kNaN;
    particle.frame = kInfinity;
    particle.intensity = 1.0f;
    world.effects.sprites.push_back(particle);
    // push_back stored a copy, so these changes make a second record: its size is fine now, and
    // its point is the broken part.
    particle.size = 10.0f;
    particle.frame = -kInfinity;
    particle.point.x = kInfinity;
    world.effects.sprites.push_back(particle);

    ParticleBurst burst;
    burst.origin = {kNaN, 0.0f, 0.0f};
    burst.count = 255;  // beyond the 160 a burst holds
    // The particles get a usable size, so the burst is not passed over for that and has to cope
    // with its origin and its count.
    for (BurstParticle& p : burst.particles) p.size = 10.0f;
    world.effects.particleBursts.push_back(burst);

    AfterImage trail;
    trail.sprite = effectName("add");
    trail.size = kInfinity;
    trail.count = 255;
    trail.head = 250;
    // Full strength, so the trail is not left out merely for being transparent.
    trail.alphaFactor = 1.0f;
    world.effects.afterImages.push_back(trail);

    Projectile ball;
    ball.spriteName = effectName("kula");
    ball.charge = true;
    ball.ballMs = 0.0f;  // a zero divisor: the tunable's time
    // The time falls back to a usable value, so the broken position is what keeps the ball from
    // being drawn.
    ball.pos = {kNaN, centre[1], centre[2]};
    world.effects.projectiles.push_back(ball);

    MorphGlow glow;
    glow.radialAcceleration = kInfinity;
    // With one spark active, the endless acceleration has something to act on.
    glow.sparks[0].active = 1;
    world.effects.morphs.push_back(glow);

    EXPECT_EQ(drawn(), (std::array<bool, 3>{}));
}

// The row's link list is uneven on purpose: blanks around "one_hand", an empty entry at the start
// and in the middle, and "lost", which gives no usable point on this figure. The flame must still
// burn at the one good link.
TEST_F(CombatEffects, FlamesBurnAtTheGlowRowsPointsOfShownActors)
{
    // The rows published as a project's, read from their source.
    testing::RowCalls calls(std::string(R"(Glow(fighter = "wolf", effect = "add", links = ", one_hand ,,lost ", size = 40))") + ";");
    // The store works in the arena of calls, so calls has to outlive it.
    rows::RowStore store(calls.arena);
    for (const CallExpr* call : calls.calls) {
        rows::ReadContext read{calls.arena};
        // Each row has to be read into the store before lookupTables() hands the tables over for
        // publishing.
        ASSERT_TRUE(store.addLookupRow(*call, read).ok());
    }
    testing::TestCatalogue catalogue;
    harness.rules.setCatalogue(catalogue);
    harness.rules.setProjectRules(true);
    ASSERT_TRUE(harness.rules.publishLookup(store.lookupTables()).ok());

    CachedModel figure = shapes::prepared(shapes::twoNodeFigure(""));
    // The cache gets the address of figure, which therefore has to live through the draws below.
    models.put("figure", &figure);
    Class* cls = harness.makeClass("wolf_class", {{"x", TypeKind::Float},
                                                  {"y", TypeKind::Float},
                                                  {"z", TypeKind::Float},
                                                  {"angle", TypeKind::Float},
                                                  {"mesh", TypeKind::String}});
    // The object is named "wolf", as the fighter in the row is; its class has a different name.
    Object* wolf = harness.make("wolf", HostKind::Actor, cls);
    objectVars::setPosition(*wolf, centre[0], centre[1], 0.0f);
    objectVars::angle(*wolf)->value = Value::ofFloat(0.0f);
    objectVars::mesh(*wolf)->value = Value::ofString("figure");
    wolf->host->actor.placed = 1;

    struct Case {
        const char* what;
        std::function<void(Object&)> change;
        bool lit;
    };
    // The first case changes nothing and proves that the flame is lit, so the dark cases below can
    // be put down to their one change.
    const std::vector<Case> cases = {
        {"shown", [](Object&) {}, true},
        {"faded away", [](Object& o) { o.host->actor.fadedAway = 1; }, false},
        {"not placed", [](Object& o) { o.host->actor.placed = 0; }, false},
        {"disabled", [](Object& o) { o.enabled = 0; }, false},
        {"without its model", [](Object& o) { objectVars::mesh(o)->value = Value::ofString("gone"); }, false},
    };
    for (const Case& c : cases) {
        // One actor serves the whole list, so what the cases change is set back first. A new case
        // that touches another field needs its reset here too.
        wolf->host->actor.fadedAway = 0;
        wolf->host->actor.placed = 1;
        wolf->enabled = 1;
        objectVars::mesh(*wolf)->value = Value::ofString("figure");
        c.change(*wolf);
        // "add" is additive, so a lit flame shows in the second buffer and the other two stay
        // empty either way.
        EXPECT_EQ(drawn(), (std::array<bool, 3>{false, c.lit, false})) << c.what;
    }
}

} // namespace
} // namespace qm::layer
