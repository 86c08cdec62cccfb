// Objects of a level made from classic class files of every extension that
// the class records know, with the real classic layer building the classes
// and mapping their classic variable names to engine field names.
#include "classic/classes/layer.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "fixtures/classic_writer.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

// A World whose runtime builds classic classes from in-memory class files:
// the ten base classes and whatever a test adds.
class ClassFileWorld {
public:
    // Declared before the world, which is constructed with a reference to it and is destroyed
    // first.
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};

    // The resolver gets this object's address as its context, so the harness must stay where it
    // was built; a copy's runtime would still ask the first one. The base classes can be added
    // after the install because the resolver looks into the map only when a name is asked for.
    ClassFileWorld()
    {
        world.runtime.nameResolver.context = this;
        world.runtime.nameResolver.resolve = &ClassFileWorld::resolve;
        EXPECT_TRUE(classic::install(world.runtime));
        for (const fixtures::ClassScript& base : fixtures::baseClassScripts()) add(base);
    }

    // Names are lower-cased here and again on lookup, so "maps/arena.LEV" is found in whatever
    // case it is asked for. Adding a name a second time replaces its text.
    void add(const fixtures::ClassScript& script) { files_[text::toLower(script.name)] = script.text; }

private:
    // The returned view points into the map's own string. Adding other files leaves it valid,
    // since map nodes do not move, but replacing the same file's text would not. An unknown name
    // gives an empty view.
    static std::string_view resolve(void* context, std::string_view name)
    {
        auto& self = *static_cast<ClassFileWorld*>(context);
        const auto found = self.files_.find(text::toLower(name));
        return found == self.files_.end() ? std::string_view() : std::string_view(found->second);
    }

    std::map<std::string, std::string> files_;
};

// The value's kind and printed form ("float 0").
std::string printed(const Value& value)
{
    // The kind goes in first and the writer appends the value behind it, so a float zero becomes
    // "float 0" and a zero int "int 0". This tells apart values that print alike.
    std::string text = value.isInt() ? "int " : value.isFloat() ? "float " : value.isString() ? "string " : "other ";
    StringWriter out(text);
    (void)value.format(out);
    return text;
}

// Each row writes a one-class file, loads it by path and checks three things: the host kind and
// flags chosen for the extension, the object's name, and the renaming of a declared variable.
TEST(ClassFiles, OneObjectPerExtension)
{
    struct Row {
        std::string_view path;
        std::string_view base;
        // Only the first declaration is looked up afterwards; the second one of foes/rat.ftr just
        // has to build.
        std::vector<std::string_view> declarations;
        HostKind kind;
        std::string_view hostKindName;
        uint8_t obstacle, hero, fighter;
        // The first declaration under its engine name, with its initial value.
        std::string_view variable;
        // The kind kept in the slot, checked apart from the kind of the value inside it.
        TypeKind declared;
        std::string_view initial;
        std::string_view classicName;  // the classic name, which the object lacks
    };
    const Row rows[] = {
        {"maps/town.lev", "level", {"float frontPlane"}, HostKind::Level, "level", 0, 0, 0,
         "near_plane", TypeKind::Float, "float 0", "frontplane"},
        {"maps/arena.LEV", "combatlevel", {"int xSize"}, HostKind::Level, "battle", 0, 0, 0,
         "grid_columns", TypeKind::Int, "int 0", "xsize"},
        {"fx/smoke.ba", "bitmapanimation", {"float speed"}, HostKind::Anim, "anim", 0, 0, 0,
         "frames_per_second", TypeKind::Float, "float 0", "speed"},
        {"fx/door.aba", "activebitmapanimation", {"int unistate"}, HostKind::ActiveAnim, "active_anim", 0, 0, 0,
         "one_shot", TypeKind::Int, "int 0", "unistate"},
        {"areas/gate.are", "activearea", {"int noHint"}, HostKind::Area, "area", 0, 0, 0,
         "hint_hidden", TypeKind::Int, "int 0", "nohint"},
        {"items/coin.itm", "item", {"int type"}, HostKind::Item, "item", 0, 0, 0,
         "kind", TypeKind::Int, "int 0", "type"},
        {"props/rock.obs", "actor", {"string meshFile"}, HostKind::Actor, "obstacle", 1, 0, 0,
         "mesh", TypeKind::String, "string \"\"", "meshfile"},
        {"props/crate.obs_i", "actor", {"float rotSpeed"}, HostKind::Actor, "obstacle", 1, 0, 0,
         "turn_speed", TypeKind::Float, "float 0", "rotspeed"},
        {"people/monk.act", "actor", {"string spriteFile"}, HostKind::Actor, "actor", 0, 0, 0,
         "portrait", TypeKind::String, "string \"\"", "spritefile"},
        {"foes/rat.ftr", "fighter", {"int classType", "int walk_range"}, HostKind::Actor, "fighter", 0, 0, 1,
         "battle_class", TypeKind::Int, "int 0", "classtype"},
        {"heroes/bob.HRO", "fighter", {"int prFire"}, HostKind::Actor, "actor", 0, 1, 1,
         "resist_fire", TypeKind::Int, "int 0", "prfire"},
        // A weapon's own name row comes before its item parent's ("type" is "kind" there).
        {"arms/axe.wpn", "weapon", {"int type"}, HostKind::Weapon, "weapon", 0, 0, 0,
         "damage_kind", TypeKind::Int, "int 0", "type"},
    };
    for (const Row& row : rows) {
        // A new world per row, so that the level made by an earlier row cannot still be the
        // current one when a later row is checked.
        ClassFileWorld harness;
        harness.add(fixtures::classFile(row.path, row.base, row.declarations));
        const Result<Object*> made = world::createObjectFromFile(harness.world, row.path);
        // Two checks, because a load can succeed as a call and still give no object, as the next
        // test shows.
        ASSERT_TRUE(made) << row.path;
        ASSERT_NE(*made, nullptr) << row.path;
        const Object& object = **made;
        // Taken from the last dot and including it: "props/crate.obs_i" splits into ".obs_i" and
        // the object name "props/crate".
        const std::string_view extension = row.path.substr(row.path.rfind('.'));
        EXPECT_EQ(object.name, row.path.substr(0, row.path.size() - extension.size())) << row.path;
        EXPECT_EQ(object.host->kind, row.kind) << row.path;
        EXPECT_EQ(world::hostKindName(object), row.hostKindName) << row.path;
        EXPECT_EQ(object.host->obstacle, row.obstacle) << row.path;
        EXPECT_EQ(object.host->hero, row.hero) << row.path;
        EXPECT_EQ(object.host->fighter, row.fighter) << row.path;
        EXPECT_EQ(object.host->fromClassFile, 1) << row.path;
        // Compares in both directions: a level must have become the current level, and an object
        // of another kind must not have.
        EXPECT_EQ(harness.world.currentLevel == &object, row.kind == HostKind::Level) << row.path;

        const VarSlot* slot = object.varById(*names::intern(row.variable));
        ASSERT_NE(slot, nullptr) << row.path << " " << row.variable;
        EXPECT_EQ(slot->kind, row.declared) << row.path;
        EXPECT_EQ(printed(slot->value), row.initial) << row.path;
        // The classic name must be gone, not kept as a second name for the same variable. It is
        // given in lower case in the table.
        EXPECT_EQ(object.varById(*names::intern(row.classicName)), nullptr) << row.path;
        // The base class's own declarations come along under their engine names.
        EXPECT_NE(object.varById(*names::intern("classic_id")), nullptr) << row.path;
    }
}

