// What the checker writes into the parse tree and keeps for the runtime: the
// call target of every call by name, the trait of trait queries and typed
// fields, and each component's settled traits, methods and fields.
#include "check_harness.h"

#include "script/runtime/runtime_targets.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CheckHarness;

// The function of that name anywhere in the module: top level, component or trait.
const FnDecl* functionNamed(const Module& module, std::string_view name)
{
    // The first match wins, so the search order matters when a source uses one name twice. Within
    // one body it is top-level functions, then component methods, then trait methods.
    for (const Decl& body : module.decls) {
        for (const FnDecl* fn : body.fns)
            if (fn->name == name) return fn;
        // Components must come before traits: the super test asks for "m", which P, Q and C all
        // define, and needs C's method because that one holds the super call.
        for (const ComponentDecl* component : body.components)
            for (const FnDecl* fn : component->fns)
                if (fn->name == name) return fn;
        // A trait method wraps its function, which may be a bare signature without a body, as in
        // `fn m(a);`.
        for (const TraitDecl* trait : body.traits)
            for (const TraitMethodDecl& method : trait->methods)
                if (method.fn->name == name) return method.fn;
    }
    // Reached when no body in the module has a function of that name.
    return nullptr;
}

// The expression of the first statement of a function: `return x;` or `x;`.
const Expr& firstExpr(const Module& module, std::string_view function)
{
    const FnDecl* fn = functionNamed(module, function);
    EXPECT_NE(fn, nullptr) << function;
    // The named function needs at least one statement, because the first is read directly.
    const Stmt& stmt = fn->body[0];
    // Whatever is not a return is read as an expression statement, so a test source must open its
    // function with one of those two forms.
    return stmt.kind == StmtKind::Return ? *stmt.returnStmt.value : *stmt.expression.expr;
}

// Looks through the module's bodies in order and gives the first component of that name, or null
// if there is none.
const ComponentDecl* componentNamed(const Module& module, std::string_view name)
{
    for (const Decl& body : module.decls)
        for (const ComponentDecl* component : body.components)
            if (component->name == name) return component;
    return nullptr;
}

// Copies the names into owned strings, keeping their order, so that a test can compare a whole
// trait list with a literal vector and see both lists when it fails.
std::vector<std::string> traitNames(std::span<const TraitRef> list)
{
    std::vector<std::string> names;
    for (const TraitRef& trait : list) names.emplace_back(targets::traitName(trait));
    return names;
}

// gtest builds a new fixture for each test, so every test starts with an empty harness and its own
// project.
class CheckerBinding : public ::testing::Test {
protected:
    // Checks the source as the only module and returns its tree as the checker left it. The
    // reference leads into the harness, so it must not outlive the fixture.
    const Module& check(std::string_view source)
    {
        const std::string out = harness.run({{"m.qms", source}});
        // Rules out warnings first, since a binding read from a refused module would prove little.
        EXPECT_EQ(out, "modules: m.qms");
        return *harness.module("m.qms");
    }

    // Open to the tests because some read the checker's own tables besides the module's tree.
    CheckHarness harness;
};

TEST_F(CheckerBinding, CallsOfScriptFunctionsBindTheirDeclaration)
{
    // The two calls differ in form: g leaves b to its default, and h names both arguments in
    // reverse order. Neither changes which declaration is bound.
    const Module& module = check("fn f(a, b = 1) {}\nfn g() { return f(1); }\nfn h() { return f(b = 2, a = 1); }\n");
    for (const std::string_view caller : {"g", "h"}) {
        const CallTarget& target = *firstExpr(module, caller).call.target;
        ASSERT_EQ(target.kind, CallTargetKind::Function) << caller;
        // Compares addresses: the target must be the declaration node in this module's tree, not
        // an equal copy.
        EXPECT_EQ(targets::functionOf(target), functionNamed(module, "f"));
    }
}

TEST_F(CheckerBinding, AComponentMethodComesBeforeAFunctionOfTheSameName)
{
    const Module& module = check("fn f() {}\ncomponent C {\n    fn f() {}\n    fn g() { return f(); }\n}\n");
    // Taken from g, because looking up "f" would give the top-level function first.
    const CallTarget& target = *firstExpr(module, "g").call.target;
    ASSERT_EQ(target.kind, CallTargetKind::Function);
    // Both functions are called f, so the name cannot tell them apart. Here a non-null owner marks
    // the component's method.
    EXPECT_NE(targets::functionOf(target)->owner, nullptr);
}

