/*
 * Checks how objects of a World become drawn models: opacity and frost rules, item flashing,
 * weapon holding, the frame's light list, and the actor and item draws themselves. The pure
 * functions are tested with tables of inputs, the rest through ObjectModelScene, which owns a
 * world, a model cache, a target and the state kept between frames. In a full frame shadowGeometry
 * runs first and leaves posed actors in that state, drawActors then takes them, and rasterShadows
 * comes last. The arena is reset at the start of such a frame, while the pose and frost maps live
 * on until another World is followed.
 */
#include "level/layer/models/layer_lights.h"
#include "level/layer/models/object_models.h"
#include "level/layer/models/shadow_casts.h"
#include "level/layer/raster/raster_pool.h"
#include "level/layer/raster/shadow_raster.h"

#include "core/objects/object_vars.h"
#include "level/models/model_cache.h"

#include "../../../core/world_harness.h"
#include "level/layer/raster/counting_new.h"
#include "model_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>

#include <cmath>

namespace qm::layer {
namespace {

// The expected numbers fit 0.06 of opacity per count: mode 3 gives 1 - 0.06 * 10 = 0.4 and 1 -
// 0.06 * 5 = 0.7, mode 2 gives 0.06 * 11 = 0.66 and 0.06 * 9 = 0.54. The results under 0.6 become
// ghosts and those over it are drawn with that alpha. The alpha byte counts in modes 0 and 1 here:
// a 0 in modes 2 and 3 doesn't hide the actor.
TEST(ObjectModels, FadesGiveOpacityGhostsOrNothing)
{
    struct Case {
        uint8_t mode;
        uint32_t counter;
        uint8_t alpha;
        ActorOpacity expected;
    };
    const Case cases[] = {
        {0, 0, 255, {false, 1.0f, false, 0.0f}},
        {0, 0, 0, {true, 0.0f, false, 0.0f}},         // not drawn at all
        {1, 5, 128, {false, 128.0f / 255, false, 0}},  // shocked: the fade alpha
        {3, 10, 0, {false, 1.0f, true, 0.4f}},         // fading out, a = 0.4: a ghost
        {3, 5, 255, {false, 0.7f, false, 0.0f}},
        {2, 11, 0, {false, 0.66f, false, 0.0f}},       // fading in past 0.6: drawn translucent
        {2, 9, 0, {false, 1.0f, true, 0.54f}},
        {2, 100, 0, {false, 1.0f, false, 0.0f}},       // k capped at 1
    };
    for (const Case& c : cases) {
        const ActorOpacity got = actorOpacity(c.mode, c.counter, c.alpha);
        EXPECT_EQ(got.skip, c.expected.skip) << int(c.mode) << "/" << c.counter;
        EXPECT_EQ(got.ghost, c.expected.ghost) << int(c.mode) << "/" << c.counter;
        // A result carries its number in alpha or in fade depending on ghost, so only the one that
        // applies is compared.
        if (!got.skip && !got.ghost) {
            EXPECT_NEAR(got.alpha, c.expected.alpha, 1e-5f) << int(c.mode) << "/" << c.counter;
        }
        if (got.ghost) {
            EXPECT_NEAR(got.fade, c.expected.fade, 1e-5f) << int(c.mode) << "/" << c.counter;
        }
    }
}

TEST(ObjectModels, FrostCreepsTowardItsTargetAndPicksItsTexture)
{
    // Drawn every tick, a frozen fighter reaches 4 after 8 ticks.
    float level = 0.0f;
    // Each tick moves the level by half a unit, so seven ticks give 3.5 and the eighth lands on 4.
    for (int tick = 0; tick < 7; ++tick) level = stepFrost(level, 4.0f, 1);
    EXPECT_FLOAT_EQ(level, 3.5f);
    EXPECT_FLOAT_EQ(stepFrost(level, 4.0f, 1), 4.0f);
    // Draws 30 or more ticks apart jump by 15 at most, capped at the target.
    EXPECT_FLOAT_EQ(stepFrost(0.0f, 4.0f, 90), 4.0f);
    // Thawing runs at the same rate, 4 - 3 * 0.5 = 2.5, and the long gap after it stops at the
    // target instead of passing below 0.
    EXPECT_FLOAT_EQ(stepFrost(4.0f, 0.0f, 3), 2.5f);
    EXPECT_FLOAT_EQ(stepFrost(2.5f, 0.0f, 1000), 0.0f);

    // The slot falls as frost rises: it equals 4 less the whole part of the level, so 2.5 gives 4
    // - 2 = 2 and 4.0 gives 0. Below 1 there is no frost texture at all.
    const std::pair<float, std::optional<size_t>> slots[] = {
        {0.0f, std::nullopt}, {0.9f, std::nullopt}, {1.0f, 3}, {2.5f, 2}, {3.0f, 1}, {4.0f, 0}};
    for (const auto& [frost, slot] : slots) EXPECT_EQ(frostSlot(frost), slot) << frost;
}

TEST(ObjectModels, ItemsNearThePartyPulseBetweenTheMinimumAndFull)
{
    const FlashTunables defaults;
    // Both start at the opposite end of the range, so the first sample replaces them.
    float lowest = 1.0f, highest = 0.0f;
    for (uint64_t tick = 0; tick < 200; ++tick) {
        const float brightness = pulse(defaults, tick);
        lowest = std::min(lowest, brightness);
        highest = std::max(highest, brightness);
    }
    EXPECT_NEAR(lowest, 0.4f, 1e-3f);
    // The tolerance is wider than for the minimum: the pulse is sampled at whole ticks, which may
    // miss the exact peak, while tick 0 sits on the minimum itself.
    EXPECT_NEAR(highest, 1.0f, 1e-2f);
    EXPECT_FLOAT_EQ(pulse(defaults, 0), 0.4f);
}

// A World with a box-shaped actor and a box-shaped item, drawn by the models step.
class ObjectModelScene : public ::testing::Test {
protected:
    // Must be declared before world, which is a reference into it.
    testing::WorldHarness harness;
    World& world = harness.world;
    // Is handed addresses of meshes, so a mesh put here has to live until the last draw that uses
    // its name.
    ModelCache models;
    CachedModel box = shapes::prepared(shapes::boxModel(100, 200, 100, "white"));
    // Carries poses, frost levels and the posed actors from one call to the next; a test wanting
    // an independent draw needs its own.
    ModelLayerState state;
    FrameArena arena{heapAllocator()};
    LayerTarget target;

