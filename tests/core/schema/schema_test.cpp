/*
 * Pins the engine schema that data blocks are checked against: its classes and block kinds, field
 * lookup along the parent chain, the list of variables a class yields, and the reading and
 * validating of written values. Most expectations are tables compared row by row, so a change to
 * the schema's order, counts or messages shows up here and has to be made in both places. The
 * tests of literals and validators need real expressions, which a small helper gets by parsing a
 * one-item source. Block kinds and classes are separate names: a kind leads to a class, and the
 * lookups then work on the class.
 */
#include "core/schema/schema.h"

#include "script/front/parser.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

namespace qm {
namespace {

// Parses one value as a data-block item would hold it.
class BlockValue {
public:
    // Wraps the text in an item block, so that -2 is parsed from "value = -2;", and keeps the
    // resulting expression. A text that does not parse is reported as a failure and leaves value_
    // null.
    explicit BlockValue(std::string_view written)
    {
        source_ = "item probe {\n    value = " + std::string(written) + ";\n}\n";
        ParseDiagnostic diagnostic;
        Result<Module*> module = parseModule(arena_, source_, "probe.qms", diagnostic, {});
        if (!module) {
            ADD_FAILURE() << "does not parse: " << written << ": " << diagnostic.message;
            return;
        }
        // The source holds exactly one declaration, one block and one assignment, so the first of
        // each is the value as written.
        value_ = (*module)->decls[0].blocks[0].assignments[0].value;
    }
    // Needs a text that parsed, since value_ is null otherwise. The reference is valid only while
    // this object lives.
    const Expr& operator*() const { return *value_; }

private:
    // The parsed nodes are allocated here, so the arena has to live as long as the expression that
    // value_ points to.
    std::pmr::monotonic_buffer_resource arena_;
    std::string source_;
    const Expr* value_ = nullptr;
};

TEST(SchemaClasses, FieldCountsPerClass)
{
    struct Row {
        std::string_view name;
        std::string_view parent;
        size_t fields;
    };
    // The counts cover a class's own fields without its parents': activebitmapanimation has 2
    // although its parent has 7. The order of the rows is part of what is tested.
    constexpr Row rows[] = {
        {"combatlevel", "level", 12},        {"level", "gameobject", 38},
        {"weapon", "item", 43},              {"item", "gameobject", 33},
        {"fighter", "actor", 51},            {"actor", "gameobject", 13},
        {"activebitmapanimation", "bitmapanimation", 2},
        {"bitmapanimation", "gameobject", 7}, {"activearea", "gameobject", 9},
        {"animation", "", 1},                {"model", "", 1},
        {"gameobject", "", 5},
    };
    // Stops the test on a different size, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(schema::classes().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SchemaClass& cls = schema::classes()[i];
        EXPECT_EQ(cls.name, rows[i].name);
        EXPECT_EQ(cls.parentName, rows[i].parent) << cls.name;
        EXPECT_EQ(cls.fields.size(), rows[i].fields) << cls.name;
    }
    // Obstacle and look are reached through their block kinds because they are not among the
    // twelve classes listed above.
    const SchemaClass* obstacle = blockKind::schemaClass("obstacle");
    const SchemaClass* look = blockKind::schemaClass("look");
    ASSERT_NE(obstacle, nullptr);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(obstacle->fields.size(), 2u);
    EXPECT_EQ(obstacle->parentName, "gameobject");
    EXPECT_EQ(look->fields.size(), 8u);
    // Equal data pointers show that both classes use one and the same field array, not two equal
    // copies.
    EXPECT_EQ(schema::classByName("animation")->fields.data(), schema::classByName("model")->fields.data());
}

TEST(SchemaClasses, ByNameIgnoresCaseAndLeavesOutTheKindOnlyClasses)
{
    struct Row {
        std::string_view name;
        std::string_view found;  // empty: none
    };
    // Class names ignore case but must match in full, so levels finds nothing. Look and obstacle
    // have a schema class, yet the lookup by class name does not know them.
    constexpr Row rows[] = {
        {"LEVEL", "level"}, {"CombatLevel", "combatlevel"}, {"look", ""}, {"obstacle", ""}, {"levels", ""}, {"", ""},
    };
    for (const Row& row : rows) {
        const SchemaClass* cls = schema::classByName(row.name);
        // A null class is turned into an empty view so that it can be compared with the empty name
        // that stands for none.
        EXPECT_EQ(cls ? cls->name : std::string_view(), row.found) << row.name;
    }
}

TEST(SchemaClasses, BlockKindsInTheirOrderWithTheirClasses)
{
    struct Row {
        std::string_view kind;
        std::string_view cls;  // empty: no schema
    };
    // Several kinds may lead to one class, as fighter and hero do, and a kind's name may differ
    // from its class's: battle leads to combatlevel and area to activearea. The kinds with an
    // empty class still belong to the list, so a kind without a schema is not an unknown kind.
    constexpr Row rows[] = {
        {"fighter", "fighter"},   {"hero", "fighter"},     {"item", "item"},
        {"weapon", "weapon"},     {"actor", "actor"},      {"area", "activearea"},
        {"anim", "bitmapanimation"}, {"active_anim", "activebitmapanimation"},
        {"level", "level"},       {"battle", "combatlevel"}, {"obstacle", "obstacle"},
        {"path", ""},             {"look", "look"},        {"scene", ""},
        {"dialog", ""},           {"speaker", ""},         {"game", ""},
        {"ai_profile", ""},       {"action", ""},
    };
    ASSERT_EQ(blockKind::all().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(blockKind::all()[i].kind, rows[i].kind);
        const SchemaClass* cls = blockKind::schemaClass(rows[i].kind);
        EXPECT_EQ(cls ? cls->name : std::string_view(), rows[i].cls) << rows[i].kind;
    }
    // Kinds are matched byte for byte.
    EXPECT_EQ(blockKind::schemaClass("Fighter"), nullptr);
    // A class name is not accepted in place of its kind: combatlevel is the class of battle, not a
    // kind.
    EXPECT_EQ(blockKind::schemaClass("combatlevel"), nullptr);
    EXPECT_EQ(blockKind::find("Level"), nullptr);
}

TEST(SchemaFields, FindField)
{
    struct Row {
        std::string_view cls;  // a block kind
        std::string_view name;
        std::string_view found;  // empty: none
        FieldType type;
        std::string_view typeText;
        FieldValidator validator;
    };
    // Each row starts from a block kind, whose class is then searched. Rows with an empty found
    // column expect no field, and their remaining columns are fillers. Names ignore case, so
    // DAMAGE_KIND finds damage_kind. The same name can answer differently by class: item has
    // resist_fire, while a fighter does not offer it.
    const Row rows[] = {
        // A weapon's damage_kind hides item's kind.
        {"weapon", "kind", "", FieldType::Int, "", nullptr},
        {"item", "kind", "kind", FieldType::Int, "ItemKind", nullptr},
        {"weapon", "DAMAGE_KIND", "damage_kind", FieldType::Int, "WeaponKind", nullptr},
        // The hidden engine int is never found; the block field is.
        {"weapon", "class", "class", FieldType::Any, "", schema::expectWeaponClass},
        {"weapon", "ammo", "ammo", FieldType::String, "", schema::expectItem},
        {"fighter", "battle_class", "battle_class", FieldType::Any, "", schema::expectFighterClass},
        {"item", "action", "action", FieldType::Any, "", schema::expectActionName},
        {"level", "scale", "", FieldType::Int, "", nullptr},
        {"battle", "isCombat", "", FieldType::Int, "", nullptr},
        // Parents answer what the class does not declare.
        {"battle", "camera", "camera", FieldType::Any, "Camera", nullptr},
        {"battle", "same_as", "same_as", FieldType::String, "", schema::expectBlockPath},
        {"hero", "x", "x", FieldType::Float, "", nullptr},
        {"obstacle", "pickable", "pickable", FieldType::Bool, "", schema::expectBool},
        {"look", "walk", "walk", FieldType::Any, "list<Speed>", nullptr},
        {"look", "name", "", FieldType::Int, "", nullptr},
        {"fighter", "resist_fire", "", FieldType::Int, "", nullptr},
        {"item", "resist_fire", "resist_fire", FieldType::Int, "", nullptr},
        {"anim", "nothing", "", FieldType::Int, "", nullptr},
        {"item", "a_name_longer_than_any_field_or_alias_that_the_engine_schema_declares", "", FieldType::Int, "",
         nullptr},
    };
    for (const Row& row : rows) {
        const SchemaClass* cls = blockKind::schemaClass(row.cls);
        // The class is dereferenced on the next line, so a kind without a schema must end the test
        // here.
        ASSERT_NE(cls, nullptr) << row.cls;
        const std::optional<SchemaField> found = schema::findField(*cls, row.name);
        EXPECT_EQ(found ? found->name : std::string_view(), row.found) << row.cls << " " << row.name;
        // An expected miss has nothing more to compare, and reading through the empty optional
        // would be undefined.
        if (!found) continue;
        EXPECT_EQ(found->type, row.type) << row.name;
        EXPECT_EQ(found->typeText, row.typeText) << row.name;
        EXPECT_EQ(found->validator, row.validator) << row.name;
        // Holds for every field that is found: a hidden field is skipped by the search, not
        // returned with its flag set.
        EXPECT_FALSE(found->hidden) << row.name;
    }
}

// A class made outside the schema is searched along its chain the same way.
TEST(SchemaFields, AClassOfItsOwnFindsItsAndItsParentsFields)
{
    // The third member is an alias that hides a parent's field of that name, here count. The array
    // is static so that it lasts for the whole test, whatever the class keeps of it.
    static constexpr SchemaField own[] = {
        SchemaField{"Glow", "", "count"},
        SchemaField{"mass", "", "", nullptr, FieldType::Float},
    };
    // The parent is given by name, so the search goes from this local class into the schema's item
    // without the class being registered anywhere.
    const SchemaClass custom{"custom", "item", own};
    // The answer carries the declared spelling Glow, not the spelling that was asked for.
    EXPECT_EQ(schema::findField(custom, "glow")->name, "Glow");
    EXPECT_EQ(schema::findField(custom, "MASS")->type, FieldType::Float);
    EXPECT_FALSE(schema::findField(custom, "count"));  // hidden by Glow's alias
    // Not declared in the local array, so the field comes from item, with item's type text.
    EXPECT_EQ(schema::findField(custom, "kind")->typeText, "ItemKind");
    EXPECT_FALSE(schema::findField(custom, "nothing"));
}

TEST(SchemaFields, FlagsOfFoundFields)
{
    // Ammo is a block-only field that refers to an item, so the block field is what the lookup
    // returns and not the hidden int of the same name that the variable list below contains.
    const SchemaField ammo = *schema::findField(*blockKind::schemaClass("weapon"), "ammo");
    EXPECT_TRUE(ammo.blockOnly);
    EXPECT_EQ(ammo.refKind, SigilKind::Item);
    const SchemaField music = *schema::findField(*blockKind::schemaClass("level"), "music");
    EXPECT_TRUE(music.rulesField);
    EXPECT_TRUE(music.blockOnly);
    EXPECT_EQ(music.validator, schema::acceptAny);
    EXPECT_EQ(schema::findField(*blockKind::schemaClass("level"), "dialog")->refKind, SigilKind::Dialog);
    EXPECT_EQ(schema::findField(*blockKind::schemaClass("hero"), "blast_weapon")->refKind, SigilKind::Weapon);
    // A reference kind does not make a field block-only: blast_weapon refers to a weapon and still
    // is not marked so.
    EXPECT_FALSE(schema::findField(*blockKind::schemaClass("hero"), "blast_weapon")->blockOnly);
    EXPECT_EQ(schema::findField(*blockKind::schemaClass("actor"), "look")->refKind, SigilKind::Look);
}

TEST(SchemaFields, VariableFields)
{
    std::pmr::monotonic_buffer_resource memory;
    // Copies the names into strings, so the result can be compared with plain vectors and does not
    // depend on the field list, which ends with the call.
    const auto names = [&](std::string_view kind) {
        Result<std::pmr::vector<SchemaField>> fields = schema::variableFields(*blockKind::schemaClass(kind), memory);
        EXPECT_TRUE(fields.ok());
        std::vector<std::string> out;
        for (const SchemaField& field : *fields) out.emplace_back(field.name);
        return out;
    };
    // Obstacle declares two fields and has the five of gameobject behind it, yet a single variable
    // comes out. A class may also yield none: look gives an empty list, which is a success and not
    // an error.
    EXPECT_EQ(names("obstacle"), std::vector<std::string>{"classic_id"});
    EXPECT_EQ(names("look"), std::vector<std::string>{});

    std::pmr::vector<SchemaField> item = *schema::variableFields(*schema::classByName("item"), memory);
    std::pmr::vector<SchemaField> weapon = *schema::variableFields(*schema::classByName("weapon"), memory);
    // Starts at the size of the list, an index no entry has, and is replaced when kind is found.
    size_t kindAt = item.size();
    for (size_t i = 0; i < item.size(); ++i)
        if (item[i].name == "kind") kindAt = i;
    // Guards the indexing of weapon below. The field that hides item's kind takes over its index,
    // so damage_kind stands in weapon exactly where kind stands in item, and whatever relies on
    // the position works for both.
    ASSERT_LT(kindAt, weapon.size());
    EXPECT_EQ(weapon[kindAt].name, "damage_kind");
    EXPECT_EQ(weapon[kindAt].type, FieldType::Int);
    EXPECT_EQ(weapon[kindAt].typeText, "WeaponKind");
    EXPECT_EQ(item[0].name, "classic_id");
    EXPECT_EQ(weapon[0].name, "classic_id");
    size_t classes = 0;
    size_t ammos = 0;
    size_t actions = 0;
    // Block-only fields must not appear among the variables. Class and ammo therefore show up here
    // as hidden ints, although findField answers the same names with the visible block fields, of
    // type Any and String.
    for (const SchemaField& field : weapon) {
        EXPECT_FALSE(field.blockOnly) << field.name;
        if (field.name == "class") {
            ++classes;
            EXPECT_TRUE(field.hidden);
            EXPECT_EQ(field.type, FieldType::Int);
        }
        if (field.name == "ammo") {
            ++ammos;
            EXPECT_TRUE(field.hidden);
            EXPECT_EQ(field.type, FieldType::Int);
        }
        if (field.name == "action") ++actions;
    }
    // Exactly one of each: a name that occurs both as a block field and as an engine field, or
    // that is inherited, must not yield a second variable.
    EXPECT_EQ(classes, 1u);
    EXPECT_EQ(ammos, 1u);
    EXPECT_EQ(actions, 1u);

    // A fighter's hidden resistances keep the places nothing else declared;
    // the combat level's scale is the level's hidden one.
    std::pmr::vector<SchemaField> fighter = *schema::variableFields(*schema::classByName("fighter"), memory);
    std::pmr::vector<SchemaField> actor = *schema::variableFields(*schema::classByName("actor"), memory);
    // Makes the loop below safe to index, since it reads fighter at every position of actor.
    ASSERT_GT(fighter.size(), actor.size());
    // The parent's variables come first and in the same order, so an index into actor's list means
    // the same variable in fighter's.
    for (size_t i = 0; i < actor.size(); ++i) EXPECT_EQ(fighter[i].name, actor[i].name);
    std::pmr::vector<SchemaField> battle = *schema::variableFields(*schema::classByName("combatlevel"), memory);
    std::pmr::vector<SchemaField> level = *schema::variableFields(*schema::classByName("level"), memory);
    // Combatlevel declares twelve fields, and its scale reuses the place of the level's hidden
    // one, which leaves eleven new variables.
    EXPECT_EQ(battle.size(), level.size() + 11);
}

TEST(SchemaLiterals, IntAndFloat)
{
    struct Row {
        std::string_view written;
        std::optional<int32_t> asInt;
        std::optional<float> asFloat;
    };
    // Signs are followed through nesting and parentheses, so -(-3) reads as 3, but arithmetic is
    // not worked out: 1 + 2 is no literal. A whole number is also accepted as a float, while 2.5
    // is never cut down to an int. The row with 2147483647 checks the largest 32-bit int under two
    // signs; as a float it rounds to 2147483648, on both sides of the comparison.
    const Row rows[] = {
        {"3", 3, 3.0f},
        {"-(-3)", 3, 3.0f},
        {"-2", -2, -2.0f},
        {"2.5", std::nullopt, 2.5f},
        {"-2.5", std::nullopt, -2.5f},
        {"- - 2147483647", 2147483647, 2147483647.0f},
        {"\"3\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"!3", std::nullopt, std::nullopt},
        {"1 + 2", std::nullopt, std::nullopt},
        {"three", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        const BlockValue value(row.written);
        // Both sides are optionals, so a row with nullopt passes only if the reader gives no
        // value, and a wrong 0 would fail.
        EXPECT_EQ(schema::literalInt(*value), row.asInt) << row.written;
        EXPECT_EQ(schema::literalFloat(*value), row.asFloat) << row.written;
    }
}

TEST(SchemaValidators, MessagesByteForByte)
{
    constexpr std::string_view blockPath =
        "expected a block's path (characters::c_scout) or a level's object (\"03_museum/card\")";
    constexpr std::string_view text = "expected a text (\"\xE2\x80\xA6\")";
    // A list value can fail in two ways with different messages. [1, 2] has the wrong length and
    // gets this one; [1, 2, "up"] has three elements, so the next one adds that they must be
    // numbers. The two tile messages divide the same way, with ints in place of numbers.
    constexpr std::string_view position = "expected [x, y, angle]";
    constexpr std::string_view positionNumbers = "expected [x, y, angle]: numbers";
    constexpr std::string_view tile = "expected [x, y] or [x, y, direction]";
    constexpr std::string_view tileInts = "expected [x, y] or [x, y, direction]: ints";
    constexpr std::string_view fighterClass = "expected a fighter class's name (gunhand)";
    constexpr std::string_view action = "expected an action's name (Take), none or walk";
    constexpr std::string_view boolean = "expected true or false";
    constexpr std::string_view item = "expected an item (~i\"\xE2\x80\xA6\")";
    constexpr std::string_view weapon = "expected a weapon (~w\"\xE2\x80\xA6\") or a classic_id";
    constexpr std::string_view weaponClass = "expected a weapon class's name (pistol)";
    constexpr std::string_view point = "expected a point's name (\"capt_start\")";

    struct Row {
        FieldValidator validator;
        std::string_view written;
        std::string_view message;  // empty: accepted
    };
    // A block path needs either a qualified name or a text with a slash, so c_scout and "card" are
    // both refused. Class and action names must be a single part, which rules out a::b. Fighter
    // classes and weapons also take an int, signed or in parentheses, but not 1.5 or 17.0.
    // Reference validators check the sigil as well: ~w is no item even when the name inside is the
    // same.
    const Row rows[] = {
        {schema::expectBlockPath, "characters::c_scout", ""},
        {schema::expectBlockPath, "\"03_museum/card\"", ""},
        {schema::expectBlockPath, "c_scout", blockPath},
        {schema::expectBlockPath, "\"card\"", blockPath},
        {schema::expectBlockPath, "~c\"03_museum/card\"", blockPath},
        {schema::expectText, "\"A rusty key\"", ""},
        {schema::expectText, "\"\"", ""},
        {schema::expectText, "~t\"key\"", text},
        {schema::expectText, "key", text},
        {schema::expectText, "3", text},
        {schema::expectPosition, "[1, 2.5, -90]", ""},
        {schema::expectPosition, "[1, 2]", position},
        {schema::expectPosition, "[1, 2, 3, 4]", position},
        {schema::expectPosition, "3", position},
        {schema::expectPosition, "[1, 2, \"up\"]", positionNumbers},
        {schema::expectPosition, "[1, 2, 1 + 1]", positionNumbers},
        {schema::expectTile, "[3, 4]", ""},
        {schema::expectTile, "[3, 4, 2]", ""},
        {schema::expectTile, "[-3, 4]", ""},
        {schema::expectTile, "[3]", tile},
        {schema::expectTile, "[]", tile},
        {schema::expectTile, "[1, 2, 3, 4]", tile},
        {schema::expectTile, "\"3,4\"", tile},
        {schema::expectTile, "[3.5, 4]", tileInts},
        {schema::expectTile, "[3, north]", tileInts},
        {schema::expectFighterClass, "gunhand", ""},
        {schema::expectFighterClass, "12", ""},
        {schema::expectFighterClass, "-12", ""},
        {schema::expectFighterClass, "a::b", fighterClass},
        {schema::expectFighterClass, "\"gunhand\"", fighterClass},
        {schema::expectFighterClass, "1.5", fighterClass},
        {schema::expectActionName, "Take", ""},
        {schema::expectActionName, "none", ""},
        {schema::expectActionName, "walk", ""},
        {schema::expectActionName, "acts::Take", action},
        {schema::expectActionName, "\"Take\"", action},
        {schema::expectBool, "true", ""},
        {schema::expectBool, "false", ""},
        {schema::expectBool, "1", boolean},
        {schema::expectBool, "\"true\"", boolean},
        {schema::expectItem, "~i\"ammo_9mm\"", ""},
        {schema::expectItem, "\"ammo_9mm\"", item},
        {schema::expectItem, "~w\"ammo_9mm\"", item},
        {schema::expectItem, "ammo_9mm", item},
        {schema::expectWeapon, "~w\"pistol\"", ""},
        {schema::expectWeapon, "17", ""},
        {schema::expectWeapon, "-(17)", ""},
        {schema::expectWeapon, "\"pistol\"", weapon},
        {schema::expectWeapon, "~i\"pistol\"", weapon},
        {schema::expectWeapon, "17.0", weapon},
        {schema::expectWeaponClass, "pistol", ""},
        {schema::expectWeaponClass, "classes::pistol", weaponClass},
        {schema::expectWeaponClass, "\"pistol\"", weaponClass},
        {schema::expectPointName, "\"capt_start\"", ""},
        {schema::expectPointName, "capt_start", point},
        {schema::expectPointName, "~l\"capt_start\"", point},
        {schema::acceptAny, "[1, \"two\", three::four]", ""},
        {schema::acceptAny, "nil", ""},
    };
    for (const Row& row : rows) {
        const BlockValue value(row.written);
        // The validator returns no value when it accepts and the message when it refuses.
        const std::optional<std::string_view> message = row.validator(*value);
        EXPECT_EQ(message.value_or(""), row.message) << row.written;
        // Checked apart from the text, because value_or above would also let an empty message pass
        // as acceptance.
        EXPECT_EQ(message.has_value(), !row.message.empty()) << row.written;
    }
}

} // namespace
} // namespace qm