TEST_F(CheckerBinding, NamedNativeArgumentsMapToParameterIndices)
{
    const Module& module = check("fn g() { return fighter::Damage(\"x\", 1, kind = \"fire\"); }\n"
                                 "fn h() { return Note(\"x\", level = 2, times = 3); }\n"
                                 "fn k() { return object::Enable(\"x\"); }\n");
    const CallTarget& damage = *firstExpr(module, "g").call.target;
    ASSERT_EQ(damage.kind, CallTargetKind::Native);
    // The script writes fighter::Damage, while the native is looked up as plain Damage; both must
    // give the same id.
    EXPECT_EQ(targets::nativeIdOf(damage), *names::find("Damage"));
    ASSERT_NE(targets::namedIndicesOf(damage), nullptr);
    // One entry for each named argument, holding the parameter it fills. "x" and 1 take parameters
    // 0 and 1, and kind lands on 2.
    EXPECT_EQ(targets::namedIndicesOf(damage)[0], 2);

    const CallTarget& note = *firstExpr(module, "h").call.target;
    ASSERT_EQ(note.kind, CallTargetKind::Native);
    // Entries follow the order in which the names are written. With "x" in parameter 0, level maps
    // to 1 and times to 2.
    EXPECT_EQ(targets::namedIndicesOf(note)[0], 1);
    EXPECT_EQ(targets::namedIndicesOf(note)[1], 2);

    const CallTarget& enable = *firstExpr(module, "k").call.target;
    ASSERT_EQ(enable.kind, CallTargetKind::Native);
    // The qualified short name object::Enable leads to a native registered under another name,
    // EnableObject.
    EXPECT_EQ(targets::nativeIdOf(enable), *names::find("EnableObject"));
    // A call with positional arguments only has no index table at all, so readers must test for
    // null before indexing.
    EXPECT_EQ(targets::namedIndicesOf(enable), nullptr);
}

TEST_F(CheckerBinding, AUsedNamespaceFindsANativeByItsShortName)
{
    // The bare name Animation is found only with the help of `use item;`, and the native behind it
    // is ItemAnimation.
    const Module& module = check("use item;\nfn g() { return Animation(\"a\", \"b\"); }\n");
    const CallTarget& target = *firstExpr(module, "g").call.target;
    ASSERT_EQ(target.kind, CallTargetKind::Native);
    EXPECT_EQ(targets::nativeIdOf(target), *names::find("ItemAnimation"));
}

TEST_F(CheckerBinding, StructsEnumsAndTraitMethods)
{
    // Side is not declared in this source; `use foundation;` brings it into scope. S and T are the
    // project's own.
    const Module& module = check("use foundation;\n"
                                 "struct S { int a; }\n"
                                 "fn s() { return S(a = 1); }\n"
                                 "fn e() { return Side::from(\"hero\"); }\n"
                                 "trait T {\n    fn m(a);\n    fn t() { return m(1); }\n}\n");
    const CallTarget& record = *firstExpr(module, "s").call.target;
    ASSERT_EQ(record.kind, CallTargetKind::Record);
    EXPECT_EQ(targets::recordOf(record)->name, "S");
    const CallTarget& fromName = *firstExpr(module, "e").call.target;
    // Side::from has a target kind of its own that carries the enum, so it is neither a native nor
    // a script function.
    ASSERT_EQ(fromName.kind, CallTargetKind::EnumFromName);
    EXPECT_EQ(targets::enumOf(fromName)->name, "Side");
    // T declares m without a body, so there is no function body to bind here and the call is kept
    // as a call of a trait method.
    EXPECT_EQ(firstExpr(module, "t").call.target->kind, CallTargetKind::TraitMethod);
}

TEST_F(CheckerBinding, DataValuesBindTheirConstructions)
{
    const Module& module = check("level l {\n    placement = [Place(who = \"x\")];\n}\n");
    // Walks from the first block of the top-level body to its first assignment, whose value is a
    // list, and then to the call that is the list's first item.
    const Expr& list = *module.decls[0].blocks[0].assignments[0].value;
    const CallTarget& target = *list.list.items[0]->call.target;
    ASSERT_EQ(target.kind, CallTargetKind::Record);
    // The source neither declares Place nor has a use line, and the construction still finds its
    // record.
    EXPECT_EQ(targets::recordOf(target)->name, "Place");
}

