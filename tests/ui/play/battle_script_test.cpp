// The sample game's battle script clicks where it means to: each of its
// pointer points maps back, under B1's view, to the tile it was made from,
// in the script's order: the ranger, the bomb's tile (aim mode, then the
// throw), the traveller (aim mode left, then selected) and the enemy (aim
// mode, then the shot).
#include "fixtures/battle_samples.h"
#include "fixtures/battle_script.h"
#include "fixtures/level_writer.h"

#include "core/battle_scene.h"

#include "core/camera/projection.h"
#include "loaders/levels/grid_file.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace qm {
namespace {

// The script is cut into commands, and each click's point is sent through the same projection the
// game uses to turn a point into a tile. If the view, the grid or the script's points move apart,
// the tile found no longer matches the expected one.
TEST(BattleScript, EveryClickMapsBackToTheTargetTile)
{
    testing::BattleScene scene;
    const std::string gridText = fixtures::gridText(
        fixtures::gridFromMap(fixtures::kBattleMapB1, fixtures::kBattleOriginB1, fixtures::kBattleCellB1));
    const Result<LevelGrid> grid = levelFiles::parseGrid(gridText);
    ASSERT_TRUE(grid.ok());
    // The projection reads the grid from the World, so it has to be in place before the first
    // point is mapped.
    scene.world.geometry.grid = *grid;

    const std::string script = fixtures::battleScript();
    std::vector<std::string_view> commands;
    // The commands are views into script, so that string has to live as long as they do.
    for (std::string_view rest = script; !rest.empty();) {
        const size_t end = rest.find(';');
        commands.push_back(text::trim(rest.substr(0, end), " \n"));
        // Without the check for a missing semicolon, npos + 1 would wrap to 0 and the loop would
        // read the last command for ever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    ASSERT_EQ(commands.front().substr(0, 1), "w") << "it waits for the heroes' turn first";
    EXPECT_EQ(commands.back(), "q");
    using TileAt = std::array<int32_t, 2>;
    // The ranger is the second hero of the fixture and the traveller the first.
    const TileAt ranger = {fixtures::kHeroesB1[1].column, fixtures::kHeroesB1[1].row};
    const TileAt traveller = {fixtures::kHeroesB1[0].column, fixtures::kHeroesB1[0].row};
    const std::vector<TileAt> expected = {ranger,
                                          fixtures::kBattleScriptBombTile,
                                          fixtures::kBattleScriptBombTile,
                                          traveller,
                                          traveller,
                                          fixtures::kBattleScriptTarget,
                                          fixtures::kBattleScriptTarget};
    size_t clicks = 0;
    for (const std::string_view command : commands) {
        // Only the commands c and r carry a point; waits, the final q and empty pieces are passed
        // over.
        if (command.empty() || (command[0] != 'c' && command[0] != 'r')) continue;
        const std::string_view point = text::trim(command.substr(1), " ");
        const size_t comma = point.find(',');
        ASSERT_NE(comma, std::string_view::npos) << command;
        float x = 0.0f, y = 0.0f;
        // from_chars skips no blanks, so the second number must follow the comma directly.
        std::from_chars(point.data(), point.data() + comma, x);
        std::from_chars(point.data() + comma + 1, point.data() + point.size(), y);
        const std::optional<Tile> tile = projection::screenToTile(scene.world, x, y);
        ASSERT_TRUE(tile) << command;
        // Stops before expected is read past its end when the script has more clicks than the
        // seven listed.
        ASSERT_LT(clicks, expected.size()) << command;
        EXPECT_EQ(int32_t(tile->column), expected[clicks][0]) << command;
        EXPECT_EQ(int32_t(tile->row), expected[clicks][1]) << command;
        ++clicks;
    }
    // The loop alone would accept a script that ends early, so the count has to match too.
    EXPECT_EQ(clicks, expected.size());
    // Checks the helper that makes the points by itself, at the grid's first tile, apart from what
    // the script says.
    const std::array<int32_t, 2> corner = fixtures::battleTileFramePoint({0, 0});
    const std::optional<Tile> first = projection::screenToTile(scene.world, float(corner[0]), float(corner[1]));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (Tile{0, 0}));
}

} // namespace
} // namespace qm
