// The hero and item commands against the small World: give and its names,
// levels and experience, heal, ammo, skills, items, equip and pick.
#include "console_rig.h"

#include "core/objects/object_vars.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

namespace qm::console {
namespace {

using testing::ConsoleRig;
using Lines = std::vector<std::string>;

// Checks the hero and item commands by their printed text and by the script variables they change.
// HeroRig gives two heroes a set of items with owners chosen to hit the lookup rules: a matching
// name, another letter case, an empty owner and one that names nobody. rows() runs its lines in
// order on one rig, so a later row sees the levels, counts and health that earlier rows left.
struct HeroRow {
    std::string_view line;
    Lines lines;
};

// Adds no battle: the heroes and their items live in the World alone. The selected hero is
// Traveller, who is used when a line names no hero.
class HeroRig : public ConsoleRig {
public:
    // These initializers call hero(), which needs only the scene of the base class, and that is
    // already built by then. Traveller is made first and so comes first in the output of "heal".
    Object* traveller = hero("Traveller", 20, 30);
    Object* ranger = hero("Ranger", 5, 25);

    HeroRig()
    {
        world.selectedHero = "Traveller";
        item("bullets", HostKind::Item, "Traveller", 10, 4);
        item("stray_bullets", HostKind::Item, "", 10, 4);
        // The owner is in lower case while the hero is "Ranger"; the stack still counts as
        // Ranger's in "ammo" and "items".
        item("bolts", HostKind::Item, "ranger", 10, 50);
        item("vest", HostKind::Item, "Ranger", 30, 1);
        item("salve", HostKind::Item, "Ranger", 5, 1);
        item("knife", HostKind::Weapon, "Ranger", 0, 1);
        item("lost_knife", HostKind::Weapon, "nobody", 0, 1);
    }

    Object* hero(std::string_view name, int32_t hp, int32_t maxHp)
    {
        // The flag goes on the class record, not on the object, which is how "hero bullets" can
        // tell an item from a hero.
        Object* object = scene.harness.make(name, HostKind::Actor, nullptr, [](ClassRecord& record) {
            record.heroFlags = 1;
        });
        for (const auto& [variable, value] :
             {std::pair<std::string_view, Value>{"hp", Value::ofInt(hp)}, {"max_hp", Value::ofInt(maxHp)},
              {"level", Value::ofInt(2)}, {"experience", Value::ofInt(0)}})
            scene.setVar(*object, variable, value);
        return object;
    }

    Object* item(std::string_view name, HostKind kind, std::string_view owner, int32_t itemKind, int32_t count)
    {
        Object* object = scene.harness.make(name, kind);
        scene.setVar(*object, "owner", Value::ofString(owner));
        scene.setVar(*object, "kind", Value::ofInt(itemKind));
        scene.setVar(*object, "count", Value::ofInt(count));
        scene.setVar(*object, "place", Value::ofInt(1));
        return object;
    }