TEST_F(CheckerBinding, SuperReachesTheFoundationsDefaultBody)
{
    const Module& module = check("component C for level {\n"
                                 "    fn Placement() { return super.Placement(); }\n"
                                 "}\n"
                                 "component D for fighter {\n"
                                 "    fn OnHit(a, w, n) { return super.OnHit(a, w, n); }\n"
                                 "}\n");
    const CallTarget& placement = *firstExpr(module, "Placement").call.target;
    ASSERT_EQ(placement.kind, CallTargetKind::DefaultBody);
    const FnDecl* body = targets::defaultBodyOf(placement);
    ASSERT_NE(body, nullptr);
    // The source name is what shows that the body came from the foundation, since the component's
    // method in m.qms is called Placement too.
    EXPECT_EQ(body->sourceName, "engine.qms");
    EXPECT_FALSE(body->body.empty());
    // False for a call through super. The trait-qualified form P::m(self) in the next test gives
    // true.
    EXPECT_FALSE(targets::defaultBodyChecks(placement));

    const CallTarget& onHit = *firstExpr(module, "OnHit").call.target;
    // The kind stays DefaultBody even when there is nothing to run, so code that follows such a
    // target must accept a null body.
    ASSERT_EQ(onHit.kind, CallTargetKind::DefaultBody);
    EXPECT_EQ(targets::defaultBodyOf(onHit), nullptr);  // the foundation's OnHit has an empty body
}

TEST_F(CheckerBinding, SuperAndTraitCallsPickTheSubtraitsDefault)
{
    // The two defaults differ only in their bodies, P's being empty and Q's returning 1, so
    // emptiness tells which of them was picked.
    const Module& module = check("trait P { fn m() {} }\n"
                                 "trait Q : P { fn m() { return 1; } }\n"
                                 "component C : Q {\n"
                                 "    fn m() { return super.m(); }\n"
                                 "    fn g() { return P::m(self); }\n"
                                 "}\n");
    const CallTarget& viaSuper = *firstExpr(module, "m").call.target;
    ASSERT_EQ(viaSuper.kind, CallTargetKind::DefaultBody);
    EXPECT_FALSE(targets::defaultBodyOf(viaSuper)->body.empty());  // Q's body, not P's empty one
    // Naming P in the call keeps P as the target's trait, although C reaches P only through Q.
    const CallTarget& qualified = *firstExpr(module, "g").call.target;
    ASSERT_EQ(qualified.kind, CallTargetKind::DefaultBody);
    EXPECT_TRUE(targets::defaultBodyChecks(qualified));
    EXPECT_EQ(targets::traitName(targets::defaultBodyTrait(qualified)), "P");
}

TEST_F(CheckerBinding, TraitQueriesResolveToTraitsMarksAndAbilities)
{
    const Module& module = check("trait Flier {}\n"
                                 "component C for fighter {\n"
                                 "    fn a() { return host is NoPush; }\n"
                                 "    fn b() { return host is Monitor; }\n"
                                 "    fn c() { return host.as(Flier); }\n"
                                 "    fn d() { return host is fighter; }\n"
                                 "}\n");
    // Returns the reference by value, so each query can be inspected without holding on to the
    // tree.
    const auto queried = [&module](std::string_view function) { return *firstExpr(module, function).traitQuery.trait; };
    EXPECT_EQ(queried("a").tag, TraitRefTag::Ability);
    EXPECT_EQ(targets::traitName(queried("a")), "NoPush");
    EXPECT_EQ(queried("b").tag, TraitRefTag::Ability);  // foundation not in scope: the ability
    EXPECT_EQ(queried("c").tag, TraitRefTag::ProjectTrait);
    // A host kind in lower case also works as a query and resolves to the foundation trait
    // Fighter.
    EXPECT_EQ(queried("d").tag, TraitRefTag::FoundationTrait);
    EXPECT_EQ(targets::traitName(queried("d")), "Fighter");

    // Needs a project of its own: Monitor is both an ability and a foundation trait, and the use
    // line alone decides which one the same query means.
    CheckHarness withFoundation;
    withFoundation.run({{"m.qms", "use foundation;\ncomponent C for fighter {\n    fn b() { return host is Monitor; }\n}\n"}});
    const TraitRef mark = *firstExpr(*withFoundation.module("m.qms"), "b").traitQuery.trait;
    EXPECT_EQ(mark.tag, TraitRefTag::FoundationTrait);
    EXPECT_EQ(targets::traitName(mark), "Monitor");
}

