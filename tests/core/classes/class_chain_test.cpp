// The chain an object made from a data block takes its values from:
// archetypes deepest first with their depth limit, same_as targets with and
// without a kind filter, and the reference items that become numbers.
#include "core/block_world.h"

#include "core/catalogue/catalogue.h"
#include "core/classes/class_chain.h"
#include "core/objects/host.h"
#include "fixtures/block_projects.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlockWorld;

// A chain may hold 17 blocks, the object's own included. Counting from c0, c16 is the seventeenth
// and c17 the eighteenth, which is refused. A loop runs into the same error.
TEST(ClassChains, DepthLimitAndLoops)
{
    const std::string chains = fixtures::archetypeChain("c", 18) + fixtures::archetypeLoop("a", "b");
    BlockWorld world({{"chains.qms", chains}});
    struct Case {
        std::string_view name;
        std::string_view key;
        Error error;
    };
    const Case cases[] = {
        {"SeventeenBlocksApply", "fighter c16", Error::None},
        {"EighteenFail", "fighter c17", Error::ArchetypeCycle},
        {"ALoopFailsWithoutHanging", "fighter a", Error::ArchetypeCycle},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, because one World serves all three and failed objects stay
        // in its list.
        const size_t before = world.world.runtime.objects.size();
        const Result<Object*> made = world.make(c.key);
        EXPECT_EQ(made.ok() ? Error::None : made.error(), c.error) << c.name;
        // Exactly one object is added even when the chain fails, so the last in the list is the
        // one this case made.
        ASSERT_EQ(world.world.runtime.objects.size(), before + 1) << c.name;
        const Object& object = *world.world.runtime.objects.back();
        // A failed chain leaves its object in the World, gone from the level.
        EXPECT_EQ(object.enabled, c.error == Error::None ? 1 : 0) << c.name;
        // Only the lowest bit is tested, so other bits of deleted do not affect the check.
        EXPECT_EQ(object.host->deleted & 1, c.error == Error::None ? 0 : 1) << c.name;
    }
    // The first object in the list is the one from the first case, made from c16.
    const Object* deepest = world.world.runtime.objects.front();
    EXPECT_EQ(BlockWorld::var(*deepest, "hp"), "16");
    EXPECT_EQ(BlockWorld::var(*deepest, "max_hp"), "1");
    EXPECT_EQ(deepest->cls->ruleName, "c15");
}

// The two wolves share a name but differ in kind and in each value, so hp 3 or 9 shows which of
// them an import reached.
constexpr std::string_view kSameAs = R"(fighter wolf { hp = 3; max_hp = 30; }
hero wolf { hp = 9; max_hp = 90; }
fighter filtered { import wolf<hero>; }
fighter unfiltered { import wolf<fighter>; max_hp = 5; }
fighter base { level = 4; }
fighter derived : base { import wolf<fighter>; var int rage = 0; var int walk_range; }
fighter fills { import wolf<fighter>; var int hp; }
)";

TEST(ClassChains, SameAsTargets)
{
    // The checker refuses a kind filter in an import under the engine's
    // schema and an import that two kinds answer, so the targets are tried
    // under the classic rules and the bare path on a block of its own.
    BlockWorld world({{"s.qms", std::string(kSameAs)}}, {false});
    // The block's own value comes first, then its archetypes', then the import's. In "derived"
    // level 4 comes from base, while max_hp is set by neither block and so takes the wolf's 30. A
    // variable declared without a value does not count as set and is filled as well.
    const BlockWorld::VarCase cases[] = {
        {"KindFilterConsidersOnlyThatKind", "fighter filtered", "hp", "9"},
        {"FighterFilter", "fighter unfiltered", "hp", "3"},
        {"TheBlocksOwnValueStays", "fighter unfiltered", "max_hp", "5"},
        {"AnArchetypesValueStays", "fighter derived", "level", "4"},
        {"InheritedWhereTheChainIsSilent", "fighter derived", "max_hp", "30"},
        {"ADeclarationWithoutValueTakesTheTargets", "fighter fills", "hp", "3"},
    };
    world.expectVars(cases);
    // This wolf imports nothing, so it has no target.
    EXPECT_FALSE(classes::sameAsTarget(world.world, *world.block("fighter wolf").block).has_value());
    Expr path;
    path.kind = ExprKind::Path;
    // The path names wolf without a kind filter, which two blocks would answer. std::construct_at
    // starts the path member in place, to match the kind set just above.
    std::construct_at(&path.path, PathExpr{"wolf"});
    BlockField item{"same_as", &path};
    Block bare;
    // The block's own kind is what settles the choice between the two wolves below.
    bare.kind = "fighter";
    bare.name = "bare";
    // The list only points at the local item, which points at the local path, so both must outlive
    // the lookup.
    bare.assignments = List<BlockField>{&item, 1};
    const std::optional<core::BlockRef> target = classes::sameAsTarget(world.world, bare);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->block->kind, "fighter");
}

// Each block holds one sort of reference, and most of the names are spelt in another case than the
// rows the tests publish.
constexpr std::string_view kReferences = R"(module items {
    item shot { classic_id = 77; }
    item plain { }
    weapon gun { ammo = ~i"shot"; class = Pistols; attack_zone = Cone; effects_from = ~w"flare"; }
    weapon flare { classic_id = 12; }
    weapon sling { thrown = true; }
    weapon lost { class = Nothing; }
    item walker { action = walk; }
    item idle { action = none; }
    area taker { action3 = Take; }
    item broken { action = Dance; }
    item kept { pickable = true; classic_id = 5; }
    item gone { pickable = false; classic_id = 5; }
}
level hall { camera = Camera(perspective = true, fov = 45, eye_x = -2.5); }
fighter beast { battle_class = generic; }
fighter numbered { battle_class = 42; }
)";

