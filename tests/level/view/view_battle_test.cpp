// The battle view's tile marks drawn into a target and read back, on a grid
// of 16-pixel tiles seen straight from above (tile (c, r) covers the pixels
// 16c..16c+15, 16r..16r+15).
#include "level/view/view_battle.h"

#include "core/world/world.h"
#include "core/world_harness.h"
#include "level/view/battle_marks_state.h"
#include "level/textures/image_textures.h"
#include "level/models/model_cache.h"
#include "level/model_fakes.h"
#include "level/textures/texture_cache.h"
#include "level/textures/sprite_textures.h"
#include "level/view/view_overlays.h"
#include "level/view/view_rings.h"
#include "level/view/view_tunables.h"
#include "loaders/textures/renderer_fixture.h"
#include "rules/rows/row_tables.h"
#include "core/objects/object_vars.h"
#include "core/grid/attack_zone.h"
#include "level/view/grid_reveal.h"
#include "script/runtime/hook_families.h"

#include "battle_fixture.h"
#include "top_down_camera.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace qm::view {
namespace {

// The target is exactly the grid in pixels: 20 columns of 16 make 320 and 15 rows of 16 make 240.
// If one pair changes, the other must follow, or tile() would look outside the pixels read back.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr uint32_t kColumns = 20;
constexpr uint32_t kRows = 15;

// Allows each channel to be off by one, because colours go from floats to bytes along the way and
// may round either way. Alpha is compared as well, so a check that does not care about it passes 0
// on both sides.
bool near(platform::Colour a, platform::Colour b)
{
    auto close = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)) <= 1; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

// Rounds to the nearest byte, halves upwards: an opacity of 0.5 gives 127.5 and so 128, the alpha
// several tests expect. Nothing is clamped, so the channel has to lie in 0 to 1.
uint8_t byteOf(float channel) { return static_cast<uint8_t>(std::lround(channel * 255.0f)); }

platform::Colour bytesOf(platform::FColour colour)
{
    return {byteOf(colour.r), byteOf(colour.g), byteOf(colour.b), byteOf(colour.a)};
}

// Zero alpha is what sets an untouched pixel apart from a mark. A black mark with some alpha still
// differs from this value.
constexpr platform::Colour kClear{0, 0, 0, 0};

// Gives each test a world with an open battle and a transparent texture as render target. A test
// draws, calls readBack() and then asks pixel(), tile() or markedTiles(), which look at the copied
// bytes and not at the target.
class BattleViewTest : public testing::RendererTest {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    BattleState& battle = world.battle;
    level::PlayState state;
    // Optional because it can only be created once SetUp has a renderer. The renderer is given a
    // pointer into it, so it must stay in place until TearDown unsets the target; members are
    // destroyed after that.
    std::optional<platform::Texture> target;
    std::vector<uint8_t> pixels;

    void SetUp() override
    {
        testing::RendererTest::SetUp();
        world.camera = testing::topDownCamera();
        LevelGrid grid;
        grid.width = kColumns;
        grid.height = kRows;
        grid.xSize = 16.0f;
        grid.ySize = 16.0f;
        grid.cells.assign(size_t{kColumns} * kRows, 0);
        world.geometry.grid = grid;
        testing::openBattle(battle, kColumns, kRows);
        state.world = &world;
        auto made = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                              platform::TextureAccess::Target, kWidth, kHeight);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
        ASSERT_TRUE(made.ok());
        target.emplace(std::move(made).value());
        ASSERT_TRUE(renderer().setTarget(&*target).ok());
        // The tests compare plain colour and alpha, such as {51, 255, 77, 64}. That works when a
        // mark replaces the pixel; blended over the clear target, its colour would be scaled by
        // its alpha.
        ASSERT_TRUE(renderer().setDrawBlendMode(platform::BlendMode::None).ok());
        // Tests with several cases call clear() again without setting this colour, so they rely on
        // the drawing functions leaving the renderer's draw colour as they found it.
        ASSERT_TRUE(renderer().setDrawColour(kClear).ok());
        ASSERT_TRUE(renderer().clear().ok());
    }

    void TearDown() override
    {
        // The renderer is shared between tests, so it must not keep pointing at this test's
        // texture. The check covers a run in which there is no shared renderer to reset.
        if (testing::sharedRenderer()) (void)renderer().setTarget(nullptr);
    }

    const LevelGrid& grid() const { return *world.geometry.grid; }

    // Replaces the copy in pixels. Each new draw needs another call before its checks, or they
    // would see the previous picture.
    void readBack()
    {
        auto read = renderer().readPixels();
        ASSERT_TRUE(read.ok());
        pixels = std::move(read->rgba);
    }

    platform::Colour pixel(int x, int y) const
    {
        // Four bytes a pixel, rows packed without padding: pixel (56, 40), the centre of tile (3,
        // 2), starts at (40 * 320 + 56) * 4 = 51424. There is no range check, so x and y must lie
        // inside the target.
        const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    // Samples one pixel in the middle, so thin lines along a tile's sides do not count as marks.
    platform::Colour tile(int column, int row) const { return pixel(column * 16 + 8, row * 16 + 8); }

    // The tiles whose centre is not clear, rows then columns.
    std::vector<GridTile> markedTiles() const
    {
        // The result runs row by row, and tests compare it as a whole vector. Expected lists must
        // be in the same order: (2, 1) comes before (1, 2).
        std::vector<GridTile> marked;
        for (int row = 0; row < int(kRows); ++row)
            for (int column = 0; column < int(kColumns); ++column)
                if (tile(column, row) != kClear) marked.push_back({column, row});
        return marked;
    }

    // Returns the fighter's index in battle.fighters. A footprint above 1 extends right and down
    // from the given tile.
    uint16_t place(GridTile at, BattleSide side, uint8_t footprint = 1)
    {
        return testing::placeFighter(battle, {at.column, at.row}, side, footprint);
    }

    // Cells are stored row by row, so (3, 4) is entry 4 * 20 + 3 = 83. It relies on openBattle
    // having sized walkBlocks in SetUp.
    void block(GridTile at) { battle.walkBlocks[size_t(at.row) * kColumns + size_t(at.column)] = 1; }
};

