// Enlisting a World's fighters: which actors join, on which tile and side
// with which footprint, the rule-given weapons under the engine's rules, and
// a second enlisting that finds nobody new.
#include "core/creation/fighter_setup.h"

#include "core/battle_scene.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BattleScene;

constexpr float kCell = 10.0f;

// A battle over a 10 × 10 grid whose corner is the world's origin.
class SetUpScene {
public:
    BattleScene scene;
    World& world = scene.world;

    SetUpScene()
    {
        LevelGrid grid;
        grid.width = 10;
        grid.height = 10;
        grid.cells.assign(100, 0);
        grid.xSize = kCell;
        grid.ySize = kCell;
        world.geometry.grid = grid;
        scene.startBattle(10, 10);
        world.battle.active = 0;
    }

    // A placed actor whose square of `footprintTiles` has its top-left on (column, row).
    Object* fighter(std::string_view name, float column, float row, int32_t footprintTiles = 1,
                    const std::function<void(Host&)>& fill = {})
    {
        const float side = footprintTiles >= 9 ? 3.0f : footprintTiles >= 4 ? 2.0f : 1.0f;
        Object* object = scene.actor(name, {{"walk_range", Value::ofInt(4)},
                                            {"footprint_tiles", Value::ofInt(footprintTiles)},
                                            {"x", Value::ofFloat((column + side / 2) * kCell)},
                                            {"y", Value::ofFloat((row + side / 2) * kCell)}});
        object->host->actor.placed = 1;
        if (fill) fill(*object->host);
        return object;
    }

    const BattleFighter* recordOf(const Object* object) const
    {
        for (const BattleFighter& one : world.battle.fighters)
            if (one.object == object) return &one;
        return nullptr;
    }
};

