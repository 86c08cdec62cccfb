// The classic name map and the kind tree.
#include "classic/classes/name_map.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::classic {
namespace {

// engineFieldName takes the kind as a raw byte, so the enum value has to be converted first.
constexpr uint8_t code(ClassicKind kind) { return static_cast<uint8_t>(kind); }

TEST(ClassicNameMap, EngineFieldNames)
{
    struct Case {
        ClassicKind kind;
        bool hasKind;
        std::string_view name;
        std::string_view expected;
    };
    using K = ClassicKind;
    // Lookup ignores case and climbs the kind tree: a CombatLevel finds frontPlane through Level,
    // and a Weapon finds spriteFile through Item. The same old name may map differently by kind,
    // as type does for Weapon and Item. The whole name must match, so frontPlan and frontPlanes
    // come back exactly as written.
    const Case cases[] = {
        {K::Level, true, "frontPlane", "near_plane"},
        {K::Level, true, "FRONTPLANE", "near_plane"},
        {K::Level, true, "frontplane", "near_plane"},
        {K::CombatLevel, true, "frontPlane", "near_plane"},
        {K::Actor, true, "frontPlane", "frontPlane"},
        {K::GameObject, true, "nameID", "classic_id"},
        {K::ActiveBitmapAnimation, true, "NAMEID", "classic_id"},
        {K::Weapon, true, "funcID3", "action3"},
        {K::Level, false, "nameID", "classic_id"},
        {K::Level, false, "frontPlane", "frontPlane"},
        {K::Actor, true, "spriteFile", "portrait"},
        {K::Fighter, true, "spriteFile", "portrait"},
        {K::Item, true, "spriteFile", "icon"},
        {K::Weapon, true, "spriteFile", "icon"},
        {K::BitmapAnimation, true, "spriteFile", "sprite"},
        {K::ActiveBitmapAnimation, true, "spriteFile", "sprite"},
        {K::Level, true, "spriteFile", "spriteFile"},
        {K::Weapon, true, "type", "damage_kind"},
        {K::Item, true, "type", "kind"},
        {K::Weapon, true, "classType", "class"},
        {K::Fighter, true, "classType", "battle_class"},
        {K::ActiveBitmapAnimation, true, "speed", "frames_per_second"},
        {K::Item, true, "owner", "owner"},
        {K::Weapon, true, "Owner", "owner"},
        {K::Level, true, "frontPlan", "frontPlan"},
        {K::Level, true, "frontPlanes", "frontPlanes"},
        {K::Fighter, true, "prGas", "resist_gas"},
        {K::Fighter, true, "prFlam", "prFlam"},
        {K::CombatLevel, true, "killedEnemies", "enemies_killed"},
        {K::ActiveArea, true, "noExamine", "examine_hidden"},
        {K::Weapon, true, "move_range_effect", "move_penalty"},
        {K::Weapon, true, "move_range_effectx", "move_range_effectx"},
        {K::Item, true, "move_range_effect", "move_range_effect"},
        {K::Fighter, true, "prFire", "resist_fire"},
        {K::Weapon, true, "PRFLAM", "resist_flammable"},
        {K::GameObject, true, "", ""},
        {K::Level, true, "\xc0\xe1", "\xc0\xe1"},
    };
    // The kind is printed through int because a uint8_t would go to the stream as a character.
    for (const Case& c : cases)
        EXPECT_EQ(engineFieldName(code(c.kind), c.hasKind, c.name), c.expected) << c.name << " " << int(code(c.kind));
    // A bare byte instead of a ClassicKind must still find the shared nameID mapping.
    EXPECT_EQ(engineFieldName(12, true, "nameID"), "classic_id");
}

TEST(ClassicNameMap, KindTree)
{
    struct Case {
        std::string_view name;
        ClassicKind kind;
        uint32_t depth;
    };
    using K = ClassicKind;
    // Depth counts the steps up to GameObject: Weapon goes to Item and then to GameObject, which
    // makes 2. The registry relies on this when a class could take several kinds.
    const Case cases[] = {
        {"gameobject", K::GameObject, 0}, {"level", K::Level, 1},
        {"combatlevel", K::CombatLevel, 2}, {"actor", K::Actor, 1},
        {"fighter", K::Fighter, 2}, {"item", K::Item, 1},
        {"Weapon", K::Weapon, 2}, {"activearea", K::ActiveArea, 1},
        {"bitmapanimation", K::BitmapAnimation, 1}, {"ACTIVEBITMAPANIMATION", K::ActiveBitmapAnimation, 2},
    };
    for (const Case& c : cases) {
        // Stops the test on a mismatch, since an empty optional has no kind to go on with.
        ASSERT_EQ(baseKind(c.name), c.kind) << c.name;
        EXPECT_EQ(kindDepth(c.kind), c.depth) << c.name;
    }
    // baseKind does not strip an extension, so a caller holding "actor.s" must cut off the last
    // two characters first.
    EXPECT_FALSE(baseKind("guard").has_value());
    EXPECT_FALSE(baseKind("actor.s").has_value());
    EXPECT_EQ(kindParent(K::Weapon), K::Item);
    // The root has no parent, which ends any walk up the tree.
    EXPECT_FALSE(kindParent(K::GameObject).has_value());
}

} // namespace
} // namespace qm::classic