TEST_F(BattleViewTest, FillTileCoversTheTileOnTheFloor)
{
    const platform::FColour colour{0.2f, 0.4f, 0.6f, 0.8f};
    ASSERT_TRUE(fillTile(state, renderer(), grid(), 3, 2, colour, {}).ok());
    ASSERT_TRUE(fillTile(state, renderer(), grid(), 5, 5, colour, {16.0f, 32.0f}).ok());
    readBack();
    // Samples one pixel in from the corners, at 1 and 14 of 0 to 15, so rounding at the tile's
    // edge cannot decide the result.
    EXPECT_TRUE(near(pixel(3 * 16 + 1, 2 * 16 + 1), bytesOf(colour)));
    EXPECT_TRUE(near(pixel(3 * 16 + 14, 2 * 16 + 14), bytesOf(colour)));
    EXPECT_EQ(pixel(3 * 16 - 2, 2 * 16 + 8), kClear);
    // The scroll moves the second one tile left and two up.
    EXPECT_TRUE(near(tile(4, 3), bytesOf(colour)));
    EXPECT_EQ(markedTiles(), (std::vector<GridTile>{{3, 2}, {4, 3}}));
}

TEST_F(BattleViewTest, WalkRangeMarksWhatTheFieldReachesUnderTheFootprint)
{
    // NaN compares false with everything, so a check for "not below zero" accepts it where "at
    // least zero" would refuse it. The case below fixes the first behaviour.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<GridTile, float>> field;
        int32_t footprint;
        std::vector<GridTile> marked;
    };
    // Each reachable entry marks a square of footprint by footprint tiles to the right and down,
    // and tiles past the grid are dropped. From (19, 3) with footprint 2, column 20 does not
    // exist, so just (19, 3) and (19, 4) remain; a footprint of 0 marks nothing.
    const std::vector<Case> cases{
        {"zero is reachable", {{{2, 2}, 0.0f}}, 1, {{2, 2}}},
        {"NaN marks too", {{{4, 1}, nan}}, 1, {{4, 1}}},
        {"below zero is not", {{{4, 1}, -0.001f}, {{6, 1}, -1.0f}}, 1, {}},
        {"footprint 2", {{{1, 1}, 3.0f}}, 2, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"footprint 2 at the last column", {{{19, 3}, 1.0f}}, 2, {{19, 3}, {19, 4}}},
        {"footprint 2 at the last row and column", {{{19, 14}, 1.0f}}, 2, {{19, 14}}},
        {"footprint 0", {{{5, 5}, 1.0f}}, 0, {}},
    };
    const platform::FColour colour{0.5f, 0.25f, 0.75f, 1.0f};
    for (const Case& c : cases) {
        ASSERT_TRUE(renderer().clear().ok());
        // Starts at -1 throughout, which means out of reach, so the entries named by the case are
        // the only ones that can mark tiles.
        std::vector<float> field(size_t{kColumns} * kRows, -1.0f);
        for (const auto& [at, value] : c.field) field[size_t(at.row) * kColumns + size_t(at.column)] = value;
        ASSERT_TRUE(drawWalkRange(state, renderer(), grid(), {}, battle, field, c.footprint, colour).ok()) << c.name;
        readBack();
        EXPECT_EQ(markedTiles(), c.marked) << c.name;
    }
}