TEST_F(CheckerBinding, TypedFieldsAndParametersGetTheirTrait)
{
    const Module& module = check("enum E { a }\n"
                                 "trait Flier {}\n"
                                 "component C {\n"
                                 "    param fighter f;\n"
                                 "    param speedy s;\n"
                                 "    param E e;\n"
                                 "    fn g(x: Flier) {}\n"
                                 "}\n");
    const ComponentDecl& component = *componentNamed(module, "C");
    // The field is typed with the host kind fighter, and the trait recorded for it is Fighter.
    EXPECT_EQ(targets::traitName(component.fields[0].typeRef->trait), "Fighter");
    // The type speedy names nothing declared here. The field is accepted without a warning and
    // simply gets no trait.
    EXPECT_EQ(component.fields[1].typeRef->trait.tag, TraitRefTag::None);
    // An enum is a known type but not a trait, so the tag stays None here too.
    EXPECT_EQ(component.fields[2].typeRef->trait.tag, TraitRefTag::None);
    EXPECT_EQ(functionNamed(module, "g")->params[0].typeRef->trait.tag, TraitRefTag::ProjectTrait);
}

TEST_F(CheckerBinding, ComponentsRecordTheirTraitsMethodsFieldsAndRoles)
{
    const Module& module = check("trait Mover {\n    param speed = 1;\n    param range;\n    fn step() {}\n}\n"
                                 "component C for Enemy : Mover {\n    param Speed = 2;\n    var extra;\n}\n");
    const ComponentDecl& component = *componentNamed(module, "C");
    // Keyed by the declaration's address, so the lookup needs the node from the checked tree. at()
    // throws if the checker kept no record.
    const ComponentInfo& info = harness.checker->componentInfo.at(&component);
    EXPECT_EQ(info.roleBits, 2);
    // The order is part of the check: the role comes first, then the traits that come with it, and
    // last the trait named after the colon.
    EXPECT_EQ(traitNames(info.traits),
              (std::vector<std::string>{"Enemy", "Fighter", "Actor", "Object", "Mover"}));
    // C declares no method itself, so the only entry is the one taken from Mover.
    ASSERT_EQ(info.methods.size(), 1u);
    EXPECT_EQ(info.methods[0].fn->name, "step");
    EXPECT_EQ(info.methods[0].trait->name, "Mover");
    // Four declarations settle into three fields, because speed in Mover and Speed in C are one
    // field despite the difference in case.
    ASSERT_EQ(info.fields.size(), 3u);
    EXPECT_EQ(info.fields[0].name, "Speed");  // the component's param replaces the trait's
    EXPECT_EQ(info.fields[1].name, "range");
    EXPECT_EQ(info.fields[2].name, "extra");
    EXPECT_EQ(harness.checker->componentTraits(component).size(), 5u);
}

TEST_F(CheckerBinding, ComponentsByNameFollowTheScope)
{
    // Three components share the name Guard: one in b, one in a, which also uses b, and one at the
    // top level.
    check("module b { component Guard {} }\n"
          "module a { use b; component Guard {} }\n"
          "component Guard {}\n");
    // Name resolution starts from a scope, so the test first finds the body of module a in the
    // checker's list of bodies.
    const Decl* a = nullptr;
    for (const Decl& body : harness.checker->decls)
        if (body.modulePath == "a") a = &body;
    ASSERT_NE(a, nullptr);
    std::pmr::monotonic_buffer_resource arena;
    // Gives the module path, a slash and the name. A top-level component has an empty path and
    // reads "/Guard".
    const auto resolved = [&](const Decl* scope, std::string_view name) {
        const ComponentDecl* found = names::resolveRef(*harness.checker, arena, scope, name).component;
        return found ? std::string(found->modulePath) + "/" + std::string(found->name) : std::string("none");
    };
    // A module's own component comes before one from a module it uses.
    EXPECT_EQ(resolved(a, "Guard"), "a/Guard");
    EXPECT_EQ(resolved(a, "b::Guard"), "b/Guard");
    // A null scope stands for the top level, where neither module's Guard is in the way.
    EXPECT_EQ(resolved(nullptr, "Guard"), "/Guard");
    EXPECT_EQ(resolved(a, "c::Guard"), "none");
}

TEST_F(CheckerBinding, TheRuntimeSeesEnumsByAnyQualifiedSuffix)
{
    // The full path may be shortened from the left at each "::", down to the bare enum name.
    check("module x::y { enum Mood { calm } }\n");
    EXPECT_TRUE(harness.checker->isEnumPrefix("x::y::Mood"));
    EXPECT_TRUE(harness.checker->isEnumPrefix("y::Mood"));
    EXPECT_TRUE(harness.checker->isEnumPrefix("Mood"));
    EXPECT_TRUE(harness.checker->isEnumPrefix("Side"));  // foundation::Side
    // A leading part of the path names only the module, so it does not count as an enum.
    EXPECT_FALSE(harness.checker->isEnumPrefix("x::y"));
}

} // namespace
} // namespace qm