// Names of rows, sigils for blocks and a few fixed words all end as plain numbers in the
// variables.
TEST(References, ItemsThatNameRowsAndBlocks)
{
    BlockWorld world({{"r.qms", std::string(kReferences)}});
    // The first list holds the actions, the second the rows for weapon classes and attack zones.
    // Names match without regard to case: Take finds "take" and Pistols finds "pistols".
    world.publish({{.name = "Walk", .classicId = 3}, {.name = "take", .classicId = 8}},
                  {{.name = "pistols", .classicId = 21}, {.name = "cone", .classicId = 22}});
    // A row named Walk with the number 3 is published, yet walk gives -1, so the fixed word wins
    // over the row. A sigil takes the classic_id of the block it names: 77 from shot, 12 from
    // flare. With pickable = false the item's own id 5 is overwritten by -1.
    const BlockWorld::VarCase cases[] = {
        {"AmmoTakesTheItemsClassicId", "weapon items::gun", "ammo", "77"},
        {"WeaponClassRow", "weapon items::gun", "class", "21"},
        {"AttackZoneRow", "weapon items::gun", "attack_zone", "22"},
        {"WeaponSigilSource", "weapon items::gun", "effects_from", "12"},
        {"ThrownMeansAmmoMinusOne", "weapon items::sling", "ammo", "-1"},
        {"WalkIsMinusOne", "item items::walker", "action", "-1"},
        {"NoneIsZero", "item items::idle", "action", "0"},
        {"ActionDigitTakesTheRowsNumber", "area items::taker", "action3", "8"},
        {"PickableTrueKeepsTheId", "item items::kept", "classic_id", "5"},
        {"PickableFalseClearsTheId", "item items::gone", "classic_id", "-1"},
        {"GenericBattleClass", "fighter beast", "battle_class", "100"},
        {"IntBattleClass", "fighter numbered", "battle_class", "42"},
        {"CameraFlagIntoAnInt", "level hall", "perspective", "1"},
        {"CameraNumber", "level hall", "fov", "45"},
        {"CameraNegativeNumber", "level hall", "eye_x", "-2.5"},
    };
    world.expectVars(cases);
}

// Only "action" followed by a single digit is looked up. action7 becomes the row's 8, while
// action12 keeps its text.
TEST(References, ActionItemsAreActionAndOneDigit)
{
    // Fields the schema does not know, so under the classic rules.
    BlockWorld world({{"a.qms", "item taker { action7 = Take; action12 = Take; }\n"}}, {false});
    world.publish({{.name = "take", .classicId = 8}}, {});
    const Object* object = world.made("item taker");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(BlockWorld::var(*object, "action7"), "8");
    EXPECT_EQ(BlockWorld::var(*object, "action12"), "\"Take\"");
}

// Neither Dance nor Nothing is among the published rows. Making the object then fails, unlike an
// unknown text in an ordinary number field, which becomes 0.
TEST(References, MissingRowsFailAfterTheirErrorLine)
{
    BlockWorld world({{"r.qms", std::string(kReferences)}});
    world.publish({{.name = "Walk", .classicId = 3}}, {{.name = "pistols", .classicId = 21}});
    struct Case {
        std::string_view key;
        Error error;
        std::string_view line;
    };
    // The line names the block, the item, the sort of row and the name looked for, and each sort
    // has an error of its own.
    const Case cases[] = {
        {"item items::broken", Error::NoAction, "error: broken: action: no rules Action Dance\n"},
        {"weapon items::lost", Error::NoWeaponClass, "error: lost: class: no rules WeaponClass Nothing\n"},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        EXPECT_EQ(world.make(c.key).error(), c.error) << c.key;
        EXPECT_EQ(capture.text(), c.line) << c.key;
    }
}

// The id can be read from a block in the World or through the catalogue's lookup, and both must
// agree, or one item would go by two numbers.
TEST(References, AClassicIdReadsAlikeBothWays)
{
    BlockWorld world({{"ids.qms", "module items { item shot { classic_id = 77; } item dart { classic_id = 7.0; } }\n"}},
                     {false});
    core::ModuleList modules;
    modules.modules = world.modules();
    // Set by hand because the modules are copied from the World and not loaded by the list itself.
    modules.loaded = true;
    core::Catalogue catalogue;
    ASSERT_TRUE(catalogue.build(modules, "en", world.rules));
    // An int literal is the block's own id; 7.0 is no int literal, so the
    // catalogue answers, which reads any number literal.
    for (const auto& [key, id] : {std::pair{"item items::shot", 77u}, std::pair{"item items::dart", 7u}}) {
        const core::BlockRef ref = world.block(key);
        EXPECT_EQ(*classes::blockClassicId(world.world, ref, 0), id) << key;
        // Built over the same modules the catalogue was made from, so both readers look at the
        // same block.
        const core::CatalogueLookup lookup(modules, catalogue.syntheticIds());
        EXPECT_EQ(lookup.classicIdOf(*ref.decl, *ref.block, std::nullopt, 0), id) << key;
    }
}

} // namespace
} // namespace qm