TEST_F(BattleViewTest, EffectZoneTakesTheFirst128OpenTilesOnTheGrid)
{
    // Direction 1 lists every tile of the grid from (-2, -2) on, relative to
    // the target (2, 2): the ones off the grid and the blocked ones are dropped.
    std::vector<rows::ZoneOffset> offsets;
    // Taking 2 off turns a tile into an offset from the target (2, 2): column -4 is stored as -6
    // and column 19 as 17, all within int8_t. The loops yield 24 * 19 = 456 offsets, far more than
    // the 128 that may be drawn, so the limit is really met.
    for (int row = -4; row < int(kRows); ++row)
        for (int column = -4; column < int(kColumns); ++column)
            offsets.push_back({static_cast<int8_t>(column - 2), static_cast<int8_t>(row - 2)});
    rows::PatternRow zone;
    zone.classicId = 7;
    // Only direction 1 gets a list. Directions 0 and 4 below therefore have nothing to mark, and
    // drawing them must still succeed.
    zone.effects[1] = offsets;
    const std::vector<rows::PatternRow> patterns{zone};
    rows::RowTables tables;
    tables.set<rows::PatternRow>(patterns);
    ASSERT_TRUE(world.rules.publishLookup(tables).ok());
    ASSERT_TRUE(world.rules.tunables().put("cftEffectRange", tunables::Value::ofColour(10, 200, 30)).ok());

    Object* weapon = harness.make("gun", HostKind::Weapon, harness.makeClass("gun", {{"class", TypeKind::Int}}));
    // The weapon's class number 7 is what leads to the row with classicId 7. The variable has to
    // be declared by the weapon's class, as it is one line above.
    ASSERT_NE(setVarInt<"class">(*weapon, 7), nullptr);
    for (const GridTile at : {GridTile{0, 0}, GridTile{3, 1}}) block(at);

    struct Case {
        uint8_t direction;
        size_t marked;
    };
    for (const Case& c : {Case{1, 128}, Case{0, 0}, Case{4, 0}}) {
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(drawEffectZone(state, renderer(), grid(), {}, battle, *weapon, {2, 2, c.direction, 100}, 0.5f).ok());
        readBack();
        const std::vector<GridTile> marked = markedTiles();
        // Fatal, and followed by a check for an empty list, because front() and back() below need
        // at least one tile.
        ASSERT_EQ(marked.size(), c.marked) << int(c.direction);
        if (marked.empty()) continue;
        // Rows of 20: the first row less its blocked corner and (3, 1) stop the count at (9, 6).
        EXPECT_EQ(marked.front(), (GridTile{1, 0}));
        // Rows 0 and 1 give 19 tiles each after their blocked one and rows 2 to 5 give 80, 118
        // together. The ten still allowed are columns 0 to 9 of row 6.
        EXPECT_EQ(marked.back(), (GridTile{9, 6}));
        // The tunable supplies the colour and the last argument the alpha: 0.5 becomes 128.
        EXPECT_TRUE(near(tile(1, 0), platform::Colour{10, 200, 30, 128}));
    }
}

// This weapon has no class variable and no rows are published, so the lookup finds nothing. That
// counts as success with no marks, not as an error.
TEST_F(BattleViewTest, EffectZoneOfAnObjectWithoutARowDrawsNothing)
{
    Object* weapon = harness.make("stick", HostKind::Weapon);
    ASSERT_TRUE(drawEffectZone(state, renderer(), grid(), {}, battle, *weapon, {2, 2, 0, 100}, 1.0f).ok());
    readBack();
    EXPECT_TRUE(markedTiles().empty());
}

TEST_F(BattleViewTest, FighterAreaCoversItsFootprint)
{
    const uint16_t index = place({4, 5}, BattleSide::Enemy, 3);
    ASSERT_TRUE(drawFighterArea(state, renderer(), grid(), {}, battle.fighters[index], 0.5f).ok());
    readBack();
    std::vector<GridTile> expected;
    // Tile (4, 5) with footprint 3 covers columns 4 to 6 and rows 5 to 7, listed row by row to
    // match markedTiles().
    for (int row = 5; row < 8; ++row)
        for (int column = 4; column < 7; ++column) expected.push_back({column, row});
    EXPECT_EQ(markedTiles(), expected);
    EXPECT_TRUE(near(tile(5, 6), platform::Colour{50, 50, 178, 128}));
}

