// The classic class registry: class trees with inheritance and includes,
// kinds, first-wins methods, the generation, diagnostics, limits, hostile
// names, and classic methods called from the engine's own scripts.
#include "classic/classes/compiler.h"
#include "classic/classes/layer.h"
#include "classic/classes/name_map.h"
#include "classic/classes/registry.h"
#include "classic_harness.h"
#include "fixtures/classic_writer.h"
#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm::classic {
namespace {

using classic_testing::ClassicHarness;

// Hands the scripts to the harness's provider. Nothing is parsed until a class is requested.
void addAll(ClassicHarness& harness, const std::vector<fixtures::ClassScript>& scripts)
{
    for (const fixtures::ClassScript& script : scripts) harness.add(script.name, script.text);
}

// Stands in for a native function that shares its name with a script method. It ignores its
// arguments and answers integer 0.
void answerZero(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) { result.value = Value::ofInt(0); }

// Copies the names in their stored order, so a comparison also checks where inherited and included
// declarations were merged in.
std::vector<std::string> declarationNames(const Class& cls)
{
    std::vector<std::string> names;
    for (const ClassDeclaration& declared : cls.declarations) names.emplace_back(declared.name);
    return names;
}

// Compares the exact spelling that reached the provider, so "Actor.S" and "actor.s" count as
// different requests.
bool asked(const ClassicHarness& harness, std::string_view name)
{
    return std::find(harness.requests.begin(), harness.requests.end(), name) != harness.requests.end();
}

TEST(ClassicRegistry, ClassTreeWithInheritanceAndIncludes)
{
    ClassicHarness harness;
    addAll(harness, fixtures::sampleClassTree());
    (void)harness.runtime.registerNative("walk", nullptr, &answerZero, NativeDescriptor{"int(int)", "", {1, 0, 0, 0}});
    // Read after the native is registered, so the difference checked below comes only from
    // building the two classes.
    const uint32_t generation = harness.runtime.generation;

    // Requested in mixed case on purpose: the class must end up under the lower-case name
    // "guard.s".
    Result<Class*> guard = harness.cls("Guard.S");
    ASSERT_TRUE(guard.ok()) << errorName(guard.error());
    Result<Class*> fighter = harness.cls("fighter.s");
    ASSERT_TRUE(fighter.ok());
    // "walk" is defined by actor.s, common.s and guard.s: one bump all told.
    EXPECT_EQ(harness.runtime.generation, generation + 1);

    Class& g = **guard;
    EXPECT_EQ(g.name, "guard.s");
    // A finished class has this back at 0. The inheritance cycle test below depends on telling
    // unfinished classes apart.
    EXPECT_EQ(g.building, 0);
    ASSERT_NE(g.parent, nullptr);
    EXPECT_EQ(g.parent->name, "actor.s");
    EXPECT_TRUE(g.hasClassicKind);
    EXPECT_EQ(g.classicKind, static_cast<uint8_t>(ClassicKind::Actor));
    EXPECT_EQ(declarationNames(g), (std::vector<std::string>{"nameID", "name", "rotSpeed", "meshFile", "morale", "post"}));
    EXPECT_EQ((**fighter).classicKind, static_cast<uint8_t>(ClassicKind::Fighter));
    // Both classes point at the same Class for actor.s, so it was built once.
    EXPECT_EQ((**fighter).parent, g.parent);

    Object* object = harness.object(g, "guard");
    harness.setVar(*object, "post", Value::ofString(""), TypeKind::String);
    harness.setVar(*object, "morale", Value::ofInt(4), TypeKind::Int);
    // answer is the text harness.call gives back: the printed value, with quotes around strings,
    // or the error's name when the call fails.
    struct Call {
        const char* name;
        std::vector<Value> args;
        const char* answer;
    };
    const Call calls[] = {
        {"init", {}, "3"},                       // defined above the #inherit line: its own
        {"walk", {Value::ofInt(5)}, "10"},       // the inherited one, entered at the #inherit line
        {"describe", {}, "\"object\""},          // two levels up
        {"cheer", {}, "5"},                      // from the included file
        {"shout", {}, "1"},                      // the first of two definitions
    };
    for (const Call& call : calls) EXPECT_EQ(harness.call(*object, call.name, call.args), call.answer) << call.name;
    // One shared method record: the parent's walk is compiled once for both classes.
    EXPECT_EQ(harness.method(g, "walk"), harness.method(**fighter, "walk"));
    // An inherited method keeps the class that defined it as its owner, even when it is reached
    // through guard.s.
    EXPECT_EQ(harness.method(g, "walk")->owner->name, "actor.s");
}

TEST(ClassicRegistry, InheritNamesAndKinds)
{
    struct Case {
        const char* guard;     // the text of the class under test
        const char* requested; // a file the provider must have been asked for
        ClassicKind kind;
    };
    // The extension is added only when the last path part has no dot: "my.dir/fighter" gains ".s",
    // while "fighter.ss" stays as it is. For kinds, the deeper one wins: Weapon at depth 2
    // replaces Actor at depth 1. On a tie the inherited kind stays, so Item is kept when actor.s
    // is included.
    const Case cases[] = {
        {"#inherit Actor.S\n", "Actor.S", ClassicKind::Actor},
        {"#inherit dir/fighter\n", "dir/fighter.s", ClassicKind::Fighter},
        {"#inherit my.dir/fighter\n", "my.dir/fighter.s", ClassicKind::Fighter},
        {"#inherit fighter.ss\n", "fighter.ss", ClassicKind::Fighter},
        {"#inherit actor\n#include weapon.s\n", "weapon.s", ClassicKind::Weapon},
        {"#inherit item\n#include actor.s\n", "actor.s", ClassicKind::Item},
    };
    for (const Case& c : cases) {
        ClassicHarness harness;
        // The contents hardly matter here, since kinds follow from file names. Each file holds one
        // declaration so that it parses to something.
        for (const char* name : {"actor.s", "dir/fighter.s", "my.dir/fighter.s", "item.s", "weapon.s"})
            harness.add(name, "int x;\n");
        harness.add("fighter.ss", "#inherit fighter\n");
        // This top-level file serves the fighter.ss row, whose "#inherit fighter" leads here and
        // so to the Fighter kind.
        harness.add("fighter.s", "int y;\n");
        harness.add("guard.s", c.guard);
        Result<Class*> cls = harness.cls("guard.s");
        ASSERT_TRUE(cls.ok()) << c.guard;
        EXPECT_TRUE(asked(harness, c.requested)) << c.guard;
        EXPECT_EQ((**cls).classicKind, static_cast<uint8_t>(c.kind)) << c.guard;
    }
}

TEST(ClassicRegistry, InheritanceCycleEndsAtTheUnfinishedClass)
{
    ClassicHarness harness;
    harness.add("a.s", "#inherit b\nint fromA;\nfunction fa() { return 1; }\n");
    // Building a.s starts b.s, which asks for a.s again while that is unfinished. b is then
    // completed without a parent, and a takes b as its own.
    harness.add("b.s", "int fromB;\n#inherit a\nfunction fb() { return 2; }\n");
    Result<Class*> a = harness.cls("a.s");
    ASSERT_TRUE(a.ok());
    // b is fetched from the runtime's table rather than requested, which shows that building a
    // also registered it.
    Class* b = harness.runtime.classes.at("b.s");
    EXPECT_EQ((**a).parent, b);
    EXPECT_EQ(b->parent, nullptr);  // a was still being built when b met it
    // fromB comes first because the #inherit line stands above "int fromA". Nothing from a leaks
    // back into b.
    EXPECT_EQ(declarationNames(**a), (std::vector<std::string>{"fromB", "fromA"}));
    EXPECT_NE(harness.method(**a, "fb"), nullptr);
}

TEST(ClassicRegistry, IncludeChainDepthLimit)
{
    struct Case {
        uint32_t depth;
        Error error;
    };
    // Sixteen levels is the last depth accepted at class level, and 17 is refused.
    for (const Case c : {Case{16, Error::None}, Case{17, Error::IncludeCycle}}) {
        ClassicHarness harness;
        addAll(harness, fixtures::includeChain("c", c.depth, false));
        Result<Class*> cls = harness.cls("c0.s");
        EXPECT_EQ(cls.ok() ? Error::None : cls.error(), c.error) << c.depth;
        // A class that failed must leave no entry, or a later request would find a half-built
        // class instead of trying again.
        EXPECT_EQ(harness.runtime.classes.contains("c0.s"), c.error == Error::None) << c.depth;
        if (cls.ok()) {
            EXPECT_EQ(declarationNames(**cls), std::vector<std::string>{"deepest"});
        }
    }
    ClassicHarness harness;
    // File names are matched without regard to case, so SELF.s is this same file. It ends in the
    // same error as a chain that is too long.
    harness.add("self.s", "int a;\n#include SELF.s\n");
    EXPECT_EQ(harness.cls("self.s").error(), Error::IncludeCycle);
}

TEST(ClassicRegistry, IncludeFanOutIsCapped)
{
    // Every level includes the next twice: 2^16 copies of the last file
    // without the cap.
    ClassicHarness harness;
    // f0.s to f16.s is a chain of 16 includes, which the depth limit still allows, so the cap on
    // merged items must stop it. A full merge would hold 65,536 copies of f16.s with 3 variables
    // each, or 196,608 declarations, against a limit of 100,000.
    for (int level = 0; level < 16; ++level) {
        const std::string next = "#include f" + std::to_string(level + 1) + ".s\n";
        harness.add("f" + std::to_string(level) + ".s", "int v" + std::to_string(level) + ";\n" + next + next);
    }
    harness.add("f16.s", "int last; int more; int again;\n");
    EXPECT_EQ(harness.cls("f0.s").error(), Error::Overflow);
    // text() joins file, line and message. The line is 0 here, not a place in the source.
    EXPECT_EQ(harness.runtime.loadError.text(), "f0.s:0: more than 100000 items to merge");
    EXPECT_FALSE(harness.runtime.classes.contains("f0.s"));

    // The same files included in a body: the function compiles into a failure.
    harness.add("body.s", "function run() {\n#include f1.s\nreturn 1;\n}\n");
    // The class itself builds, because includes inside a body are not followed until the function
    // is compiled.
    Result<Class*> body = harness.cls("body.s");
    ASSERT_TRUE(body.ok());
    Object* object = harness.object(**body);
    // In a body the same fan-out reports IncludeCycle, not Overflow. From f1.s to f16.s it is 16
    // levels deep, within the 17 that a body accepts, so the amount is what fails.
    EXPECT_EQ(harness.call(*object, "run"), "IncludeCycle");
}

TEST(ClassicRegistry, LongInheritanceChainsFailInsteadOfExhaustingTheStack)
{
    struct Case {
        int length;
        bool builds;
    };
    // A parent has to be finished before its child, so one request for k0.s pulls in the entire
    // chain. 200 links must work, while 300 must end in an error.
    for (const Case c : {Case{200, true}, Case{300, false}}) {
        ClassicHarness harness;
        for (int i = 0; i < c.length; ++i)
            harness.add("k" + std::to_string(i) + ".s", "#inherit k" + std::to_string(i + 1) + "\nint v" + std::to_string(i) + ";\n");
        harness.add("k" + std::to_string(c.length) + ".s", "int last;\n");
        Result<Class*> cls = harness.cls("k0.s");
        EXPECT_EQ(cls.ok(), c.builds) << c.length;
        if (!cls.ok()) {
            // There is no cycle in this chain; the same code also reports one that is too long.
            EXPECT_EQ(cls.error(), Error::IncludeCycle);
        }
    }
}

TEST(ClassicRegistry, NestingAcrossBodyIncludesIsBounded)
{
    struct Case {
        int files;
        const char* answer;
    };
    // Each file nests 100 blocks and parses on its own. Inlined, two files reach 200 and pass,
    // while three reach 300 and fail, so depth has to be counted across includes and not per file.
    for (const Case c : {Case{2, "5"}, Case{3, "ParseError"}}) {
        ClassicHarness harness;
        harness.add("n.s", "function run() {\n#include n1.s\nreturn 0;\n}\n");
        for (int file = 1; file <= c.files; ++file) {
            std::string text;
            for (int i = 0; i < 100; ++i) text += "if (1) {\n";
            // Only the innermost file returns 5. Since it is inlined, its return leaves run()
            // itself, so "5" proves the deepest level ran and "return 0" was not reached.
            text += file < c.files ? "#include n" + std::to_string(file + 1) + ".s\n" : "return 5;\n";
            for (int i = 0; i < 100; ++i) text += "}\n";
            harness.add("n" + std::to_string(file) + ".s", text);
        }
        Object* object = harness.object(**harness.cls("n.s"));
        EXPECT_EQ(harness.call(*object, "run"), c.answer) << c.files;
        if (std::string(c.answer) == "ParseError") {
            EXPECT_EQ(harness.runtime.loadError.message, "nesting too deep");
        }
    }
}

TEST(ClassicRegistry, BodyIncludesInlineSeventeenLevels)
{
    struct Case {
        uint32_t depth;
        const char* answer;
    };
    // Bodies accept one level more than the 16 allowed at class level.
    for (const Case c : {Case{17, "7"}, Case{18, "IncludeCycle"}}) {
        ClassicHarness harness;
        addAll(harness, fixtures::includeChain("b", c.depth, true));
        Result<Class*> cls = harness.cls("b0.s");
        // The class must build in both cases, as the chain is first followed when run() is called.
        ASSERT_TRUE(cls.ok());
        Object* object = harness.object(**cls);
        EXPECT_EQ(harness.call(*object, "run"), c.answer) << c.depth;
    }
}

TEST(ClassicRegistry, MissingBodyIncludeFailsWhenRunAndIsCompiledAgain)
{
    ClassicHarness harness;
    harness.add("m.s", "function run() {\n  #include gone.s\n  return 1;\n}\n");
    Result<Class*> cls = harness.cls("m.s");
    ASSERT_TRUE(cls.ok());
    Object* object = harness.object(**cls);
    // The record is fetched once and watched across the calls: its body pointer shows whether a
    // compiled version was kept.
    ClassMethod* method = harness.method(**cls, "run");
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(harness.call(*object, "run"), "ScriptNotFound");
        EXPECT_EQ(method->body, nullptr);  // never cached
    }
    // Two calls make two requests, so a missing file is not remembered as missing.
    EXPECT_EQ(std::count(harness.requests.begin(), harness.requests.end(), "gone.s"), 2);
    // Once the file is there, the next call inlines it.
    harness.add("gone.s", "return 5;\n");
    // The inlined "return 5" comes before the function's own "return 1".
    EXPECT_EQ(harness.call(*object, "run"), "5");
    EXPECT_NE(method->body, nullptr);
}

