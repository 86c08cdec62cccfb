// Block values written into objects made from data blocks: schema-typed
// items and enum names, case-folded item names, conversions into declared
// kinds, class names, and the components that attach entries bring.
#include "core/block_world.h"

#include "core/classes/component_attach.h"
#include "core/objects/host.h"
#include "core/schema/schema.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlockWorld;

// There are two knives, one inside the module and one outside, so a key must name the module to
// reach the first. The enum value is written bare in one block and with its type in the other.
constexpr std::string_view kValues = R"(module items {
    weapon knife { damage_kind = fire; }
    weapon axe { damage_kind = WeaponKind::fire; }
}
weapon knife { name = "bare"; }
)";
// Values the schema would refuse, for the classic rules.
constexpr std::string_view kLoose = R"(fighter wolf { HP = 4; accuracy = "  2.5 "; luck = "sharp"; var int bite = 3.9; var int claw = -3.9; }
)";

// With the engine rules an enum name turns into its number through the schema. Without them the
// same text is merely converted to a number, and text that is not a number gives 0.
TEST(BlockValues, ItemsTakeTheirKindsFromTheSchemaUnderTheEngineRules)
{
    struct Case {
        std::string_view name;
        bool engineRules;
        std::string_view key;
        std::string_view variable;
        std::string_view expected;
    };
    // Floats are cut towards zero, so 3.9 becomes 3 and -3.9 becomes -3, not -4. Blanks around "
    // 2.5 " are dropped before it is read, and the item HP lands in the variable hp.
    const Case cases[] = {
        {"BareEnumName", true, "weapon items::knife", "damage_kind", "1"},
        {"QualifiedEnumName", true, "weapon items::axe", "damage_kind", "1"},
        {"WithoutTheFieldHookATextGivesZero", false, "weapon items::knife", "damage_kind", "0"},
        {"ItemInOtherCaseWritesTheVariable", false, "fighter wolf", "hp", "4"},
        {"BlanksTrimmedIntoAFloat", false, "fighter wolf", "accuracy", "2.5"},
        {"LettersIntoAFloat", false, "fighter wolf", "luck", "0"},
        {"FloatIntoIntTruncates", false, "fighter wolf", "bite", "3"},
        {"NegativeFloatIntoIntTruncates", false, "fighter wolf", "claw", "-3"},
    };
    for (const Case& c : cases) {
        BlockWorld world({{"v.qms", std::string(kValues)}, {"w.qms", std::string(kLoose)}}, {c.engineRules});
        const Object* object = world.made(c.key);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(BlockWorld::var(*object, c.variable), c.expected) << c.name;
    }
}

// A block declared in a module is named after the module, as in items::knife. A block outside one
// takes the World's level, here 03_museum.
TEST(BlockValues, ClassNamesFollowTheDeclarationOrTheLevel)
{
    BlockWorld world({{"v.qms", std::string(kValues)}}, {true, "03_museum"});
    EXPECT_EQ(world.made("weapon items::knife")->cls->ruleName, "items::knife");
    EXPECT_EQ(world.made("weapon knife")->cls->ruleName, "03_museum/knife");
    const Object* knife = world.made("weapon items::knife");
    // The class's own name is the same "qm" whatever the block, so only ruleName tells such
    // classes apart.
    EXPECT_EQ(knife->cls->name, "qm");
    ASSERT_NE(knife->cls->parent, nullptr);
    // The parent is the very class that schemaClass hands out, so weapons share it instead of each
    // getting a copy.
    EXPECT_EQ(knife->cls->parent, *world::schemaClass(world.world, *blockKind::schemaClass("weapon")));
    EXPECT_EQ(knife->host->kind, HostKind::Weapon);
    EXPECT_EQ(knife->host->fromClassFile, 1);
}