// The debug grid needs a switch value of exactly 1 and a placed grid. With 2, or without a grid,
// it draws nothing and still reports success.
TEST_F(BattleViewTest, DebugWalkGridColoursEveryCellByItsBlock)
{
    block({3, 4});
    struct Case {
        uint8_t show;
        bool grid;
        platform::Colour free;
        platform::Colour blocked;
    };
    const Case cases[] = {
        {1, true, {51, 255, 77, 64}, {255, 51, 51, 77}},
        {2, true, kClear, kClear},
        {1, false, kClear, kClear},
    };
    for (const Case& c : cases) {
        state.view.showWalkGrid = c.show;
        // Keeps a copy of the grid to put back after drawing, so that a case that removes it does
        // not take it away from whatever runs next in this world.
        std::optional<LevelGrid> placed = world.geometry.grid;
        if (!c.grid) world.geometry.grid.reset();
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(drawWalkGridDebug(state, renderer(), {}).ok());
        world.geometry.grid = placed;
        readBack();
        EXPECT_TRUE(near(tile(0, 0), c.free)) << int(c.show) << c.grid;
        // The last cell is checked along with the first, so a loop that stops short of the grid's
        // end would fail.
        EXPECT_TRUE(near(tile(19, 14), c.free)) << int(c.show) << c.grid;
        EXPECT_TRUE(near(tile(3, 4), c.blocked)) << int(c.show) << c.grid;
    }
}

// A hand-made battle: the selected hero's walk range at the tile pulse.
TEST_F(BattleViewTest, SelectedHeroWalkRangePulses)
{
    struct Case {
        const char* name;
        std::optional<tunables::Value> colour;
        platform::Colour expected;  // alpha: the pulse's
    };
    // The order matters: an entry put by one case stays for the following ones, so the default
    // must be tested before anything is stored under the name. The second case shows that an entry
    // of the wrong type gives the default colour.
    const Case cases[] = {
        {"default", std::nullopt, {20, 140, 50, 0}},
        {"an int entry is no colour", tunables::Value::ofInt(5), {20, 140, 50, 0}},
        {"a colour entry", tunables::Value::ofColour(90, 10, 200), {90, 10, 200, 0}},
    };
    for (const Case& c : cases) {
        if (c.colour) {
            ASSERT_TRUE(world.rules.tunables().put("cftPlayerWalkRange", *c.colour).ok());
        }
        // Removes the hero of the previous case together with its place in the occupancy. Without
        // this a second fighter would be placed on a tile that is already taken.
        battle.fighters.clear();
        battle.occupancy.assign(size_t{kColumns} * kRows, 0xFFFF);
        battle.phase = BattlePhase::Player;
        battle.selected = place({6, 6}, BattleSide::Hero);
        battle.hasSelected = 1;
        battle.walkField.assign(size_t{kColumns} * kRows, -1.0f);
        // Entry 6 * 20 + 6 is the hero's own tile and the next one its right neighbour. All others
        // stay at -1, so exactly two tiles may be marked.
        battle.walkField[6 * kColumns + 6] = 2.0f;
        battle.walkField[6 * kColumns + 7] = 1.0f;
        world.tickCounter = 10;
        state.view.pointerCaptured = 1;  // nothing hovered
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(drawBattleMarks(state, renderer(), {}, {}).ok()) << c.name;
        readBack();
        // The pulse swings between 0.2 and 0.4. At tick 10 the sine of 1.5 is about 0.9975, which
        // gives 0.39975 and an alpha of 102.
        const float pulse = 0.2f + (std::sin(0.15f * 10.0f) + 1.0f) * 0.2f * 0.5f;
        platform::Colour expected = c.expected;
        expected.a = byteOf(pulse);
        EXPECT_EQ(markedTiles(), (std::vector<GridTile>{{6, 6}, {7, 6}})) << c.name;
        // Checks the neighbour and not the hero's tile, which is where the selected tile's trail
        // goes when textures are present.
        EXPECT_TRUE(near(tile(7, 6), expected)) << c.name;
    }
}