TEST(ClassicRegistry, BrokenIncludeFailsWithItsMessageWhenRun)
{
    ClassicHarness harness;
    harness.add("m.s", "function run() {\n  #include Bad.s\n  return 1;\n}\n");
    harness.add("bad.s", "\n\nx = ;\n");
    Object* object = harness.object(**harness.cls("m.s"));
    EXPECT_EQ(harness.call(*object, "run"), "ParseError");
    EXPECT_EQ(harness.runtime.loadError.file, "bad.s");
    EXPECT_EQ(harness.runtime.loadError.message, "expected expression");
    EXPECT_EQ(harness.runtime.loadError.line, 3u);
}

TEST(ClassicRegistry, TooManyLocalsCompileIntoAFailure)
{
    ClassicHarness harness;
    std::string many;
    // All 70,000 declarations land in a single function once many.s is inlined, so they all count
    // as locals of run().
    for (int i = 0; i < 70000; ++i) many += "int v" + std::to_string(i) + ";\n";
    harness.add("many.s", many);
    harness.add("m.s", "function run() {\n#include many.s\nreturn 1;\n}\n");
    Object* object = harness.object(**harness.cls("m.s"));
    EXPECT_EQ(harness.call(*object, "run"), "ParseError");
    EXPECT_EQ(harness.runtime.loadError.message, "too many locals");
    // Unlike a syntax error in an include, this one names the file of the function being compiled,
    // not many.s.
    EXPECT_EQ(harness.runtime.loadError.file, "m.s");
}