TEST(FighterSetUp, WhoIsEnlistedOnWhichTileAndSide)
{
    struct Case {
        std::string_view name;
        std::function<Object*(SetUpScene&)> make;
        bool enlisted;
        std::array<int32_t, 2> tile = {};
        uint32_t footprint = 1;
        BattleSide side = BattleSide::Enemy;
    };
    const Case cases[] = {
        {"a placed actor", [](SetUpScene& s) { return s.fighter("grunt", 3, 4); }, true, {3, 4}},
        {"without walk_range",
         [](SetUpScene& s) {
             Object* o = s.scene.actor("grunt", {{"x", Value::ofFloat(35)}, {"y", Value::ofFloat(45)}});
             o->host->actor.placed = 1;
             return o;
         },
         false},
        {"not placed", [](SetUpScene& s) { return s.fighter("grunt", 3, 4, 1, [](Host& h) { h.actor.placed = 0; }); },
         false},
        {"disabled",
         [](SetUpScene& s) {
             Object* o = s.fighter("grunt", 3, 4);
             o->enabled = 0;
             return o;
         },
         false},
        {"deleted", [](SetUpScene& s) { return s.fighter("grunt", 3, 4, 1, [](Host& h) { h.deleted = 1; }); }, false},
        {"no-battle", [](SetUpScene& s) { return s.fighter("grunt", 3, 4, 1, [](Host& h) { h.noBattle = 1; }); },
         false},
        {"out of battle",
         [](SetUpScene& s) { return s.fighter("grunt", 3, 4, 1, [](Host& h) { h.outOfBattle = 1; }); }, false},
        {"off the grid", [](SetUpScene& s) { return s.fighter("grunt", 12, 4); }, false},
        {"left of the grid", [](SetUpScene& s) { return s.fighter("grunt", -1, 4); }, false},
        {"off the grid but appearing",
         [](SetUpScene& s) {
             return s.fighter("grunt", 12, 4, 1, [](Host& h) {
                 h.actor.placed = 0;
                 h.appear = {.column = 0, .row = 9, .numbers = {1, 8}, .set = 1};
             });
         },
         true, {0, 9}},
        {"appearing off the grid",
         [](SetUpScene& s) {
             return s.fighter("grunt", 3, 4, 1, [](Host& h) { h.appear = {.column = 40, .row = 9, .numbers = {1, 8}, .set = 1}; });
         },
         false},
        {"set down off the grid",
         [](SetUpScene& s) {
             return s.fighter("grunt", 3, 4, 1, [](Host& h) { h.appear = {.column = 1, .row = 1, .numbers = {-3, 8}, .set = 1}; });
         },
         false},
        {"footprint 4", [](SetUpScene& s) { return s.fighter("grunt", 3, 4, 4); }, true, {3, 4}, 2},
        {"footprint 9", [](SetUpScene& s) { return s.fighter("grunt", 3, 4, 9); }, true, {3, 4}, 3},
        {"footprint 8", [](SetUpScene& s) { return s.fighter("grunt", 3, 4, 8); }, true, {3, 4}, 2},
        {"party hero", [](SetUpScene& s) { return s.fighter("bob", 1, 1, 1, [](Host& h) { h.heroFlags = 1; }); },
         true, {1, 1}, 1, BattleSide::Hero},
        {"side mark 1", [](SetUpScene& s) { return s.fighter("ally", 1, 1, 1, [](Host& h) { h.sideMark = 1; }); },
         true, {1, 1}, 1, BattleSide::Hero},
        {"side mark 2", [](SetUpScene& s) { return s.fighter("monk", 1, 1, 1, [](Host& h) { h.sideMark = 2; }); },
         true, {1, 1}, 1, BattleSide::Civilian},
        {"obstacle", [](SetUpScene& s) { return s.fighter("crate", 1, 1, 1, [](Host& h) { h.obstacle = 1; }); },
         true, {1, 1}, 1, BattleSide::Neutral},
        {"hero class outside the party",
         [](SetUpScene& s) {
             Object* o = s.fighter("guest", 1, 1, 1, [](Host& h) { h.hero = 1; });
             s.scene.setVar(*o, "outside_party", Value::ofInt(1));
             return o;
         },
         true, {1, 1}, 1, BattleSide::Hero},
        {"hero class in no party",
         [](SetUpScene& s) {
             Object* o = s.fighter("guest", 1, 1, 1, [](Host& h) { h.hero = 1; });
             s.scene.setVar(*o, "outside_party", Value::ofInt(0));
             return o;
         },
         true, {1, 1}, 1, BattleSide::Enemy},
        {"hero class, civilian by its mark",
         [](SetUpScene& s) { return s.fighter("guest", 1, 1, 1, [](Host& h) { h.hero = 1; h.sideMark = 2; }); },
         true, {1, 1}, 1, BattleSide::Civilian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpScene s;
        Object* object = c.make(s);
        const Result<bool> added = world::spawnFighter(s.world.battle, s.world);
        ASSERT_TRUE(added.ok()) << errorName(added.error());
        EXPECT_EQ(*added, c.enlisted);
        const BattleFighter* record = s.recordOf(object);
        ASSERT_EQ(record != nullptr, c.enlisted);
        if (!record) continue;
        EXPECT_EQ(record->tile, c.tile);
        EXPECT_EQ(record->footprint, c.footprint);
        EXPECT_EQ(record->side, c.side);
        const size_t cell = static_cast<size_t>(c.tile[1]) * 10 + static_cast<size_t>(c.tile[0]);
        if (object->host->appear.set) {
            EXPECT_EQ(record->lifted, 1);
            EXPECT_EQ(record->setDownTile, object->host->appear.numbers);
            EXPECT_EQ(s.world.battle.occupancy[cell], kNoFighter) << "an appearing fighter is set down later";
        } else {
            EXPECT_EQ(s.world.battle.occupancy[cell], 0);
            const size_t last = cell + (c.footprint - 1) * 11;
            EXPECT_EQ(s.world.battle.occupancy[last], 0) << "the whole square";
        }
        // Set on the centre of its square.
        const objectVars::Position at = objectVars::position(*object);
        EXPECT_FLOAT_EQ(at.x, (static_cast<float>(c.tile[0]) + static_cast<float>(c.footprint) / 2) * kCell);
        EXPECT_FLOAT_EQ(at.y, (static_cast<float>(c.tile[1]) + static_cast<float>(c.footprint) / 2) * kCell);
    }
}

TEST(FighterSetUp, FortyActorsEnlistTheFirstThirtyTwoInObjectOrder)
{
    SetUpScene s;
    std::vector<Object*> made;
    for (int i = 0; i < 40; ++i)
        made.push_back(s.fighter("f" + std::to_string(i), static_cast<float>(i % 10), static_cast<float>(i / 10)));
    ASSERT_TRUE(world::spawnFighter(s.world.battle, s.world).ok());
    ASSERT_EQ(s.world.battle.fighters.size(), kMaxFighters);
    for (size_t i = 0; i < kMaxFighters; ++i) EXPECT_EQ(s.world.battle.fighters[i].object, made[i]);
    for (size_t i = kMaxFighters; i < made.size(); ++i) EXPECT_EQ(s.recordOf(made[i]), nullptr);
    const Result<bool> again = world::spawnFighter(s.world.battle, s.world);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again) << "a full battle enlists nobody";
}