    void rows(std::initializer_list<HeroRow> table)
    {
        // Uses printed() and not run(), so the expected text is not split at the console's width.
        for (const HeroRow& row : table) EXPECT_EQ(printed(row.line), row.lines) << row.line;
    }
};

TEST(ConsoleHeroCommands, LevelsExperienceAndHealth)
{
    // Both heroes start at level 2, and a level is worth 5 points in either direction: one up
    // gives Traveller level 3 and 5 points, one down gives Ranger level 1 and -5. "heal" raises hp
    // to max_hp, 20 to 30 and 5 to 25.
    HeroRig rig;
    rig.rows({
        {"levelup", {"Traveller: level 3, points 5"}},
        {"levelup ranger -1", {"Ranger: level 1, points -5"}},
        {"levelup nobody", {"no hero"}},
        {"exp ranger 40", {"Ranger: experience 40"}},
        {"exp", {"Traveller: experience 705"}},  // the classic ExpLevel row of level 3
        {"heal nobody", {}},
        {"heal", {"Traveller: hp 30", "Ranger: hp 25"}},
        {"heal RANGER", {"Ranger: hp 25"}},
    });
    (void)setVarInt<"level">(*rig.ranger, 999);
    // Level 999 has no experience row, so the 40 set before becomes 0.
    rig.rows({{"exp ranger", {"Ranger: experience 0"}}});
    // Chosen so that the sums wrap around 32 bits: level 3 + 2147483647 becomes -2147483646, and
    // 2147483645 points plus 5 × 2147483647 become -8.
    rig.traveller->host->levelPoints = 2147483645;
    rig.rows({{"levelup traveller 2147483647", {"Traveller: level -2147483646, points -8"}}});
}

TEST(ConsoleHeroCommands, AmmoCountsOnlyHeroesStacks)
{
    HeroRig rig;
    rig.rows({
        {"ammo", {"+30 rounds in 2 stacks"}},
        {"ammo word", {"+30 rounds in 2 stacks"}},
        {"ammo 10 MIN", {"+10 rounds in 2 stacks"}},
        {"ammo -5", {"+-5 rounds in 2 stacks"}},
    });
    // 4 + 30 + 30 - 5 = 59. "ammo 10 MIN" reports +10 but changes neither stack, since they
    // already hold 64 and 110 by then.
    EXPECT_EQ(varInt<"count">(*rig.world.runtime.findObject("bullets")), 59);
    EXPECT_EQ(varInt<"count">(*rig.world.runtime.findObject("bolts")), 105);
    // An empty owner is no hero, so this stack keeps its 4 rounds.
    EXPECT_EQ(varInt<"count">(*rig.world.runtime.findObject("stray_bullets")), 4);
    rig.rows({{"ammo 2147483647", {"+2147483647 rounds in 2 stacks"}}});
    // 59 + 2147483647 wraps to a negative count.
    EXPECT_EQ(varInt<"count">(*rig.world.runtime.findObject("bullets")), -2147483590);
}

TEST(ConsoleHeroCommands, ItemsSkillsAndSelection)
{
    HeroRig rig;
    (void)rig.ranger->host->weaponSkills.push(rig.world.runtime.worldArena(), WeaponSkill{7, 2, 11});
    (void)rig.ranger->host->weaponSkills.push(rig.world.runtime.worldArena(), WeaponSkill{8, 1, 0});
    // The three numbers of a skill are weapon, level and uses. The name in brackets comes from the
    // shell's classicText(), with "?" where it has none. A bare "skills" prints nothing because
    // Traveller, the selected hero, has no skills.
    rig.rows({
        {"items ranger",
         {"bolts (bolts) place 1 counter 50", "vest (vest) place 1 counter 1", "salve (salve) place 1 counter 1",
          "knife (knife) place 1 counter 1"}},
        {"items nobody", {"no hero"}},
        {"skills ranger", {"Ranger: weapon 7 level 2 uses 11 (Pistol)", "Ranger: weapon 8 level 1 uses 0 (?)"}},
        {"skills", {}},
        {"hero", {"no such hero"}},
        {"hero bullets", {"no such hero"}},
    });
}

TEST(ConsoleHeroCommands, EquipAndPick)
{
    HeroRig rig;
    // The hero who acts is the item's owner and not the selected one: Ranger picks the salve while
    // Traveller is selected.
    rig.rows({
        {"equip", {"no such item"}},
        {"equip lost_knife", {"item has no hero owner"}},
        {"equip salve", {"cannot equip salve"}},
        {"pick salve", {"Ranger picks salve"}},
    });
    EXPECT_EQ(rig.shell.playCursor.useItem, rig.world.runtime.findObject("salve"));
}

TEST(ConsoleHeroCommands, GiveNamesChecksAndRefusals)
{
    HeroRig rig;
    // The ending ".s" is added unless the name already has it in lower case, so RATION.S becomes
    // RATION.S.s. Names that climb out of the folder or start at the root are refused, and a name
    // of 90 letters ends in an error.
    rig.rows({
        {"give", {"usage: give <class.s> [count] [hero]"}},
        {"give ration 3 nobody", {"no hero nobody"}},
        {"give ration.s", {"cannot create ration.s"}},
        {"give RATION.S 2 5", {"cannot create RATION.S.s"}},
        {"give ../x.s", {"cannot create ../x.s"}},
        {"give /etc/x.s", {"cannot create /etc/x.s"}},
        {"give " + std::string(90, 'a') + ".s", {"error: NoSpaceLeft"}},
    });
    EXPECT_EQ(rig.world.console.debugItems, 3u) << "each try takes a number; a refused name none";
    // With no hero named and none selected the message ends in an empty name, hence the blank
    // after "hero".
    rig.world.selectedHero.clear();
    rig.rows({{"give ration", {"no hero "}}});
}

} // namespace
} // namespace qm::console