// A class that cannot be built is not an error of the call: the result is ok and holds null, and
// the reason appears only in the log.
TEST(ClassFiles, AnUnbuildableClassFileWarnsWithItsOwnError)
{
    struct Row {
        std::string_view path;
        std::vector<fixtures::ClassScript> files;
        std::string_view warning;
    };
    const Row rows[] = {
        {"foes/bad.ftr", {{"foes/bad.ftr", "#inherit fighter\r\nint ;\r\n"}},
         "warning: foes/bad.ftr: foes/bad.ftr:2: expected variable name (ParseError)"},
        // The parent's error names the parent's file.
        {"foes/heir.ftr",
         {fixtures::classFile("foes/heir.ftr", "brokenbase", {"int hp"}), {"brokenbase.s", "int hp\r\nint mp;\r\n"}},
         "warning: foes/heir.ftr: brokenbase.s:2: expected ';' after variable declaration (ParseError)"},
        // No file: no script error to tell, and none of an earlier load or call.
        {"foes/missing.ftr", {}, "warning: foes/missing.ftr: :0:  (ScriptNotFound)"},
        {"foes/orphan.ftr", {fixtures::classFile("foes/orphan.ftr", "nobody", {"int hp"})},
         "warning: foes/orphan.ftr: :0:  (ScriptNotFound)"},
    };
    for (const Row& row : rows) {
        ClassFileWorld harness;
        for (const fixtures::ClassScript& file : row.files) harness.add(file);
        // Errors left over from earlier work are planted here and on the next line. If the load
        // did not clear or bypass them, the rows without a script error would print "earlier.qms"
        // instead of the empty ":0: ".
        harness.world.runtime.lastError = ScriptError{"earlier.qms", "a fault of a call", 9};
        harness.world.runtime.loadError = ScriptError{"earlier.qms", "a module that did not load", 4};
        // Set up after the files are added, just before the load whose output is compared.
        log::Capture capture;
        const Result<Object*> made = world::createObjectFromFile(harness.world, row.path);
        ASSERT_TRUE(made) << row.path;
        EXPECT_EQ(*made, nullptr) << row.path;
        // The whole captured text is compared, so a second message or a repeated warning fails the
        // row too.
        EXPECT_EQ(capture.text(), std::string(row.warning) + "\n") << row.path;
        // A failed load must leave nothing behind, neither a registered object nor a current
        // level.
        EXPECT_TRUE(harness.world.runtime.objects.empty()) << row.path;
        EXPECT_EQ(harness.world.currentLevel, nullptr) << row.path;
    }
}

} // namespace
} // namespace qm