TEST(FighterSetUp, ASecondCallEnlistsNobodyButSettlesTheRoles)
{
    SetUpScene s;
    Object* hero = s.fighter("bob", 1, 1, 1, [](Host& h) { h.sideMark = 1; });
    Object* enemy = s.fighter("grunt", 5, 5);
    const Result<bool> first = world::spawnFighter(s.world.battle, s.world);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(*first);
    EXPECT_NE(hero->roleBits & 1, 0) << "Hero";
    EXPECT_NE(enemy->roleBits & 2, 0) << "Enemy";
    hero->roleBits = 0;
    enemy->roleBits = 0;
    const Result<bool> second = world::spawnFighter(s.world.battle, s.world);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(*second);
    EXPECT_EQ(s.world.battle.fighters.size(), 2u);
    EXPECT_NE(hero->roleBits & 1, 0);
    EXPECT_NE(enemy->roleBits & 2, 0);
}

TEST(FighterSetUp, AnInvisibleFighterIsEnlistedUnseen)
{
    SetUpScene s;
    rows::AbilitiesRow ghostRow;
    ghostRow.fighter.name = "ghost";
    ghostRow.invisible = true;
    s.scene.publishAbilities({ghostRow});
    Object* ghost = s.fighter("ghost", 1, 1);
    Object* grunt = s.fighter("grunt", 3, 3);
    ASSERT_TRUE(world::spawnFighter(s.world.battle, s.world).ok());
    EXPECT_EQ(ghost->host->actor.fadeAlpha, 0);
    EXPECT_EQ(ghost->host->actor.unseen, 1);
    EXPECT_EQ(grunt->host->actor.fadeAlpha, 255);
    EXPECT_EQ(grunt->host->actor.unseen, 0);
}

// Rule rows that give "grunt" weapons by name: a classic weapon file, a
// generated class, and names that may not go into a class's text.
class RuleWeapons {
public:
    SetUpScene s;
    Object* grunt = nullptr;
    std::string log;
    StringWriter writer{log};

    explicit RuleWeapons(bool engineRules, std::vector<std::string_view> weaponNames)
    {
        names_ = std::move(weaponNames);
        ids_.assign(names_.size(), 0);
        rows_.resize(1);
        rows_[0].hero.name = "grunt";
        rows_[0].weaponIds = ids_;
        rows_[0].weaponNames = names_;
        rows::RowTables tables;
        tables.set<rows::HiddenWeaponsRow>(rows_);
        EXPECT_TRUE(s.scene.harness.rules.publishLookup(tables).ok());
        s.scene.harness.rules.setProjectRules(engineRules);
        Class* weapon = s.scene.harness.makeClass("weapon", {{"owner", TypeKind::String}, {"place", TypeKind::Int}});
        s.scene.harness.classFiles["cw_blade.s"] = weapon;
        s.scene.harness.classFiles["qm_grunt_spear.wpn"] = weapon;
        s.world.battle.battleLog = &writer;
        grunt = s.fighter("grunt", 2, 2);
    }

private:
    std::vector<rows::HiddenWeaponsRow> rows_;
    std::vector<std::string_view> names_;
    std::vector<int32_t> ids_;
};

