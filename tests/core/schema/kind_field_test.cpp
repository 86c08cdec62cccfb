/*
 * Checks how a block kind and a field name are turned into the answer the checker uses to judge
 * data blocks. The tests move outwards: first the lookup is called directly over a table, then it
 * is installed as a hook and called through it, and last the checker runs on small sources and its
 * first warning is compared. The lookup is installed only when the engine rules are on, so the
 * last table also has rows with the rules off, where the same bad fields pass.
 */
#include "core/schema/kind_field.h"

#include "core/schema/schema.h"
#include "script/checker/check_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qm {
namespace {

TEST(KindField, AnswersOverTheSchema)
{
    struct Row {
        std::string_view kind;
        std::string_view field;
        FieldInfo::Code code;
        std::string_view label;
        TypeKind valueKind;
        SigilKind sigil;
        bool freeForm;
    };
    // Kinds must match exactly, so Fighter and fighters are unknown, while field names ignore case
    // and the label gives the declared spelling: HP answers hp. A kind without a schema, such as
    // scene, accepts even an empty field name, but fighter does not. The level's scale is declared
    // yet hidden, so it counts as no field.
    constexpr Row rows[] = {
        {"Fighter", "hp", FieldInfo::NoSuchKind, "", TypeKind::Other, SigilKind::None, false},
        {"fighters", "hp", FieldInfo::NoSuchKind, "", TypeKind::Other, SigilKind::None, false},
        {"", "", FieldInfo::NoSuchKind, "", TypeKind::Other, SigilKind::None, false},
        {"scene", "anything", FieldInfo::AnythingGoes, "", TypeKind::Other, SigilKind::None, false},
        {"path", "", FieldInfo::AnythingGoes, "", TypeKind::Other, SigilKind::None, false},
        {"action", "hp", FieldInfo::AnythingGoes, "", TypeKind::Other, SigilKind::None, false},
        {"fighter", "wings", FieldInfo::NoSuchField, "", TypeKind::Other, SigilKind::None, false},
        {"weapon", "kind", FieldInfo::NoSuchField, "", TypeKind::Other, SigilKind::None, false},
        {"level", "scale", FieldInfo::NoSuchField, "", TypeKind::Other, SigilKind::None, false},
        {"fighter", "", FieldInfo::NoSuchField, "", TypeKind::Other, SigilKind::None, false},
        {"fighter", "HP", FieldInfo::EngineField, "hp", TypeKind::Int, SigilKind::None, false},
        {"hero", "luck", FieldInfo::EngineField, "luck", TypeKind::Float, SigilKind::None, false},
        {"hero", "blast_weapon", FieldInfo::EngineField, "blast_weapon", TypeKind::String, SigilKind::Weapon, false},
        {"weapon", "thrown", FieldInfo::EngineField, "thrown", TypeKind::Bool, SigilKind::None, false},
        {"weapon", "ammo", FieldInfo::EngineField, "ammo", TypeKind::String, SigilKind::Item, false},
        {"battle", "music", FieldInfo::EngineField, "music", TypeKind::Other, SigilKind::None, true},
        {"obstacle", "name", FieldInfo::EngineField, "name", TypeKind::String, SigilKind::None, false},
        {"look", "slots", FieldInfo::EngineField, "slots", TypeKind::Other, SigilKind::None, false},
    };
    for (const Row& row : rows) {
        const FieldInfo info = natives::kindField(row.kind, row.field);
        const std::string at = std::string(row.kind) + "." + std::string(row.field);
        EXPECT_EQ(info.code, row.code) << at;
        EXPECT_EQ(info.label, row.label) << at;
        // The value kind, sigil and free-form flag are compared for engine fields alone; in the
        // other rows these columns are fillers that nothing checks.
        if (info.code != FieldInfo::EngineField) continue;
        EXPECT_EQ(info.valueKind, row.valueKind) << at;
        EXPECT_EQ(info.sigil, row.sigil) << at;
        EXPECT_EQ(info.freeForm, row.freeForm) << at;
    }
    const FieldInfo weaponKind = natives::kindField("weapon", "damage_kind");
    EXPECT_EQ(weaponKind.typeText, "WeaponKind");
    // Compares function pointers, so it pins which validator the field carries, not just that it
    // has one.
    EXPECT_EQ(natives::kindField("weapon", "class").validator, schema::expectWeaponClass);
    EXPECT_EQ(natives::kindField("level", "placement").typeText, "list<Place>");
}

TEST(KindField, InstalledOnlyUnderTheEngineRules)
{
    CheckHooks hooks;
    hooks.blockFieldInfo = [](void*, std::string_view, std::string_view) { return FieldInfo{}; };
    natives::installKindField(hooks, false);
    EXPECT_EQ(hooks.blockFieldInfo, nullptr);
    natives::installKindField(hooks, true);
    ASSERT_NE(hooks.blockFieldInfo, nullptr);
    // The hook's first argument is passed as nullptr, and the answers still agree with the direct
    // lookup's in the table above.
    EXPECT_EQ(hooks.blockFieldInfo(nullptr, "scene", "x").code, FieldInfo::AnythingGoes);
    EXPECT_EQ(hooks.blockFieldInfo(nullptr, "fighter", "hp").code, FieldInfo::EngineField);
}

// The checker judges data blocks through the schema's lookup.
TEST(KindField, CheckerJudgesBlocksThroughTheSchema)
{
    struct Row {
        std::string_view source;
        bool engineRules;
        std::string_view first;  // the first warning, or "ok"
    };
    const Row rows[] = {
        {"fighter scout {\n    hp = 3;\n    luck = 0.5;\n    battle_class = gunhand;\n}\n", true, "ok"},
        {"fighter scout {\n    battle_class = a::b;\n}\n", true,
         "warning: blocks.qms:2: battle_class: expected a fighter class's name (gunhand) (LinkError)"},
        {"fighter scout {\n    wings = 2;\n}\n", true, "warning: blocks.qms:2: fighter has no field wings (LinkError)"},
        {"weapon gun {\n    ammo = \"bullets\";\n}\n", true,
         "warning: blocks.qms:2: ammo: expected an item (~i\"\xE2\x80\xA6\") (LinkError)"},
        {"weapon gun {\n    thrown = 1;\n}\n", true, "warning: blocks.qms:2: thrown: expected true or false (LinkError)"},
        {"actor guard {\n    tile = [3];\n}\n", true,
         "warning: blocks.qms:2: tile: expected [x, y] or [x, y, direction] (LinkError)"},
        {"scene intro {\n    anything = 3;\n}\n", true, "ok"},
        // Without the engine rules no schema is asked.
        {"fighter scout {\n    wings = 2;\n}\n", false, "ok"},
        {"weapon gun {\n    thrown = 1;\n}\n", false, "ok"},
        {"weapon gun {\n    damage_kind = fire;\n}\n", true, "ok"},
        {"weapon gun {\n    damage_kind = hot;\n}\n", true,
         "warning: blocks.qms:2: damage_kind: WeaponKind has no value hot (LinkError)"},
        {"actor guard {\n    gender = female;\n}\n", true, "ok"},
        {"look guard {\n    not_in_place = [\"idle\"];\n}\n", true, "ok"},
        {"look guard {\n    walk = [];\n}\n", true, "ok"},
        {"level start {\n    camera = Camera(perspective = true);\n}\n", true, "ok"},
        {"level start {\n    music = ~s\"theme\";\n}\n", true, "ok"},
        {"level start {\n    dialog = ~d\"talk\";\n}\n", true, "ok"},
    };
    for (const Row& row : rows) {
        // A new harness for every row keeps the modules and warnings of one source out of the
        // next.
        testing::CheckHarness harness;
        // The lambda captures row by reference, which holds because the harness that keeps it dies
        // at the end of the same iteration.
        harness.adjustHooks = [&](CheckHooks& hooks) { natives::installKindField(hooks, row.engineRules); };
        EXPECT_EQ(harness.firstWarning({{"blocks.qms", row.source}}), row.first) << row.source;
    }
}

} // namespace
} // namespace qm
