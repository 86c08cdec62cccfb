// The depth sources read from a World: the level object's planes and the
// depth sprites of its anims, read from the level's store.
#include "level/layer/raster/depth_fit.h"
#include "level/layer/raster/depth_sprites.h"

#include "core/world_harness.h"
#include "fixtures/depth_fixtures.h"
#include "loaders/store/io.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qm::layer {
namespace {

using testing::WorldHarness;

// Infinity stands for a pixel that no sprite has written.
constexpr float kWorldTestEmpty = std::numeric_limits<float>::infinity();

// Builds an object whose class declares exactly the given variables. The declarations go in before
// the object is made, because varById then looks the variables up on the object and its result is
// used unchecked. Each name must be one that names::find knows. The object is marked as drawn, so
// a test that wants it hidden clears the flag afterwards.
Object* depthObjectWith(WorldHarness& harness, std::string_view name, HostKind kind,
                   std::vector<std::pair<std::string_view, Value>> values)
{
    Class* cls = harness.makeClass(name);
    for (const auto& [variable, value] : values)
        (void)cls->declarations.push(harness.world.runtime.worldArena(), ClassDeclaration{variable, TypeKind::Other});
    Object* object = harness.make(name, kind, cls);
    for (const auto& [variable, value] : values) object->varById(*names::find(variable))->value = value;
    object->host->drawn = 1;
    return object;
}

TEST(DepthRange, ReadsTheLevelsPlanes)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::string_view, Value>> values;
        float range;
    };
    // The range is near_plane minus far_plane: 900 - 100.5 = 799.5. A text is read as a number
    // where it holds one, true counts as 1, and a missing plane or the text "far" counts as 0.
    const Row rows[] = {
        {"a text with a trailing space, no far plane", {{"near_plane", Value::ofString("12.5 ")}}, 12.5f},
        {"numbers", {{"near_plane", Value::ofInt(900)}, {"far_plane", Value::ofFloat(100.5f)}}, 799.5f},
        {"a bool and a text that is no number", {{"near_plane", Value::ofBool(true)}, {"far_plane", Value::ofString("far")}}, 1.0f},
        {"nothing", {}, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WorldHarness harness;
        const Object* level = depthObjectWith(harness, "level", HostKind::Level, row.values);
        const depthFit::DepthRange range = depthFit::depthRange(level);
        // The range is present even for the row without planes: the level object is enough, and
        // the value is then 0.
        EXPECT_TRUE(range.present);
        EXPECT_EQ(range.value, row.range);
    }
}

// A world and an asset store over a temporary folder with one sprite of two 2 × 1 frames. Members
// are destroyed in reverse order, so the store goes before the folder it reads from.
struct DepthSpriteWorld {
    WorldHarness harness;
    testing::StoreFolder folder;
    std::unique_ptr<AssetStore> store;

    DepthSpriteWorld()
    {
        harness.world.levelName = "L01";
        const fixtures::DepthFrame frames[] = {{2, 1, {100, 200}}, {2, 1, {300, 400}}};
        const std::vector<uint8_t> bytes = fixtures::depthSpriteFile(frames);
        // The folder name has to match levelName, since the sprite is looked up under the current
        // level.
        folder.text("levels/L01/sprites/door.spz", std::string(bytes.begin(), bytes.end()));
        store = std::make_unique<AssetStore>(systemIo());
        store->addMount(Mount::directory({.dir = folder.dir("")}));
    }

    // Returns the object so that a caller can change its host flags after it is made.
    Object* anim(std::string_view name, Value sprite, int32_t x, int32_t y, int32_t frame = 0)
    {
        return depthObjectWith(harness, name, HostKind::Anim,
                          {{"depth_sprite", sprite}, {"pos_x", Value::ofInt(x)}, {"pos_y", Value::ofInt(y)},
                           {"frame", Value::ofInt(frame)}});
    }
};

TEST(DepthSprites, VisibleAnimsPlaceTheirSpritesInListOrder)
{
    // The anims and the item that must not place anything each have their own two-pixel spot in
    // rows 1 to 3, so a sprite placed by mistake would show which rule failed. Those rules are the
    // "(null)" text, the drawn and deleted flags, a missing file, a value that is no text, and an
    // object that is no anim.
    DepthSpriteWorld scene;
    scene.anim("door1", Value::ofString("Door"), 0, 0);
    scene.anim("door2", Value::ofString("door"), 1, 0, -1);  // frame 1 over door1's second pixel
    scene.anim("nulled", Value::ofString("(null)"), 0, 1);
    scene.anim("hidden", Value::ofString("door"), 0, 2)->host->drawn = 0;
    scene.anim("gone", Value::ofString("door"), 2, 2)->host->deleted = 1;
    scene.anim("missing", Value::ofString("window"), 2, 1);
    scene.anim("number", Value::ofInt(5), 2, 3);
    depthObjectWith(scene.harness, "item", HostKind::Item, {{"depth_sprite", Value::ofString("door")}, {"pos_y", Value::ofInt(3)}});

    std::vector<float> keys(4 * 4, kWorldTestEmpty);
    DepthSpriteCache cache;
    const DepthMode mode = DepthMode::camera(1000.0f, 65536.0f, 0.0f);
    placeDepthSprites({keys, 4, 4, 4}, mode, scene.harness.world, scene.store.get(), cache, 0.0f, 0.0f);
    // A key here is 1000 - value. The first anim gives 900 and 800 at x = 0 and 1. The second, one
    // pixel to the right with values 300 and 400, gives 700 and 600, and its 700 takes the place
    // of the 800.
    const std::vector<float> expected{
        900.0f, 700.0f, 600.0f, kWorldTestEmpty,  //
        kWorldTestEmpty, kWorldTestEmpty, kWorldTestEmpty, kWorldTestEmpty,  //
        kWorldTestEmpty, kWorldTestEmpty, kWorldTestEmpty, kWorldTestEmpty,  //
        kWorldTestEmpty, kWorldTestEmpty, kWorldTestEmpty, kWorldTestEmpty,
    };
    EXPECT_EQ(keys, expected);
    // "Door" and "door" share one entry, stored under the lower-case name.
    ASSERT_EQ(cache.entries.size(), 2u);  // "door" once, "window" kept as not loaded
    EXPECT_TRUE(cache.entries.at("door").loaded);
    EXPECT_FALSE(cache.entries.at("window").loaded);

    // Depth mode none places nothing.
    std::vector<float> untouched(4 * 4, kWorldTestEmpty);
    // The cache already holds the loaded door, so it is the mode alone that keeps the buffer
    // empty.
    placeDepthSprites({untouched, 4, 4, 4}, DepthMode::none(), scene.harness.world, scene.store.get(), cache, 0.0f, 0.0f);
    EXPECT_EQ(untouched, std::vector<float>(16, kWorldTestEmpty));
}

} // namespace
} // namespace qm::layer