// An enemy under the pointer shows its walk range after 16 ticks; a pointer
// over the interface hovers nothing.
TEST_F(BattleViewTest, HoveredEnemyWalkRangeAfter16Ticks)
{
    // Each mark gets a colour channel of its own: red for the walk range, blue for the fighter
    // area. The black frame adds to neither, so the checks below can tell the two apart by one
    // channel.
    ASSERT_TRUE(world.rules.tunables().put("cftEnemyWalkRange", tunables::Value::ofColour(200, 0, 0)).ok());
    ASSERT_TRUE(world.rules.tunables().put("cftFighterArea", tunables::Value::ofColour(0, 0, 200)).ok());
    ASSERT_TRUE(world.rules.tunables().put("cftFreeTileFrame", tunables::Value::ofColour(0, 0, 0)).ok());
    const uint16_t enemy = place({10, 5}, BattleSide::Enemy);
    // Fixes the enemy's walk range at one tile, which makes the right neighbour (11, 5) reachable
    // whatever the fighter's other values are.
    battle.fighters[enemy].hasWalkRangeOverride = 1;
    battle.fighters[enemy].walkRangeOverride = 1;
    battle.phase = BattlePhase::Enemy;
    const platform::FPoint pointer{10 * 16 + 8, 5 * 16 + 8};
    struct Step {
        uint64_t tick;
        uint8_t captured;
        bool hovered;     // the enemy's own tile in the fighter area colour
        bool walkRange;   // its right neighbour in the walk range colour
    };
    // The steps build on each other through state.view.hover. Hovering starts at tick 100, so 115
    // is 15 ticks in and 116 is the sixteenth. The captured pointer at 117 ends the hover, and at
    // 118 the wait begins anew.
    const Step steps[] = {
        {100, 0, true, false}, {115, 0, true, false}, {116, 0, true, true}, {117, 1, false, false},
        {118, 0, true, false},
    };
    for (const Step& step : steps) {
        world.tickCounter = step.tick;
        state.view.pointerCaptured = step.captured;
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(drawBattleMarks(state, renderer(), {}, pointer).ok());
        readBack();
        EXPECT_EQ(tile(10, 5).b > 0, step.hovered) << step.tick;
        EXPECT_EQ(tile(11, 5).r > 0, step.walkRange) << step.tick;
        EXPECT_EQ(state.view.hover.active, step.hovered ? 1 : 0) << step.tick;
    }
}

TEST_F(BattleViewTest, RingOfAMissingModelDrawsNothing)
{
    // The cache is empty, so the model name finds nothing. The draw must succeed all the same, and
    // its opaque white would show up if anything were drawn.
    ModelCache models;
    const RingView view{&state.scratch, world.camera, {}};
    RingPose pose;
    pose.size = 2.0f;
    ASSERT_TRUE(drawRing(models, renderer(), view, "kwadrat", nullptr, {50, 50, 0}, pose, {1, 1, 1, 1}).ok());
    readBack();
    EXPECT_TRUE(markedTiles().empty());
}

// The ring model is a square from (-1, -1) to (1, 1), laid flat around the
// point and scaled by the size times its own scale, or 24 without one.
TEST_F(BattleViewTest, RingModelScaleOrTwentyFour)
{
    struct Case {
        float ownScale;
        float size;
        int halfSide;  // pixels
    };
    // The prepared model is the common starting point. Each case changes a copy, so one case's
    // scale does not reach the next.
    const CachedModel ring = testing::preparedModel(fixtures::ringModel());
    ASSERT_EQ(ring.model.parts.size(), 1u);
    // The half side is the size times the model's scale, and a scale of zero or below counts as
    // 24: 2 * 24 = 48, 1 * 24 = 24 and 10 * 3 = 30.
    for (const Case c : {Case{0.0f, 2.0f, 48}, Case{-1.0f, 1.0f, 24}, Case{3.0f, 10.0f, 30}}) {
        CachedModel scaled = ring;
        // The model keeps its scale as the raw bits of a float in an integer field. A plain
        // conversion would store the number 3 in place of the bits of 3.0f and give a wildly
        // different scale.
        scaled.model.value = std::bit_cast<uint32_t>(c.ownScale);
        ModelCache models;
        // The cache is handed a pointer to a local. The model is declared before the cache and
        // therefore outlives it.
        models.put("kwadrat", &scaled);
        ASSERT_TRUE(renderer().clear().ok());
        const RingView view{&state.scratch, world.camera, {10.0f, 20.0f}};
        RingPose pose;
        pose.size = c.size;
        ASSERT_TRUE(drawRing(models, renderer(), view, kRingModel, nullptr, {160, 140, 0}, pose, {1, 0, 0, 1}).ok());
        readBack();
        // The point (160, 140) less the scroll (10, 20) is the ring's centre in the target.
        const int x = 150;
        const int y = 120;
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            // Looks one pixel inside and one outside each of the four sides: for a half side of
            // 48, 47 pixels from the centre must be red and 49 must be clear.
            EXPECT_EQ(pixel(x + dx * (c.halfSide - 1), y + dy * (c.halfSide - 1)), (platform::Colour{255, 0, 0, 255}))
                << c.ownScale << " " << dx << dy;
            EXPECT_EQ(pixel(x + dx * (c.halfSide + 1), y + dy * (c.halfSide + 1)), kClear) << c.ownScale << dx << dy;
        }
    }
}