TEST(ClassicRegistry, DiagnosticsNameTheFailingFile)
{
    struct Case {
        const char* request;
        Error error;
        const char* file;
        const char* message;
        uint32_t line;
    };
    const Case cases[] = {
        {"Uses.S", Error::ParseError, "common.s", "expected ';' after expression", 7},
        {"broken.s", Error::UnterminatedComment, "broken.s", "UnterminatedComment", 2},
        {"child.s", Error::ParseError, "common.s", "expected ';' after expression", 7},
    };
    // A fresh harness for each row keeps one row's classes and diagnostics out of the next.
    for (const Case& c : cases) {
        ClassicHarness harness;
        harness.add("uses.s", "#include Common.s\n");
        harness.add("common.s", "int a;\n\n\n\n\n\nbool b;\n");
        harness.add("broken.s", "int a;\n/* open\n");
        harness.add("child.s", "#inherit uses\n");
        Result<Class*> cls = harness.cls(c.request);
        ASSERT_FALSE(cls.ok());
        EXPECT_EQ(cls.error(), c.error) << c.request;
        EXPECT_EQ(harness.runtime.loadError.file, c.file) << c.request;
        EXPECT_EQ(harness.runtime.loadError.message, c.message) << c.request;
        EXPECT_EQ(harness.runtime.loadError.line, c.line) << c.request;
        // Nothing stays registered, neither the requested class nor a parent begun on its behalf.
        EXPECT_TRUE(harness.runtime.classes.empty()) << c.request;
    }
}