    void SetUp() override
    {
        models.put("box", &box);
        ASSERT_TRUE(target.create(1, 160, 120, heapAllocator()).ok());
        // Infinite depth marks a pixel nothing has been drawn to, which drawnPixels later relies
        // on to count coverage.
        std::fill(target.depth.data, target.depth.data + target.depth.count, std::numeric_limits<float>::infinity());
        // The scroll is not zero, so a screen box stored without it would differ from the expected
        // one.
        target.scrollX = 10.0f;
        target.scrollY = 5.0f;
    }
    void TearDown() override { target.deinit(heapAllocator()); }

    // Makes a class under the object's own name, so callers pass a different name for each object.
    // The object stands at height 0 with angle 0 and wears the box mesh.
    Object* object(std::string_view name, HostKind kind, float x, float y)
    {
        Class* cls = harness.makeClass(name, {{"x", TypeKind::Float},
                                              {"y", TypeKind::Float},
                                              {"z", TypeKind::Float},
                                              {"angle", TypeKind::Float},
                                              {"place", TypeKind::Int},
                                              {"mesh", TypeKind::String},
                                              {"classic_id", TypeKind::Int}});
        Object* made = harness.make(name, kind, cls);
        objectVars::setPosition(*made, x, y, 0.0f);
        objectVars::angle(*made)->value = Value::ofFloat(0.0f);
        objectVars::mesh(*made)->value = Value::ofString("box");
        // Without this drawActors passes over the actor, as the "not placed" case shows.
        made->host->actor.placed = 1;
        return made;
    }

    // The kept state goes in by name here; the test that compares two targets builds the same
    // scene around a second state.
    ObjectScene scene() { return {world, models, nullptr, state, Camera{}, 1.0f, false, 0}; }

    // Actors of the two-node figure (put in the cache as "figure") holding
    // the box, 30 apart from x, that cross-fade between their poses.
    std::vector<Object*> walkers(const CachedModel& figure, int count, float x)
    {
        // Stores the address only for as long as the caller's figure exists, so the figure must
        // outlive the draws.
        models.put("figure", &figure);
        std::vector<Object*> made;
        for (int i = 0; i < count; ++i) {
            Object* actor = object("walker" + std::to_string(i), HostKind::Actor, x + 30.0f * static_cast<float>(i), 40.0f);
            objectVars::mesh(*actor)->value = Value::ofString("figure");
            actor->host->heldWeapon = {"box", 0, 1};
            actor->host->actor.blended = 1;
            made.push_back(actor);
        }
        return made;
    }

