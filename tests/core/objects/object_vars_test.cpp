// The engine's readers and writers of object variables, the rule key of an
// object and the names rule rows and host traits know a class by.
#include "core/world_harness.h"

#include "core/objects/object_vars.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace qm {
namespace {

using testing::WorldHarness;

// Writes the position into a slot of each declared kind and compares the printed result. The class
// has no y, which shows that a missing coordinate neither stops the write of z nor adds a
// variable.
TEST(ObjectVars, SetPositionKeepsTheDeclaredKind)
{
    struct Row {
        TypeKind kind;
        float value;
        std::string_view stored;  // printed
    };
    // An Int slot drops the fraction towards zero, so -0.5 becomes 0 and -3.9 becomes -3. Above
    // the int range the value wraps: 3000000000 - 4294967296 is -1294967296. 1e20 and NaN both
    // give 0.
    const Row rows[] = {
        {TypeKind::Int, 10.7f, "10"},        {TypeKind::Int, -0.5f, "0"},   {TypeKind::Int, -3.9f, "-3"},
        {TypeKind::Int, 3e9f, "-1294967296"}, {TypeKind::Int, 1e20f, "0"}, {TypeKind::Int, NAN, "0"},
        {TypeKind::Float, 2.5f, "2.5"},      {TypeKind::String, 4.25f, "4.25"}, {TypeKind::Other, -1.0f, "-1"},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        // x takes the kind under test, z is a fixed Float, and y is left out on purpose.
        Class* cls = harness.makeClass("p", {{"x", row.kind}, {"z", TypeKind::Float}});
        Object* object = harness.make("p1", HostKind::Item, cls);
        objectVars::setPosition(*object, row.value, 8.0f, -2.0f);
        std::string printed;
        StringWriter out(printed);
        (void)objectVars::x(*object)->value.format(out);
        // The kind is printed as a number because a scoped enum does not convert to int by itself.
        EXPECT_EQ(printed, row.stored) << static_cast<int>(row.kind) << " " << row.value;
        EXPECT_EQ(objectVars::y(*object), nullptr);  // missing: skipped, not added
        EXPECT_EQ(objectVars::z(*object)->value.asFloat(), -2.0f);
    }
}

// Reading never fails: an int is widened, a text is parsed with the blanks round it ignored, and a
// missing variable or a text that is no number gives 0.
TEST(ObjectVars, PositionConvertsEveryKind)
{
    WorldHarness harness;
    Class* cls = harness.makeClass("p", {{"x", TypeKind::Int}, {"y", TypeKind::String}});
    Object* object = harness.make("p1", HostKind::Item, cls);
    objectVars::x(*object)->value = Value::ofInt(-4);
    objectVars::y(*object)->value = Value::ofString(" 2.5 ");
    const objectVars::Position position = objectVars::position(*object);
    EXPECT_EQ(position.x, -4.0f);
    EXPECT_EQ(position.y, 2.5f);
    EXPECT_EQ(position.z, 0.0f);  // missing
    // Replaces the earlier text in the same slot, so the 0 that follows comes from the new text
    // and not from a missing variable.
    objectVars::y(*object)->value = Value::ofString("east");
    EXPECT_EQ(objectVars::position(*object).y, 0.0f);
}

// Writing an int converts it to fit an Int or Float slot, and leaves a String or Bool slot as it
// was.
TEST(ObjectVars, SetVarIntKeepsTheDeclaredKind)
{
    struct Row {
        TypeKind kind;
        Value before;
        ValueTag tag;
        // What hpInt reads after 7 was written. The String row still reads 3 and the Bool row 1,
        // the values they had before.
        int32_t after;
    };
    const Row rows[] = {
        {TypeKind::Int, Value::ofInt(1), ValueTag::Int, 7},
        {TypeKind::Float, Value::ofFloat(1.5f), ValueTag::Float, 7},
        {TypeKind::String, Value::ofString("3"), ValueTag::String, 3},
        {TypeKind::Bool, Value::ofBool(true), ValueTag::Bool, 1},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        Object* object = harness.make("f", HostKind::Actor, harness.makeClass("f", {{"hp", row.kind}}));
        // The slot is filled first, so that a write that was skipped can be told from one that
        // stored something.
        objectVars::hp(*object)->value = row.before;
        VarSlot* written = objectVars::setHp(*object, 7);
        // The returned pointer says that the variable exists, not that it was changed; a caller
        // can't take it as proof that the 7 was stored.
        ASSERT_EQ(written, objectVars::hp(*object));  // the slot, also when nothing changed
        EXPECT_EQ(written->value.tag, row.tag);
        EXPECT_EQ(objectVars::hpInt(*object), row.after);
    }
    WorldHarness harness;
    // Without the variable there is no slot to return, and reading gives 0, the same number as an
    // hp that really is 0.
    Object* bare = harness.make("bare", HostKind::Actor);
    EXPECT_EQ(objectVars::setHp(*bare, 7), nullptr);
    EXPECT_EQ(objectVars::hpInt(*bare), 0);
}

// Where the number readers convert between kinds, this one does not: an int 3 gives no name, not
// the text 3.
TEST(ObjectVars, MeshNameIsTextOnly)
{
    struct Row {
        std::optional<Value> mesh;
        std::string_view name;
    };
    const Row rows[] = {
        {Value::ofString("barrel"), "barrel"}, {Value::ofInt(3), ""}, {Value::nil(), ""}, {std::nullopt, ""},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        // A nil in a declared variable and a variable that is missing are separate rows, so the
        // class must differ between them.
        Class* cls = row.mesh ? harness.makeClass("m", {{"mesh", TypeKind::Other}}) : harness.makeClass("m");
        Object* object = harness.make("m1", HostKind::Item, cls);
        if (row.mesh) objectVars::mesh(*object)->value = *row.mesh;
        EXPECT_EQ(objectVars::meshName(*object), row.name);
    }
}

// The answer has three states: nullopt means that the object says nothing about it, which is not
// the same as false. Without the engine rules it is nullopt even when the variable holds 1.
TEST(ObjectVars, ExplodableOnlyUnderTheEngineRules)
{
    struct Row {
        bool engineRules;
        std::optional<Value> value;
        std::optional<bool> expected;
    };
    // The value is read as an int and compared with 0. So the text 2 with blanks is true, while
    // "yes" reads as 0 and 0.5 is cut to 0, and both are false.
    const Row rows[] = {
        {false, Value::ofInt(1), std::nullopt},    {false, std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt},        {true, Value::ofInt(1), true},
        {true, Value::ofInt(0), false},            {true, Value::ofString(" 2 "), true},
        {true, Value::ofString("yes"), false},     {true, Value::ofFloat(0.5f), false},
        {true, Value::ofBool(true), true},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        Class* cls = row.value ? harness.makeClass("e", {{"explodable", TypeKind::Other}}) : harness.makeClass("e");
        Object* object = harness.make("e1", HostKind::Actor, cls);
        if (row.value) objectVars::explodableVar(*object)->value = *row.value;
        // The rules flag is passed as an argument, so the harness's own rules are not set up in
        // this test.
        EXPECT_EQ(objectVars::explodable(*object, row.engineRules), row.expected);
    }
}

// The classic id is in the key under both settings. The names are filled in only under the engine
// rules, so otherwise a row can be matched by number alone.
TEST(ObjectVars, RuleKeyNamesOnlyUnderTheEngineRules)
{
    struct Row {
        bool engineRules;
        std::string_view className;
        std::string_view ownName;
        uint32_t classicId;
    };
    constexpr Row rows[] = {
        {false, "", "", 1234},
        {true, "ft_guard", "Guard_7", 1234},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        // Must come before the first request for the key, because the base name is kept once it
        // has been worked out.
        harness.rules.setProjectRules(row.engineRules);
        // The class name is a whole path, and the key is expected to carry only ft_guard, without
        // directories and extension.
        Class* cls = harness.makeClass("data/classes/ft_guard.ftr", {{"classic_id", TypeKind::String}});
        Object* object = harness.make("Guard_7", HostKind::Actor, cls);
        // The id is stored as text with blanks round it to show that the key holds the parsed
        // number.
        objectVars::classicId(*object)->value = Value::ofString(" 1234 ");
        const rules::RowKey key = objectVars::ruleKey(harness.world.runtime, *object, harness.rules);
        EXPECT_EQ(key.className, row.className);
        EXPECT_EQ(key.ownName, row.ownName);
        EXPECT_EQ(key.classicId, row.classicId);
        // The base name is worked out once and counted once, under the engine rules only.
        (void)objectVars::ruleKey(harness.world.runtime, *object, harness.rules);
        EXPECT_EQ(harness.rules.classicFallbacks(), row.engineRules ? 1u : 0u);
    }
}

// The name comes from the first text in init that looks like a game file name, otherwise from the
// class name. In both cases directories and the last extension are cut off.
TEST(ClassNames, BaseNameFromInitOrTheClassName)
{
    struct Row {
        std::string_view className;
        std::vector<std::string> literals;  // none: no "init"
        std::string_view baseName;
    };
    // Either slash ends a directory, and only the last extension goes, so Guard.v2.ftr keeps its
    // .v2. A text counts when, after cutting, it starts with a known prefix and an underscore in
    // any case: ab does not, so wp_ab is taken before cw_box. zz_door has no known prefix, and
    // c/w_door is cut to w_door, so that row falls back to x. Nothing need follow the prefix, as
    // ca_ shows, but .ft_ is cut to nothing.
    const std::vector<Row> rows = {
        {"data/classes/ft_guard.ftr", {}, "ft_guard"},
        {"data\\classes\\Guard.v2.ftr", {}, "Guard.v2"},
        {"plain", {}, "plain"},
        {"x", {"data/classes/ft_guard.ftr"}, "ft_guard"},
        {"x", {"ab.ftr", "wp_ab", "cw_box.itm"}, "wp_ab"},
        {"x", {"ft.ftr", "FT_Wolf.FTR"}, "FT_Wolf"},
        {"x", {"data\\ci_key.itm"}, "ci_key"},
        {"x", {"hello", "zz_door.ftr", "c/w_door"}, "x"},
        {"x", {"ca_.aba"}, "ca_"},
        {"y.lev", {"", "ft", ".ft_"}, "y"},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        harness.rules.setProjectRules(true);
        Class* cls = harness.makeClass(row.className);
        // A row without literals leaves the class with no init, which is not the same as an init
        // whose texts do not fit.
        if (!row.literals.empty()) harness.setInitLiterals(*cls, row.literals);
        EXPECT_EQ(classNames::baseName(harness.world.runtime, *cls, harness.rules), row.baseName) << row.className;
        // The result is also stored in the class, which is why later requests do not work it out
        // again.
        EXPECT_EQ(cls->ruleName, row.baseName) << row.className;
    }
}

// The child has no init, so the parent's is searched before the child's own name is used;
// otherwise the answer would be child.
TEST(ClassNames, BaseNameLooksUpTheParentsInit)
{
    WorldHarness harness;
    Class* parent = harness.makeClass("base");
    harness.setInitLiterals(*parent, {"models/wp_axe.wpn"});
    Class* child = harness.makeClass("child", {}, parent);
    EXPECT_EQ(classNames::baseName(harness.world.runtime, *child, harness.rules), "wp_axe");
    // The harness is left at its default rules here, unlike the test above that turns the project
    // rules on.
    EXPECT_EQ(harness.rules.classicFallbacks(), 0u);  // counted only under the engine rules
}

TEST(ClassNames, CombatLevel)
{
    struct Row {
        std::string_view name;
        std::string_view parent;  // empty: none
        bool combat;
    };
    // The comparison is exact about case, but the name is first cut like a base name.
    // levels/combatlevel.lev becomes combatlevel and matches; combatlevel.a.b loses only .b and
    // does not. A leading dot or a trailing slash leaves nothing to compare. A parent counts too,
    // under the same exact spelling.
    constexpr Row rows[] = {
        {"combatlevel", "", true},         {"CombatLevel", "", false},       {"combatLevel", "", false},
        {"levels/combatlevel.lev", "", true}, {"combatlevel.a.b", "", false}, {"my_level", "combatlevel", true},
        {".combatlevel", "", false},        {"combatlevel/", "", false},       {"x", "CombatLevel", false},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        // The parent has to exist before the child, which takes a pointer to it.
        Class* parent = row.parent.empty() ? nullptr : harness.makeClass(row.parent);
        Class* cls = harness.makeClass(row.name, {}, parent);
        EXPECT_EQ(classNames::isCombatLevel(*cls), row.combat) << row.name;
    }
}

// The level's speed factor: a number above 0, else 1.
TEST(ObjectVars, SpeedScale)
{
    struct Row {
        std::optional<Value> value;  // none: no variable
        float scale;
    };
    // Any value that does not read as a number above 0 gives 1: "fast" reads as 0, and NaN fails
    // every comparison, so a test for greater than 0 sends it to 1 as well. A text such as 0.5
    // with blanks is parsed and used.
    const Row rows[] = {
        {std::nullopt, 1.0f},           {Value::ofFloat(2.5f), 2.5f},     {Value::ofInt(3), 3.0f},
        {Value::ofFloat(0.0f), 1.0f},   {Value::ofFloat(-2.0f), 1.0f},    {Value::ofString(" 0.5 "), 0.5f},
        {Value::ofString("fast"), 1.0f}, {Value::ofFloat(NAN), 1.0f},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        Class* cls = row.value ? harness.makeClass("level", {{"speed_scale", TypeKind::Other}})
                               : harness.makeClass("level");
        Object* level = harness.make("level", HostKind::Level, cls);
        // The slot is written only when the class declared it; for the row without a value the
        // lookup would have nothing to return.
        if (row.value) getVar<"speed_scale">(*level)->value = *row.value;
        EXPECT_EQ(objectVars::speedScale(*level), row.scale);
    }
}

// Variables named at run time, and the area name, read as the interface does.
TEST(ObjectVars, VariablesByNameAndTheAreaName)
{
    struct Row {
        std::string_view what;
        std::string_view name;  // asked by intVarByName
        std::optional<Value> lives;  // the "lives" variable; none: the class lacks it
        int32_t number;
        std::optional<Value> area;  // the "areaname" variable
        std::string_view areaName;
    };
    // The number follows the usual conversion, so -2.9 is cut to -2 and "many" gives 0. The area
    // name is text only: an int 4 or a bool gives an empty name. A name that was never interned
    // gives 0 although the object has lives set to 3.
    const Row rows[] = {
        {"an int", "lives", Value::ofInt(3), 3, Value::ofString("Hall"), "Hall"},
        {"a text with blanks", "lives", Value::ofString(" 7 "), 7, Value::ofInt(4), ""},
        {"a float truncated", "lives", Value::ofFloat(-2.9f), -2, std::nullopt, ""},
        {"a text that is no number", "lives", Value::ofString("many"), 0, Value::ofString(""), ""},
        {"a name the object lacks", "lives", std::nullopt, 0, Value::ofBool(true), ""},
        {"the name in any case", "LIVES", Value::ofInt(3), 3, std::nullopt, ""},
        {"a name never interned", "qm_never_declared_anywhere", Value::ofInt(3), 0, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        // Starts empty and gets a declaration for each value the row has. This must be done before
        // the object is made, since later declarations would not be in its slots.
        Class* cls = harness.makeClass("thing");
        if (row.lives) (void)cls->declarations.push(harness.world.runtime.worldArena(), ClassDeclaration{"lives", TypeKind::Other});
        if (row.area) (void)cls->declarations.push(harness.world.runtime.worldArena(), ClassDeclaration{"areaname", TypeKind::Other});
        Object* object = harness.make("thing", HostKind::Area, cls);
        if (row.lives) objectVars::varByName(*object, "lives")->value = *row.lives;
        if (row.area) getVar<"areaname">(*object)->value = *row.area;
        EXPECT_EQ(objectVars::intVarByName(*object, row.name), row.number) << row.what;
        EXPECT_EQ(objectVars::areaName(*object), row.areaName) << row.what;
    }
    // Checked after the loop, once the name has been asked for. The name table belongs to the
    // process, not to a harness, so this holds only while no other test interns the same name.
    EXPECT_FALSE(names::find("qm_never_declared_anywhere").has_value());  // asking interns nothing
}

} // namespace
} // namespace qm