TEST(ClassicRegistry, MissingAndBrokenClassesFailAloneAndAreTriedAgain)
{
    ClassicHarness harness;
    harness.add("good.s", "function f() { return 1; }\n");
    harness.add("bad.s", "function f( { }\n");
    EXPECT_EQ(harness.cls("missing.s").error(), Error::ScriptNotFound);
    EXPECT_EQ(harness.cls("missing.s").error(), Error::ScriptNotFound);
    // Each request went to the provider again, so a file that appears later can still be found.
    EXPECT_EQ(std::count(harness.requests.begin(), harness.requests.end(), "missing.s"), 2);
    EXPECT_EQ(harness.cls("bad.s").error(), Error::ParseError);
    // A class that builds after two failures in the same runtime shows that they left nothing
    // behind to disturb it.
    ASSERT_TRUE(harness.cls("good.s").ok());
    // A failed parse is not kept: the fixed file builds at the next request.
    harness.add("bad.s", "function f() { return 2; }\n");
    ASSERT_TRUE(harness.cls("bad.s").ok());
    EXPECT_EQ(std::count(harness.requests.begin(), harness.requests.end(), "bad.s"), 2);
}

TEST(ClassicRegistry, HostileNamesFailAsMissingWithoutReachingTheProvider)
{
    // The rows cover parent steps, an absolute path, backslashes, a drive letter, an empty path
    // part and a "." part.
    const char* hostile[] = {"#include ../../x\n", "#inherit /etc/x\n", "#include a\\..\\b\n", "#inherit C:\\x\n",
                             "#include a//b\n", "#include ./a\n"};
    for (const char* line : hostile) {
        ClassicHarness harness;
        harness.add("h.s", line);
        EXPECT_EQ(harness.cls("h.s").error(), Error::ScriptNotFound) << line;
        // Only h.s itself was asked for, so the name is refused before the provider sees it.
        EXPECT_EQ(harness.requests, std::vector<std::string>{"h.s"}) << line;
    }
    ClassicHarness harness;
    harness.add("h.s", "function run() {\n#include ../secret.s\nreturn 1;\n}\n");
    Object* object = harness.object(**harness.cls("h.s"));
    // A body include follows the same rule, but the error appears when the function is called, not
    // when the class is built.
    EXPECT_EQ(harness.call(*object, "run"), "ScriptNotFound");
    EXPECT_EQ(harness.requests, std::vector<std::string>{"h.s"});
    // The rule also holds for a name requested directly, not just for one found in a script.
    EXPECT_EQ(harness.cls("../h.s").error(), Error::ScriptNotFound);
}