    // The walkers' blend counters at `frame`: a change every 11 frames, counting down from 10.
    void crossFade(std::span<Object* const> actors, uint32_t frame)
    {
        for (Object* actor : actors) {
            ActorState& anim = actor->host->actor;
            // The remainder is 0 to 10, so the unsigned subtraction never wraps. At frame 25 it is
            // 3, giving counter 7 and previous frame 1; at frames 0, 11 and 22 it is 0, giving
            // counter 10 and one more change.
            anim.blendCounter = 10 - frame % 11;
            if (frame % 11 == 0) ++anim.changeCount;
            anim.previousModelFrame = frame % 4;
        }
        world.tickCounter = frame;
    }
};

TEST_F(ObjectModelScene, ActorsThatStandInTheLevelAreDrawnAndKeepTheirScreenBox)
{
    struct Case {
        const char* name;
        // Applied to a fresh actor that would otherwise be drawn, so each case differs from
        // "standing" by its own change.
        std::function<void(Object&)> change;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"standing", [](Object&) {}, true},
        {"not placed", [](Object& o) { o.host->actor.placed = 0; }, false},
        {"deleted", [](Object& o) { o.host->deleted = 1; }, false},
        {"disabled", [](Object& o) { o.enabled = 0; }, false},
        {"riding another", [](Object& o) { o.host->actor.riderLink.on = 1; }, false},
        {"faded away", [](Object& o) { o.host->actor.fadeAlpha = 0; }, false},
        {"fading out as a ghost", [](Object& o) { o.host->actor.fadeMode = 3; o.host->actor.fadeCounter = 10; }, true},
    };
    for (const Case& c : cases) {
        Object* actor = object(std::string("hero_") + c.name, HostKind::Actor, 90.0f, 40.0f);
        // Marker values: a skipped actor must still have x0 = 1 afterwards, and a drawn one must
        // have them replaced.
        actor->host->screenBox = {1, 2, 3, 4, 1};
        c.change(*actor);
        DrawnBounds selected;
        // The bounds of the actor with this name are returned in selected, which is why each case
        // names its own actor.
        world.selectedHero = actor->name;
        const Result<bool> drawn = drawActors(target, arena, scene(), selected);
        // Stops here on failure, since the next line reads the value out of the result.
        ASSERT_TRUE(drawn.ok()) << c.name;
        EXPECT_EQ(*drawn, c.drawn) << c.name;
        const ScreenBox& box = actor->host->screenBox;
        if (c.drawn) {
            EXPECT_EQ(box.valid, 1) << c.name;
            // The target's bounds are relative to the scrolled view, while the kept box has the
            // scroll of 10 and 5 added back.
            EXPECT_FLOAT_EQ(box.x0, target.boundsMin[0] + 10.0f) << c.name;
            EXPECT_FLOAT_EQ(box.y1, target.boundsMax[1] + 5.0f) << c.name;
            EXPECT_TRUE(selected.valid) << c.name;
            EXPECT_FLOAT_EQ(selected.minX, target.boundsMin[0]) << c.name;
        } else {
            EXPECT_EQ(box.x0, 1.0f) << c.name;  // skipped objects keep their last box
            EXPECT_FALSE(selected.valid) << c.name;
        }
        actor->host->deleted = 1;  // out of the next case's way
    }
}

// In battle a fighter's weapon is drawn in its hands only when its rules row
// lets it hold that weapon; refused, the hands stay empty as without one.
TEST_F(ObjectModelScene, AFightersWeaponIsHeldOnlyWhenItsRowAcceptsIt)
{
    // The figure has a node that can hold something, unlike the plain box the fixture gives to its
    // objects.
    CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    models.put("figure", &figure);
    const std::array<int32_t, 1> refused{5};
    rows::HiddenWeaponsRow row;
    // The row applies through the id 42, the same number each fighter below gets as its
    // classic_id.
    row.hero = {"", 42};
    row.weaponIds = refused;
    const std::array<rows::HiddenWeaponsRow, 1> published{row};
    rows::RowTables tables;
    // The table takes a raw address and a row count; the arrays behind it are locals that last to
    // the end of the test.
    tables.lists[static_cast<size_t>(rows::LookupSlot::HiddenWeapons)] = {
        reinterpret_cast<const std::byte*>(published.data()), published.size()};
    ASSERT_TRUE(harness.rules.publishLookup(tables).ok());
    world.battle.active = 1;

    // The pixels drawn for the fighter holding a weapon of that classic id; 0: none.
    const auto drawnPixels = [&](int32_t weaponId) {
        // The weapon id makes the object names, and so their classes, different on each call.
        const std::string suffix = std::to_string(weaponId);
        Object* fighter = object("fighter" + suffix, HostKind::Actor, 90.0f, 40.0f);
        objectVars::mesh(*fighter)->value = Value::ofString("figure");
        (void)setVarInt<"classic_id">(*fighter, 42);
        BattleFighter entry{.object = fighter};
        // With id 0 the entry has no weapon object, which gives the empty-handed figure to compare
        // against.
        if (weaponId != 0) {
            entry.weapon = object("weapon" + suffix, HostKind::Weapon, 0.0f, 0.0f);
            (void)setVarInt<"classic_id">(*entry.weapon, weaponId);
        }
        world.battle.fighters.push_back(entry);
        arena.reset();
        // Clears the previous fighter's depth, so the count covers this draw alone. The fighters
        // stand at the same place, which makes their counts comparable.
        std::fill(target.depth.data, target.depth.data + target.depth.count, std::numeric_limits<float>::infinity());
        DrawnBounds selected;
        EXPECT_TRUE(drawActors(target, arena, scene(), selected).ok()) << weaponId;
        fighter->host->deleted = 1;  // out of the next draw's way
        // Drops the entry together with its pointers before the next fighter is added.
        world.battle.fighters.clear();
        return std::count_if(target.depth.data, target.depth.data + target.depth.count,
                             [](float depth) { return depth != std::numeric_limits<float>::infinity(); });
    };
    const auto bare = drawnPixels(0);
    EXPECT_GT(bare, 0);
    // Id 6 is not listed in the row, so the weapon adds pixels to the bare figure; id 5 is listed
    // and must give exactly the bare count.
    EXPECT_GT(drawnPixels(6), bare);
    EXPECT_EQ(drawnPixels(5), bare);
}

TEST_F(ObjectModelScene, FlashTunablesThatAreNoNumberTakeTheirDefaults)
{
    using tunables::Value;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        // The same value is stored under all three names, so one case checks all three readings.
        Value given;
        FlashTunables read;
    };
    // NaN and both infinities fall back to 1700, 0.4 and 4. Finite values pass through as given,
    // an integer as its float: even a minimum of 900 is not limited here.
    const Case cases[] = {
        {Value::ofFloat(nan), {1700.0f, 0.4f, 4.0f}},
        {Value::ofFloat(inf), {1700.0f, 0.4f, 4.0f}},
        {Value::ofFloat(-inf), {1700.0f, 0.4f, 4.0f}},
        {Value::ofInt(900), {900.0f, 900.0f, 900.0f}},
        {Value::ofFloat(0.25f), {0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        // Each put replaces the value of the case before it, so a default after a bad value shows
        // that nothing earlier is remembered.
        for (const char* name : {"flash_range", "flash_min", "flash_speed"})
            ASSERT_TRUE(harness.rules.tunables().put(name, c.given).ok());
        const FlashTunables read = flashTunables(world);
        EXPECT_EQ(read.range, c.read.range);
        EXPECT_EQ(read.minimum, c.read.minimum);
        EXPECT_EQ(read.speed, c.read.speed);
    }
}

// Poses and frost levels are kept by object address: a World that follows
// another may put an object where an old one was, so they start empty.
TEST_F(ObjectModelScene, AnotherWorldEmptiesTheKeptPosesAndFrost)
{
    Object* actor = object("hero", HostKind::Actor, 90.0f, 40.0f);
    state.follow(&world);
    DrawnBounds selected;
    ASSERT_TRUE(drawActors(target, arena, scene(), selected).ok());
    // Put in by hand so that both maps have an entry to lose when the world changes.
    state.frost[actor] = 3.0f;
    EXPECT_FALSE(state.poses.empty());
    // Following the same world again must keep everything, as otherwise a cross-fade would lose
    // its starting pose.
    state.follow(&world);
    EXPECT_FALSE(state.poses.empty());
    // The first world still exists at this point, so the second one can't have the same address.
    testing::WorldHarness other;
    state.follow(&other.world);
    EXPECT_TRUE(state.poses.empty());
    EXPECT_TRUE(state.frost.empty());
}

// After the first frames have grown the arena and the pose buffers, a frame
// of cross-fading skinned actors with held parts, an item and the shadows
// allocates nothing.
TEST_F(ObjectModelScene, AFrameAfterTheFirstAllocatesNothing)
{
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    const std::vector<Object*> actors = walkers(figure, 3, 60.0f);
    (void)object("lantern", HostKind::Item, 120.0f, 60.0f);
    const RasterPool pool(nullptr);
    for (uint32_t frame = 0; frame < 60; ++frame) {
        // Changes fall on frames 0, 11 and 22, so three have passed when counting starts. Frames
        // 25 to 59 then include those at 33, 44 and 55, so starting a new blend is measured too.
        if (frame == 25) countingNew::start();  // after a change has used both pose buffers
        crossFade(actors, frame);
        // Returns the last frame's memory for reuse; without it the arena would have to keep
        // growing.
        arena.reset();
        target.resetRects();
        std::memset(target.mask.data, 0, target.mask.count);
        // A group keeps the first floor height it was given, so groups left from the last frame
        // would hold on to old floors.
        target.shadowGroups = {};
        const ShadowScene shadows{world, models, state, 1.0f, {90.0f, 20.0f, 600.0f}};
        // Comes before the draws because it makes the poses and vertices that drawActors takes
        // over.
        ASSERT_TRUE(shadowGeometry(target, arena, shadows).ok());
        ASSERT_TRUE(drawItems(target, arena, scene()).ok());
        DrawnBounds selected;
        ASSERT_TRUE(drawActors(target, arena, scene(), selected).ok());
        // Uses up the triangles shadowGeometry listed, so the list doesn't grow from frame to
        // frame.
        ASSERT_TRUE(rasterShadows(target, arena, pool, Camera{}, 0.6f, 0.0f).ok());
    }
    // The actors, the pool and the scene were made before counting began; the count covers only
    // the work of the frames.
    EXPECT_EQ(countingNew::stop(), 0u);
    EXPECT_FALSE(state.poses.empty());
}

// The actors' draw takes the poses and skinned vertices the shadow pass made
// in the same frame: cross-fading actors (one standing above the light, so
// posed there but not skinned) and a ghost are drawn byte for byte as they
// are without a shadow pass before them.
TEST_F(ObjectModelScene, ActorsDrawAsTheyWouldWithoutTheShadowPassBeforeThem)
{
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    // The walkers stand at x = 40, 70, 100 and 130. They share a starting mesh, and the lines
    // below turn three of them into the special cases.
    const std::vector<Object*> actors = walkers(figure, 4, 40.0f);
    objectVars::mesh(*actors[1])->value = Value::ofString("box");
    // Height 700 is above the shadow light at 600, so this actor takes the path where it is posed
    // but not skinned by the shadow pass.
    objectVars::setPosition(*actors[2], 100.0f, 40.0f, 700.0f);
    actors[3]->host->actor.fadeMode = 3;
    actors[3]->host->actor.fadeCounter = 10;
    // A separate state, so the plain draw can't pick up poses the shadow pass left in the
    // fixture's one.
    ModelLayerState alone;
    LayerTarget plain;
    ASSERT_TRUE(plain.create(1, 160, 120, heapAllocator()).ok());
    // The two targets need equal scroll for their pixels to line up.
    plain.scrollX = target.scrollX;
    plain.scrollY = target.scrollY;
    // Twenty-four frames span changes at 0, 11 and 22, so two whole cross-fades and the start of a
    // third are compared.
    for (uint32_t frame = 0; frame < 24; ++frame) {
        crossFade(actors, frame);
        for (LayerTarget* drawn : {&target, &plain}) {
            std::fill_n(drawn->depth.data, drawn->depth.count, std::numeric_limits<float>::infinity());
            std::fill_n(drawn->colour.data, drawn->colour.count, 0u);
            drawn->resetRects();
        }
        // Reset once for both draws, since they share the arena within the frame.
        arena.reset();
        const ShadowScene shadows{world, models, state, 1.0f, {90.0f, 20.0f, 600.0f}};
        ASSERT_TRUE(shadowGeometry(target, arena, shadows).ok());
        // All four count, including the one above the light.
        EXPECT_EQ(state.posedActors.size(), 4u);
        DrawnBounds selected;
        ASSERT_TRUE(drawActors(target, arena, scene(), selected).ok());
        // drawActors empties the list, so one frame's poses can't be taken for those of the next.
        EXPECT_TRUE(state.posedActors.empty());
        // The second draw writes to the same actors' boxes, so the first draw's values are saved
        // before it.
        std::vector<float> boxes;
        for (Object* actor : actors) boxes.push_back(actor->host->screenBox.x0);
        const ObjectScene plainScene{world, models, nullptr, alone, Camera{}, 1.0f, false, 0};
        ASSERT_TRUE(drawActors(plain, arena, plainScene, selected).ok());
        ASSERT_TRUE(std::equal(target.colour.data, target.colour.data + target.colour.count, plain.colour.data)) << frame;
        ASSERT_EQ(std::memcmp(target.depth.data, plain.depth.data, target.depth.count * sizeof(float)), 0) << frame;
        for (size_t i = 0; i < actors.size(); ++i) EXPECT_EQ(actors[i]->host->screenBox.x0, boxes[i]) << frame;
    }
    plain.deinit(heapAllocator());
}

TEST_F(ObjectModelScene, TheLightListTakesTheLevelsLightsThenFlashesThenShockedActors)
{
    Object* shocked = object("shocked", HostKind::Actor, 50.0f, 60.0f);
    // Mode 1 is what adds an actor's light; the calm actor below has no such mode, and the count
    // of two lights shows it adds none.
    shocked->host->actor.fadeMode = 1;
    shocked->host->actor.shockLightLevel = 100.0f;
    shocked->host->actor.shockLightRange = 200.0f;
    Object* calm = object("calm", HostKind::Actor, 10.0f, 10.0f);
    (void)calm;
    Flash flash;
    flash.position = {1, 2, 3};
    flash.red = 0.5f;
    flash.radius = 40.0f;
    world.effects.flashes.push_back(flash);

    // Without a lights file: the default colours, the flash, then the shocked actor.
    ASSERT_TRUE(frameLights(target, arena, std::nullopt, world).ok());
    ASSERT_EQ(target.lights.size(), 2u);
    EXPECT_EQ(target.ambient, (std::array<float, 3>{0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(target.directional, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(target.lights[0].x, 1.0f);
    EXPECT_EQ(target.lights[0].r, 0.5f);
    EXPECT_EQ(target.lights[0].radius, 40.0f);
    // The shock light is scaled by it: height 100 * 0.15 = 15 and radius 200 * 0.15 = 30.
    const float levelScale = 0.15f;  // no level object
    EXPECT_EQ(target.lights[1].x, 50.0f);
    EXPECT_FLOAT_EQ(target.lights[1].z, 100.0f * levelScale);
    EXPECT_FLOAT_EQ(target.lights[1].radius, 200.0f * levelScale);
    EXPECT_EQ(target.lights[1].b, 1.0f);

    // With one: its colours and its lights first, in file order.
    LevelLights level;
    level.omni = {{{9, 8, 7}, {1, 1, 1}, 50}, {{6, 5, 4}, {0, 1, 0}, 60}};
    level.ambient = {0.1f, 0.2f, 0.3f};
    level.directionalColor = {0.4f, 0.5f, 0.6f};
    ASSERT_TRUE(frameLights(target, arena, level, world).ok());
    // Two level lights, one flash and one shocked actor. The list is rebuilt on each call;
    // appending to the earlier two would have given six.
    ASSERT_EQ(target.lights.size(), 4u);
    EXPECT_EQ(target.ambient, level.ambient);
    EXPECT_EQ(target.directional, level.directionalColor);
    EXPECT_EQ(target.lights[0].x, 9.0f);
    EXPECT_EQ(target.lights[1].radius, 60.0f);
    EXPECT_EQ(target.lights[2].radius, 40.0f);
}

TEST_F(ObjectModelScene, OnlyItemsLyingInTheLevelAreDrawn)
{
    Object* lying = object("lantern", HostKind::Item, 90.0f, 40.0f);
    Object* carried = object("ration", HostKind::Item, 60.0f, 10.0f);
    // Place 1 takes the item out of the level, so it keeps an invalid screen box while the other
    // gets one.
    objectVars::setPlace(*carried, 1);
    const Result<bool> drawn = drawItems(target, arena, scene());
    ASSERT_TRUE(drawn.ok());
    EXPECT_TRUE(*drawn);
    EXPECT_EQ(lying->host->screenBox.valid, 1);
    EXPECT_EQ(carried->host->screenBox.valid, 0);
    // The top byte is alpha, so this counts fully opaque pixels and shows that the lantern really
    // reached the colour buffer.
    const uint32_t opaque = static_cast<uint32_t>(std::count_if(
        target.colour.data, target.colour.data + target.colour.count, [](uint32_t p) { return (p >> 24) == 255; }));
    EXPECT_GT(opaque, 50u);
}

} // namespace
} // namespace qm::layer