TEST_F(BattleViewTest, ClickMarkerIsClearedOnceItShrinksBelowZero)
{
    ModelCache models;
    TextureCache textures;
    SpriteTextures sprites(renderer(), models, textures);
    state.spriteTextures = &sprites;
    state.view.clickMarker = {100, {50, 50, 0}, 1, 1};
    struct Step {
        uint64_t tick;
        uint8_t present;
    };
    // The marker starts at tick 100 and is still there 13 ticks later, but gone after 14. The last
    // step turns the clock back to 100 to show that clearing is final: the marker does not return
    // with a younger age.
    for (const Step step : {Step{100, 1}, Step{113, 1}, Step{114, 0}, Step{100, 0}}) {
        world.tickCounter = step.tick;
        ASSERT_TRUE(drawClickMarker(state, renderer(), {}).ok());
        EXPECT_EQ(state.view.clickMarker.present, step.present) << step.tick;
    }
    // sprites is a local of this test while state belongs to the fixture, so the pointer is taken
    // back before the object goes.
    state.spriteTextures = nullptr;
}

// The view's named textures as white squares, and the ring model when asked for.
class BattleTexturesTest : public BattleViewTest {
protected:
    // Declared before models, so it is destroyed after the cache that was built from its source.
    testing::MemoryModels modelFiles;
    std::unique_ptr<ModelCache> models;
    // Named textures white squares, or missing; a model's own texture red.
    bool namedMissing = false;
    // Both callbacks are lambdas without captures, so the fixture travels as the context pointer.
    // The first supplies a model's own texture and the second the named ones. Giving the two
    // different colours lets a test see which was used.
    TextureCache textures{TextureAssetSource{
        this,
        [](void*, std::string_view) -> std::optional<std::vector<RgbaImage>> {
            Result<RgbaImage> image = RgbaImage::blank(4, 4);
            if (!image) return std::nullopt;
            // Sets the first and fourth byte of every pixel, red and alpha, and leaves green and
            // blue as blank() made them.
            for (size_t i = 0; i < image->bytes().size(); i += 4) image->bytes()[i] = image->bytes()[i + 3] = 255;
            std::vector<RgbaImage> levels;
            levels.push_back(std::move(image).value());
            return levels;
        },
        [](void* context, std::string_view) -> std::optional<RgbaImage> {
            // The flag is read when a texture is asked for, so a test sets it before its first
            // draw.
            if (static_cast<BattleTexturesTest*>(context)->namedMissing) return std::nullopt;
            Result<RgbaImage> image = RgbaImage::blank(8, 8);
            if (!image) return std::nullopt;
            std::fill(image->bytes().begin(), image->bytes().end(), uint8_t{255});
            return std::move(image).value();
        }}};
    std::optional<SpriteTextures> sprites;

    // The ring model has to be in modelFiles before anything is drawn, and the model cache has to
    // exist before the sprites that refer to it. Without the ring, trails and rings draw nothing,
    // which keeps them out of tests about other marks.
    void useTextures(bool withRing)
    {
        if (withRing) modelFiles.models["kwadrat"] = fixtures::ringModel();
        models = std::make_unique<ModelCache>(modelFiles.source());
        sprites.emplace(renderer(), *models, textures);
        state.spriteTextures = &*sprites;
    }

    void TearDown() override
    {
        state.spriteTextures = nullptr;
        // Frees the textures while the renderer is still in use by the fixture. A test that never
        // called useTextures() has no sprites to release.
        if (sprites) sprites->releaseTextures();
        // The reveal state is global and would otherwise carry over into the next test.
        gridReveal::current() = {};
        BattleViewTest::TearDown();
    }
};

