// The hooks that may take over a hero's use of an item: the item's own
// OnUse first, then the game object's OnItemUse, and the built-in use when
// neither answers true.
#include "core/creation/item_world.h"
#include "core/hooks/item_hooks.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::ItemWorld;

TEST(ItemOnUse, TheItemThenTheGameMayTakeOverTheUse)
{
    struct Case {
        std::string_view name;
        bool keeper;       // the item's component answers true
        bool gameTakes;    // the game's component answers true
        bool gameObject;   // the World keeps its game object
        bool target;
        bool handled;
        std::string_view asked;  // the game's calls
    };
    const Case cases[] = {
        {"NeitherAnswersTrue", false, false, true, true, false, "1"},
        {"TheItemTakesItOver", true, true, true, true, true, "0"},
        {"TheGameTakesItOver", false, true, true, false, true, "1"},
        {"WithoutAGameObject", false, true, false, true, false, "0"},
    };
    for (const Case& c : cases) {
        ItemWorld items;
        World& world = *items.world;
        Object* game = world.gameObject;
        ASSERT_NE(game, nullptr) << items.harness.log;
        ASSERT_EQ(game->components.size(), 1u);
        Object& judge = *game->components[0];
        judge.varById(*names::find("takes"))->value = Value::ofBool(c.gameTakes);
        if (c.keeper) {
            ASSERT_NE(items.attach("lamp", "Keeper"), nullptr);
        }
        if (!c.gameObject) world.gameObject = nullptr;
        const Result<bool> handled = natives::itemOnUse(world, items.object("hero"), items.object("lamp"),
                                                        c.target ? &items.object("altar") : nullptr);
        ASSERT_TRUE(handled) << c.name;
        EXPECT_EQ(*handled, c.handled) << c.name;
        EXPECT_EQ(testing::varText(judge, "asked"), c.asked) << c.name;
    }
}

} // namespace
} // namespace qm