TEST(BlockValues, SchemaClassesAreMadeOnceParentFirst)
{
    BlockWorld world({{"v.qms", std::string(kValues)}});
    const SchemaClass& fighter = *blockKind::schemaClass("fighter");
    Class* first = *world::schemaClass(world.world, fighter);
    // Asking again must give the same pointer, because classes are compared by address.
    EXPECT_EQ(*world::schemaClass(world.world, fighter), first);
    ASSERT_FALSE(fighter.parentName.empty());
    ASSERT_NE(first->parent, nullptr);
    // Making the fighter's class has also registered its parent, under "qm:" and the parent's name
    // in lower case.
    EXPECT_EQ(world.world.runtime.classes.at(std::string("qm:") + text::toLower(fighter.parentName)), first->parent);
}

// Tag has a param with a default and a var without one. The block "passed" attaches it twice,
// first with 7 and then with the default.
constexpr std::string_view kBlockComponents = R"(component Tag { param int level = 5; var int seen; }
component Picky { param foundation::Fighter who; }
component Watchful : foundation::Monitor { }
fighter plain { attach Tag(); }
fighter passed { attach Tag(level = 7); attach Tag(); }
fighter wrong { attach Picky(who = 3); }
fighter marked { attach Watchful(); }
)";

// A param takes the passed value, else its default. A passed value of the wrong type is stored as
// nil with a warning, and the component is still attached.
TEST(Components, ParamsDefaultsAndChecks)
{
    struct Case {
        std::string_view name;
        std::string_view key;
        uint32_t components;
        std::string_view variable;
        std::string_view expected;
        std::string_view log;
    };
    const Case cases[] = {
        {"DefaultHolds", "fighter plain", 1, "level", "5", ""},
        {"PassedValueWins", "fighter passed", 2, "level", "7", ""},
        {"VarWithoutDefaultIsZero", "fighter plain", 1, "seen", "0", ""},
        {"WrongTypeWarnsAndStoresNil", "fighter wrong", 1, "who", "nil",
         "warning: Picky.who: the value is not foundation::Fighter (nil)\n"},
    };
    for (const Case& c : cases) {
        BlockWorld world({{"c.qms", std::string(kBlockComponents)}});
        log::Capture capture;
        const Object* object = world.made(c.key);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(capture.text(), c.log) << c.name;
        // This stops the test on a mismatch because the first component is read just below.
        ASSERT_EQ(object->components.size(), c.components) << c.name;
        if (c.components) {
            // Only the first component is looked at, so "passed" must give the 7 of its first Tag
            // and not the 5 of its second.
            EXPECT_EQ(BlockWorld::var(*object->components[0], c.variable), c.expected) << c.name;
        }
    }
}

// One wrong name refuses the whole attachment, even though the level beside it is a valid param.
// "seen" is refused as well, because it is a var and only params may be passed.
TEST(Components, APassedNameThatIsNoParamAttachesNothing)
{
    BlockWorld world({{"c.qms", std::string(kBlockComponents)}});
    Object* host = world.made("fighter plain");
    const ComponentDecl* tag = *world.checker->components.find("Tag");
    for (const std::string_view name : {"seen", "nothing"}) {
        const NamedValue values[] = {{"level", Value::ofInt(1)}, {name, Value::ofInt(1)}};
        EXPECT_EQ(world::attachComponent(world.world, *host, *tag, values).error(), Error::ScriptFault) << name;
        EXPECT_EQ(world.world.runtime.lastError.message, "Tag has no param " + std::string(name));
        // The one component is the Tag that the block attached itself, so the failed calls added
        // nothing.
        EXPECT_EQ(host->components.size(), 1u) << name;
    }
}

// Two attachments of one component are separate objects with a common class, and each points back
// to its host.
TEST(Components, OneRuntimeClassPerComponentAndMarksSetTheirBit)
{
    BlockWorld world({{"c.qms", std::string(kBlockComponents)}});
    const Object* passed = world.made("fighter passed");
    ASSERT_EQ(passed->components.size(), 2u);
    EXPECT_EQ(passed->components[0]->cls, passed->components[1]->cls);
    EXPECT_EQ(passed->components[0]->owner, passed);
    const Object* marked = world.made("fighter marked");
    // Watchful derives from foundation::Monitor, and attaching it marks the host object itself. A
    // host that only has Tag stays unmarked.
    EXPECT_TRUE(traits::bit<"Monitor">(*marked));
    EXPECT_FALSE(traits::bit<"Monitor">(*passed));
}

} // namespace
} // namespace qm
