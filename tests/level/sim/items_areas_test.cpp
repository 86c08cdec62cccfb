// Items and areas a hero reaches: takes with their vetoes and fall-back,
// item and area actions, level switches, box contents made on first
// opening, the examine menu's dropped rows, ammunition stacks merging, the
// variable readers and the resolution of a walk-to interaction.
#include "core/creation/item_world.h"
#include "core/objects/host.h"
#include "level/sim/ammo_stacks.h"
#include "level/sim/interactions.h"
#include "level/sim/item_vars.h"
#include "level/sim/world_tick.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qm {
namespace {

using testing::ItemWorld;

// A component to attach before the case runs: the object's name and the component's.
struct Attached {
    std::string_view host;
    std::string_view component;
};

// A variable the case expects: the object, the variable and its printed value.
struct Expected {
    std::string_view object;
    std::string_view variable;
    std::string_view value;
};

[[maybe_unused]] void expectVars(ItemWorld& items, std::string_view name, std::initializer_list<Expected> expected)
{
    for (const Expected& e : expected) {
        const Object& object = items.object(e.object);
        const bool onComponent = e.variable.starts_with("c.");
        const std::string shown = onComponent ? items.componentVar(e.object, e.variable.substr(2))
                                              : items.var(e.object, e.variable);
        EXPECT_EQ(shown, e.value) << name << ": " << object.name << "." << e.variable;
    }
}

TEST(ItemsAndAreas, TheFixtureLevelIsMade)
{
    ItemWorld items;
    ASSERT_NE(items.world, nullptr);
    EXPECT_EQ(items.harness.log, "");
    EXPECT_EQ(items.var("lamp", "action"), "3");
    EXPECT_EQ(items.object("chest").host->kind, HostKind::Area);
    EXPECT_EQ(items.object("bow").host->kind, HostKind::Weapon);
}

} // namespace
} // namespace qm
