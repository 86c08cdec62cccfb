// The object action dialog's contents: the description an item or weapon
// shows, and its rows: actions with a text, the items that may be used on
// it, and the closing button last.
#include "core/world_harness.h"

#include "core/objects/object_vars.h"
#include "ui/items/item_description.h"
#include "ui/items/item_dialog_info.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qm {
namespace {

Object* withId(testing::WorldHarness& harness, std::string_view name, HostKind kind, int32_t classicId)
{
    Object* object = harness.make(name, kind, harness.makeClass(name, {{"classic_id", TypeKind::Int}}));
    (void)setVarInt<"classic_id">(*object, classicId);
    return object;
}

TEST(ItemDialog, DescriptionsOfItemsAndWeaponsByClassicId)
{
    core::TextMap project;
    project.put(5, "A project key.");
    const ExamineTexts classic = {{5, "An old key."}, {6, "A rusty sword."}, {0xFFFFFFFFu, "Minus one."}};
    struct Case {
        std::string_view what;
        ui::DescriptionMaps maps;
        HostKind kind;
        int32_t classicId;
        std::string_view description;
    };
    const Case cases[] = {
        {"an item, classic", {nullptr, &classic}, HostKind::Item, 5, "An old key."},
        {"a weapon, classic", {nullptr, &classic}, HostKind::Weapon, 6, "A rusty sword."},
        {"a negative id keeps its bits", {nullptr, &classic}, HostKind::Item, -1, "Minus one."},
        {"a project's map alone is read", {&project, &classic}, HostKind::Weapon, 6, ""},
        {"a project's item", {&project, &classic}, HostKind::Item, 5, "A project key."},
        {"an actor has none", {nullptr, &classic}, HostKind::Actor, 5, ""},
        {"an id without a text", {nullptr, &classic}, HostKind::Item, 9, ""},
        {"no maps", {}, HostKind::Item, 5, ""},
    };
    for (const Case& c : cases) {
        testing::WorldHarness harness;
        const Object* object = withId(harness, "thing", c.kind, c.classicId);
        EXPECT_EQ(ui::itemDescription(c.maps, *object), c.description) << c.what;
    }
}

std::string listed(const ui::DialogRows& rows)
{
    std::string out;
    for (uint32_t i = 0; i < rows.count; ++i) {
        const ui::DialogRow& row = rows.rows[i];
        if (row.kind == ui::DialogRowKind::Action) out += "action " + std::to_string(row.code) + "@" + std::to_string(row.slot);
        else if (row.kind == ui::DialogRowKind::UseItem) out += "use " + std::string(row.item->name);
        else out += "close";
        out += ";";
    }
    return out;
}

TEST(ItemDialog, RowsOfActionsUsableItemsAndTheClosingButton)
{
    std::array<rows::ActionRow, 3> actions{};
    actions[0].classicId = 3;
    actions[0].label = "open";
    actions[1].classicId = 4;  // no text of any kind
    actions[2].classicId = 7;
    actions[2].text = 812;

    struct Case {
        std::string_view what;
        uint8_t menuOpen;
        bool menuForDoor;
        uint16_t dropped;
        std::string_view rows;
    };
    const Case cases[] = {
        {"no menu open", 0, true, 0x20, "action 3@0;action 7@3;use key;use rope;use key2;close;"},
        {"a used entry of the menu open for the door", 1, true, 0x20, "action 3@0;action 7@3;use key;use key2;close;"},
        {"marks of a menu for another object", 1, false, 0x21, "action 3@0;action 7@3;use key;use rope;use key2;close;"},
    };
    for (const Case& c : cases) {
        testing::WorldHarness harness;
        rows::RowTables tables;
        tables.lists[static_cast<size_t>(rows::LookupSlot::Action)] = {
            reinterpret_cast<const std::byte*>(actions.data()), actions.size()};
        ASSERT_TRUE(harness.rules.publishLookup(tables).ok());
        Class* item = harness.makeClass("item", {{"owner", TypeKind::String}, {"kind", TypeKind::Int}, {"count", TypeKind::Int}});
        const auto make = [&](std::string_view name, std::string_view owner) {
            Object* made = harness.make(name, HostKind::Item, item);
            getVar<"owner">(*made)->value = Value::ofString(owner);
            return made;
        };
        make("key", "ann");
        Object* clip = make("clip", "ann");
        (void)setVarInt<"kind">(*clip, 10);
        (void)setVarInt<"count">(*clip, 0);
        make("coin", "");
        make("lamp", "ann")->host->hidden = 1;
        make("rope", "Bob");
        make("key2", "ann");
        Class* doorClass = harness.makeClass(
            "door", {{"action", TypeKind::Int},     {"action1", TypeKind::Int},    {"action2", TypeKind::Int},
                     {"action3", TypeKind::Int},    {"use_item_0", TypeKind::Other}, {"use_item_1", TypeKind::Other},
                     {"use_item_2", TypeKind::Other}, {"use_item_3", TypeKind::Other}, {"use_item_4", TypeKind::Other},
                     {"use_item_5", TypeKind::Other}, {"use_item_6", TypeKind::Other}, {"use_item_7", TypeKind::Other}});
        Object* door = harness.make("door", HostKind::Area, doorClass);
        const std::pair<std::string_view, Value> values[] = {
            {"action", Value::ofInt(3)},           {"action1", Value::ofInt(4)},
            {"action2", Value::ofInt(99)},         {"action3", Value::ofInt(7)},
            {"use_item_0", Value::ofString("key")}, {"use_item_1", Value::ofString("ghost")},
            {"use_item_2", Value::ofString("clip")}, {"use_item_3", Value::ofString("coin")},
            {"use_item_4", Value::ofString("lamp")}, {"use_item_5", Value::ofString("rope")},
            {"use_item_6", Value::ofInt(12)},      {"use_item_7", Value::ofString("key2")},
        };
        for (const auto& [name, value] : values) objectVars::varByName(*door, name)->value = value;
        Object* other = harness.make("chest", HostKind::Area);
        harness.world.examineMenu = {c.menuOpen, c.menuForDoor ? door : other, nullptr, c.dropped};
        ui::DialogRows rows;
        EXPECT_EQ(ui::itemDialogInfo(harness.world, *door, rows), rows.count) << c.what;
        EXPECT_EQ(listed(rows), c.rows) << c.what;
    }

    testing::WorldHarness harness;
    ui::DialogRows rows;
    EXPECT_EQ(ui::itemDialogInfo(harness.world, *harness.make("bare", HostKind::Item), rows), 1u);
    EXPECT_EQ(listed(rows), "close;");
}

} // namespace
} // namespace qm