TEST_F(BattleTexturesTest, GridLinesShowOnlyWhileRevealedAroundFreeCells)
{
    useTextures(false);
    struct Case {
        const char* name;
        gridReveal::Mode mode;
        bool freeCells;
        bool lines;
    };
    const Case cases[] = {
        {"showing", gridReveal::Mode::Showing, true, true},
        {"hidden", gridReveal::Mode::Hidden, true, false},
        {"no free cell", gridReveal::Mode::Showing, false, false},
    };
    for (const Case& c : cases) {
        // Drops the line levels of the previous case, so that lines already faded in do not show
        // up under a mode that should hide them.
        state.view.gridEdges = {};
        battle.walkBlocks.assign(battle.walkBlocks.size(), c.freeCells ? 0 : 1);
        gridReveal::current() = {c.mode, 0};
        // The first draw gives the lines a tick to count from and the second then advances them by
        // 200 steps. The target is cleared in between, so the check sees the second draw alone.
        world.tickCounter = 1000;
        ASSERT_TRUE(drawGridLines(state, renderer(), {}).ok()) << c.name;
        world.tickCounter = 1200;  // 200 steps: every side at level 16
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(drawGridLines(state, renderer(), {}).ok()) << c.name;
        readBack();
        // The top side of cell (2, 2) at full level in "grid_color" (32, 48, 32); the cell's middle stays clear.
        const platform::Colour side = pixel(2 * 16 + 8, 2 * 16);
        EXPECT_EQ(side.r != 0, c.lines) << c.name;
        if (c.lines) {
            // The alpha is set to 0 on both sides because only the line's colour is compared.
            EXPECT_TRUE(near({side.r, side.g, side.b, 0}, {32, 48, 32, 0})) << c.name;
        }
        EXPECT_EQ(tile(2, 2), kClear) << c.name;
    }
}

TEST_F(BattleTexturesTest, TurnArrowsOnTheFreeTilesAroundTheSelectedFighter)
{
    useTextures(false);  // no ring model: the selected tile's trail draws nothing
    battle.phase = BattlePhase::Player;
    battle.facingPick = 1;
    battle.selected = place({5, 5}, BattleSide::Hero);
    battle.hasSelected = 1;
    // Of the four neighbours of (5, 5) this one is blocked, which leaves three arrows.
    block({6, 5});
    // The walk range is not shown while the fighter chooses its facing.
    battle.walkField.assign(battle.walkField.size(), 1.0f);
    // The walk field reaches every tile but this one. If the range were shown during the facing
    // choice, nearly the whole grid would be marked instead of three tiles.
    battle.walkField[5 * kColumns + 6] = -1.0f;
    state.view.pointerCaptured = 0;
    world.tickCounter = 0;
    // The pointer is free but lies outside the grid, so no tile is hovered.
    ASSERT_TRUE(drawBattleMarks(state, renderer(), {}, {-100.0f, -100.0f}).ok());
    readBack();
    EXPECT_EQ(markedTiles(), (std::vector<GridTile>{{5, 4}, {4, 5}, {5, 6}}));
    const platform::Colour arrow = tile(5, 4);
    EXPECT_TRUE(near({arrow.r, arrow.g, arrow.b, 0}, {255, 255, 255, 0}));
    battle.facingPick = 0;
    battle.action.kind = BattleActionKind::Walk;  // no arrows while the battle is busy: only the walk range
    ASSERT_TRUE(renderer().clear().ok());
    ASSERT_TRUE(drawBattleMarks(state, renderer(), {}, {-100.0f, -100.0f}).ok());
    readBack();
    // The range covers all 300 tiles except (6, 5), whose field value is -1, so 299 are marked.
    EXPECT_EQ(markedTiles().size(), size_t{kColumns} * kRows - 1);
}

TEST_F(BattleTexturesTest, SpeakerRingUnderTheActorOfTheShownLine)
{
    useTextures(true);
    Class* actorClass = harness.makeClass("speaker", {{"x", TypeKind::Float}, {"y", TypeKind::Float}});
    Object* actor = harness.make("Bob", HostKind::Actor, actorClass);
    // Seen from above without scroll, the level point (160, 120) is the same pixel of the target,
    // which is where the ring is sampled.
    objectVars::setPosition(*actor, 160.0f, 120.0f, 0.0f);
    actor->host->actor.placed = 1;
    world.actors.push_back(actor);
    battle.fighters.clear();
    BattleFighter fighter;
    // The ring is found through a fighter's object. That is why the removed fighter gets no ring
    // although its actor is still in the world.
    fighter.object = actor;
    battle.fighters.push_back(fighter);
    struct Case {
        const char* name;
        std::string_view speaker;
        uint8_t showing;
        uint8_t removed;
        bool ring;
    };
    const Case cases[] = {
        {"same name", "Bob", 1, 0, true},
        {"another case", "bOB", 1, 0, true},
        {"line not showing", "Bob", 0, 0, false},
        {"someone else", "Ann", 1, 0, false},
        {"a removed fighter", "Bob", 1, 1, false},
    };
    for (const Case& c : cases) {
        world.play.dialog.line = {c.speaker, "hello", c.showing};
        battle.fighters[0].removed = c.removed;
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(drawSpeakerRing(state, renderer(), {}).ok()) << c.name;
        readBack();
        // The pulse at clock 0 is 0.7: green 0.4 × 0.7 of 255.
        EXPECT_EQ(pixel(160, 120).g != 0, c.ring) << c.name;
        if (c.ring) {
            // Compares green alone; the other channels are zeroed on both sides.
            EXPECT_TRUE(near({0, pixel(160, 120).g, 0, 0}, {0, 71, 0, 0})) << c.name;
        }
    }
}