TEST(ClassicRegistry, OneParsePerFileInAnyCase)
{
    ClassicHarness harness;
    harness.add("actor.s", "int a;\n");
    Result<ParsedFile> first = parseFile(*harness.layer, "Actor.s");
    Result<ParsedFile> second = parseFile(*harness.layer, "ACTOR.S");
    ASSERT_TRUE(first.ok() && second.ok());
    // Equal pointers mean the second call returned the tree already parsed, found under the
    // lower-case key.
    EXPECT_EQ(first->file, second->file);
    EXPECT_EQ(first->key, "actor.s");
    // The provider saw the first spelling as written; the second never reached it.
    EXPECT_EQ(harness.requests, std::vector<std::string>{"Actor.s"});
}

TEST(ClassicRegistry, BaseClassesTakeTheirKinds)
{
    ClassicHarness harness;
    addAll(harness, fixtures::baseClassScripts());
    for (const fixtures::ClassScript& script : fixtures::baseClassScripts()) {
        Result<Class*> cls = harness.cls(script.name);
        ASSERT_TRUE(cls.ok()) << script.name;
        // Cuts off ".s", since baseKind accepts only the bare name.
        const std::optional<ClassicKind> kind = baseKind(script.name.substr(0, script.name.size() - 2));
        ASSERT_TRUE(kind.has_value());
        EXPECT_TRUE((**cls).hasClassicKind);
        EXPECT_EQ((**cls).classicKind, static_cast<uint8_t>(*kind)) << script.name;
        // Building a class compiles no bodies, so one method of each is compiled here explicitly.
        // For level.s that method is initCamera instead of init.
        ASSERT_TRUE(harness.runtime.compileClassic(*harness.method(**cls, (**cls).name == "level.s" ? "initCamera" : "init")).ok());
    }
}