TEST(FighterSetUp, RuleWeaponsAreClassicFilesOrGeneratedClasses)
{
    RuleWeapons rig(true, {"cw_blade", "spear"});
    log::Capture capture;
    ASSERT_TRUE(world::spawnFighter(rig.s.world.battle, rig.s.world).ok()) << capture.text();
    Object* blade = rig.s.world.runtime.findObject("grunt_cw_blade");
    Object* spear = rig.s.world.runtime.findObject("grunt_spear");
    ASSERT_NE(blade, nullptr) << capture.text();
    ASSERT_NE(spear, nullptr);
    EXPECT_EQ(blade->host->kind, HostKind::Weapon);
    EXPECT_EQ(spear->host->kind, HostKind::Weapon);
    const auto source = rig.s.world.generatedSources.find("qm_grunt_spear.wpn");
    ASSERT_NE(source, rig.s.world.generatedSources.end());
    EXPECT_EQ(source->second, "#include Weapon.s\nfunction init()\n{\n#include spear.ss\n  Owner=\"grunt\";\n"
                              "  place=10;\n};\n");
    EXPECT_EQ(rig.s.world.generatedSources.count("cw_blade.s"), 0u) << "a classic file is not generated";
    EXPECT_EQ(rig.log, "  grunt gets grunt_cw_blade (rules)\n  grunt gets grunt_spear (rules)\n");
}

TEST(FighterSetUp, WithoutTheEngineRulesNoWeaponIsMade)
{
    RuleWeapons rig(false, {"cw_blade", "spear"});
    ASSERT_TRUE(world::spawnFighter(rig.s.world.battle, rig.s.world).ok());
    EXPECT_EQ(rig.s.world.runtime.findObject("grunt_cw_blade"), nullptr);
    EXPECT_EQ(rig.s.world.runtime.findObject("grunt_spear"), nullptr);
    EXPECT_TRUE(rig.s.world.generatedSources.empty());
    EXPECT_EQ(rig.log, "");
    EXPECT_EQ(rig.s.world.battle.fighters.size(), 1u) << "the fighter itself is enlisted";
}

TEST(FighterSetUp, WeaponNamesThatCannotGoIntoAClassTextMakeNoWeapon)
{
    // Each name, and how the warning shows it (control bytes escaped).
    const std::pair<std::string_view, std::string_view> hostile[] = {
        {"../x", "../x"}, {"a/b", "a/b"}, {"a\\b", "a\\b"}, {"sp ear", "sp ear"}, {"x\"y", "x\"y"},
        {"a..b", "a..b"}, {"", ""}, {std::string_view("a\0b", 3), "a\\x00b"},
        {"a23456789012345678901234567890123456789012345678901234567890123456",
         "a23456789012345678901234567890123456789012345678901234567890123456"}};
    for (const auto& [name, shown] : hostile) {
        SCOPED_TRACE(name);
        RuleWeapons rig(true, {name});
        log::Capture capture;
        ASSERT_TRUE(world::spawnFighter(rig.s.world.battle, rig.s.world).ok());
        EXPECT_TRUE(rig.s.world.generatedSources.empty());
        EXPECT_EQ(rig.log, "");
        EXPECT_EQ(capture.text(), "warning: fighter grunt: weapon " + std::string(shown) + ": NotFound\n");
        EXPECT_EQ(rig.s.world.runtime.objects.size(), 1u) << "nothing but the fighter";
    }
}

TEST(FighterSetUp, GeneratedClassNames)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"spear", true}, {"Cw_Blade-2.v1", true}, {"a", true}, {"..", false}, {"a..b", false}, {"a/b", false},
        {"", false}, {"x y", false}, {std::string_view("a\0", 2), false},
        {"a234567890123456789012345678901234567890123456789012345678901234", true},
        {"a2345678901234567890123456789012345678901234567890123456789012345", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(world::isGeneratedClassName(name), ok) << name;
}

} // namespace
} // namespace qm