// Without "sel.3df" the trail takes the ring model's own texture (red here),
// when the play state has the image textures; else it is drawn untextured.
TEST_F(BattleTexturesTest, TrailFallsBackToTheRingModelsTexture)
{
    // Makes every named texture fail to load. It is set before the first draw because that is when
    // the textures are asked for.
    namedMissing = true;
    useTextures(true);
    ImageTextures images(renderer(), textures);
    battle.phase = BattlePhase::Player;
    battle.selected = place({5, 5}, BattleSide::Hero);
    battle.hasSelected = 1;
    state.view.pointerCaptured = 0;
    world.tickCounter = 0;
    struct Case {
        const char* name;
        ImageTextures* images;
        platform::Colour expected;  // "cftSelectedTileFX" (130, 55, 20) times the texture
    };
    // A texture multiplies the tint, so the red one leaves (130, 0, 0), while an untextured trail
    // keeps all of (130, 55, 20). The second case reuses the state of the first, which shows that
    // the texture is chosen anew for each draw.
    const Case cases[] = {{"model texture", &images, {130, 0, 0, 255}}, {"no texture", nullptr, {130, 55, 20, 255}}};
    for (const Case& c : cases) {
        state.imageTextures = c.images;
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(drawBattleMarks(state, renderer(), {}, {-100.0f, -100.0f}).ok()) << c.name;
        readBack();
        EXPECT_TRUE(near(tile(5, 5), c.expected)) << c.name;
    }
    state.imageTextures = nullptr;
    // The textures belong to the shared renderer and are released before the local that holds them
    // ends; the state's pointer to it is cleared just before.
    images.releaseTextures();
}

// The Pattern row and, for the world model, the WeaponClass row of one number.
TEST(AttackZoneRow, NumberFromAttackZoneUnderTheEngineRulesElseFromClass)
{
    testing::WorldHarness harness;
    std::vector<rows::PatternRow> patterns(3);
    std::vector<rows::WeaponClassRow> classes(3);
    for (int32_t i = 0; i < 3; ++i) patterns[size_t(i)].classicId = classes[size_t(i)].classicId = 4 + i;  // 4, 5, 6
    rows::RowTables tables;
    tables.set<rows::PatternRow>(patterns);
    tables.set<rows::WeaponClassRow>(classes);
    ASSERT_TRUE(harness.rules.publishLookup(tables).ok());
    Class* weapons = harness.makeClass("weapon", {{"class", TypeKind::Int}, {"attack_zone", TypeKind::Int}});
    struct Case {
        bool engineRules;
        int32_t attackZone;
        int32_t cls;
        int32_t row;  // the number of the rows found, 0 for none
    };
    // Under the engine rules a positive attack_zone wins over class; 0 and -2 fall back to class.
    // A positive number without a row, such as 9, does not fall back: it finds nothing although
    // class 6 has a row.
    const Case cases[] = {
        {true, 5, 6, 5}, {true, 0, 6, 6}, {true, -2, 4, 4}, {false, 5, 6, 6}, {true, 9, 6, 0}, {false, 5, 9, 0},
    };
    for (const Case& c : cases) {
        Object* weapon = harness.make("w", HostKind::Weapon, weapons);
        ASSERT_NE(setVarInt<"class">(*weapon, c.cls), nullptr);
        ASSERT_NE(setVarInt<"attack_zone">(*weapon, c.attackZone), nullptr);
        harness.rules.setProjectRules(c.engineRules);
        const rows::PatternRow* pattern = core::attackZoneRow(harness.rules, *weapon);
        EXPECT_EQ(pattern ? pattern->classicId : 0, c.row) << c.engineRules << " " << c.attackZone << " " << c.cls;
        // The number is reported even when no row carries it: the last two cases find no row and
        // still give 9, once from attack_zone and once from class.
        EXPECT_EQ(core::attackZoneNumber(harness.rules, *weapon), c.row ? c.row : (c.engineRules && c.attackZone > 0 ? c.attackZone : c.cls));
    }
}

} // namespace
} // namespace qm::view