TEST(ClassicRegistry, DeclarationsResolveTheirFieldsForTheFinalKind)
{
    struct Case {
        const char* file;
        std::vector<std::string> fields;  // the stored names of its declarations, in order
    };
    // The stored name depends on the kind the class ends up with. In sword.s, "int Type" stands
    // above the include that makes it a Weapon, yet it becomes damage_kind. The fields of weapon.s
    // follow in its own order, with those of item.s first. morale has no mapping and keeps its
    // name.
    const Case cases[] = {
        {"item.s", {"icon", "count", "morale"}},
        {"actor.s", {"portrait", "morale"}},
        // Inherited declarations resolve again for the more specific kind.
        {"weapon.s", {"icon", "count", "morale", "damage_kind"}},
        // A kind that an include gives after the declaration still counts.
        {"sword.s", {"damage_kind", "classic_id", "icon", "count", "morale", "damage_kind"}},
    };
    ClassicHarness harness;
    harness.add("item.s", "string spriteFile;\nint Counter;\nint morale;\n");
    harness.add("actor.s", "string SPRITEFILE;\nint morale;\n");
    harness.add("weapon.s", "#inherit item\nint type;\n");
    harness.add("sword.s", "int Type;\nint nameID;\n#include weapon.s\n");
    for (const Case& c : cases) {
        Result<Class*> cls = harness.cls(c.file);
        ASSERT_TRUE(cls.ok()) << c.file;
        std::vector<std::string> fields;
        for (const ClassDeclaration& declared : (**cls).declarations) {
            EXPECT_TRUE(declared.fieldIdValid) << c.file << " " << declared.name;
            // fieldId is an interned id, so it is turned back into text for the comparison.
            fields.emplace_back(names::text(declared.fieldId));
        }
        EXPECT_EQ(fields, c.fields) << c.file;
    }
}

TEST(ClassicRegistry, ScriptFileNameAddsTheExtension)
{
    std::pmr::monotonic_buffer_resource arena;
    EXPECT_EQ(*scriptFileName(arena, "guard"), "guard.s");
}

TEST(ClassicRegistry, EngineScriptCallsAClassicMethodCompiledOnce)
{
    qm::testing::ScriptHarness script;
    // This harness is the engine's own, so the classic layer has to be installed by hand before
    // any classic class is requested.
    ASSERT_TRUE(install(script.runtime).ok());
    // The resolver returns views into these strings, so the map must stay in place and unchanged
    // while scripts are being read.
    std::map<std::string, std::string> files;
    for (const fixtures::ClassScript& file : fixtures::sampleClassTree()) files[file.name] = file.text;
    script.runtime.nameResolver.context = &files;
    // The lambda captures nothing and reaches the map through the context pointer. An empty view
    // is its answer for an unknown file.
    script.runtime.nameResolver.resolve = [](void* context, std::string_view name) -> std::string_view {
        auto& texts = *static_cast<std::map<std::string, std::string>*>(context);
        const auto found = texts.find(std::string(name));
        return found == texts.end() ? std::string_view() : std::string_view(found->second);
    };
    ASSERT_TRUE(script.load("component Probe for fighter { fn run() { return @guard.walk(4) + 1; } }\n"))
        << script.loadError;
    Result<Class*> guard = script.runtime.classicClass("guard.s");
    ASSERT_TRUE(guard.ok());
    // The object's name is what "@guard" in the script refers to, so it has to be registered
    // before run() is called.
    Object* object = *Object::make(script.runtime.worldArena(), "guard", *guard);
    ASSERT_TRUE(script.runtime.registerObject(*object).ok());
    ClassMethod* walk = (**guard).findMethod(*names::intern("walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->body, nullptr);  // loading the class compiles nothing
    // walk doubles its argument, as the tree test shows with 5 giving 10, so walk(4) + 1 is 9.
    EXPECT_EQ(script.run("run"), "9");
    FnDecl* compiled = walk->body;
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(script.run("run"), "9");
    // The same pointer after a second run shows that the body was reused, not compiled again.
    EXPECT_EQ(walk->body, compiled);
}

} // namespace
} // namespace qm::classic
