// The checker's messages: one small project per message, checked the way a
// world's set-up checks it, and the exact warning line it leaves.
#include "check_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CheckHarness;
using testing::Source;

// One case of the table below. It is a plain aggregate, so a row lists its values in this order
// and may stop after expected. The vector owns its Source entries, but the names and texts in them
// are views. Rows can be copied freely because those views point at string literals, which live as
// long as the program; a text built at run time would need an owner of its own.
struct MessageRow {
    // Becomes the last part of the test's name, as in
    // Catalogue/CheckerMessage.IsTheFirstWarningLine/DuplicateTrait. GoogleTest therefore needs it
    // to be unique in the table, not empty, and made of letters, digits and underscores only. A
    // repeated or malformed name stops the whole test program at start-up instead of failing one
    // row.
    std::string_view name;
    std::vector<Source> sources;
    std::string_view expected;  // file:line: message of the first warning
    // Off by default, so most rows are checked without any asset lookup. The SigilOfNoAsset row
    // turns it on while the harness's asset list stays empty, so ~s"boom" can't be found and gives
    // "no sound boom". SigilOfAnotherKind needs no lookup: passing ~e"intro" to sound::Play
    // already fails because a scene stands where the signature asks for a sound, whether or not an
    // asset named intro exists.
    bool assetHook = false;
};

// Holds no state of its own and exists to give the test body GetParam(). The harness is made
// inside the body, so no module, type or load error carries over from one row to the next. Many
// rows depend on that, because they define the same short names, such as C, T, E and f, in a
// source with the same file name.
class CheckerMessage : public ::testing::TestWithParam<MessageRow> {};

TEST_P(CheckerMessage, IsTheFirstWarningLine)
{
    // The default constructor matters: it registers the test natives that the rows on calls rely
    // on. Without them, fighter::Damage, sound::Play, events::Subscribe and Bare would all end as
    // unknown functions, and the rows about their parameters would fail with the wrong message.
    // The schema hook also stays on, since the data block rows expect its kinds and fields, such
    // as hp and look on a fighter or placement on a level.
    CheckHarness harness;
    // Has to be set before run(), which reads the flag once while it fills in the hooks. Setting
    // it afterwards would change nothing for this row.
    harness.assetHook = GetParam().assetHook;
    // Uses run() and not firstWarning(), for two reasons: the row holds a vector, which can't be
    // turned into the initializer list that firstWarning() takes, and the complete output is
    // wanted for the failure message.
    const std::string out = harness.run(GetParam().sources);
    // Each warning ends in a newline, so this cuts out exactly one line. If the project passes,
    // the output is only "modules: m.qms" without a newline; find() then returns npos, substr()
    // keeps the whole text, and the comparison fails, as it should for a row that must warn. A
    // "failed: " text from one of the phases is kept whole in the same way and fails too.
    const std::string first = out.substr(0, out.find('\n'));
    // The suffix is part of the check. A row whose source has a syntax slip would warn with
    // (ParseError) and fail here, so a typing mistake in the table can't pass as a checker
    // message. The view is turned into a std::string first because a literal and a string_view
    // can't be joined with +. On a mismatch, the full output is printed as well, which shows the
    // later warnings and the modules that stayed.
    EXPECT_EQ(first, "warning: " + std::string(GetParam().expected) + " (LinkError)") << out;
}

// Gives a one-file row its source under a fixed name, which is why those rows expect "m.qms:" at
// the start. Rows with two files write out both names, since the name tells which file is meant.
// The result refers to the text without copying it, so pass a literal.
Source m(std::string_view text) { return {"m.qms", text}; }

// Rows follow the stages of the check: registration, modules, declarations, values, data, bodies,
// calls. Each project should hold one mistake, or have the expected one reported first, so
// everything else in it must be valid for the test natives and schema. In RequiredNotGiven, f(a,
// b, c = 0) is called as f(1): a has its value and c its default, which leaves b to be named.
// NamedOfNoParameter gives f(a) no value for a either, yet the unknown name b is reported, so the
// order of the checker's own tests is pinned too.
const MessageRow kMessageRows[] = {
    // ---- registration
    {"DuplicateFunctionAcrossModules", {{"a.qms", "fn tick() {}\n"}, {"b.qms", "\nfn tick() {}\n"}},
     "b.qms:2: tick is defined twice"},
    {"DuplicateQualifiedFunction", {{"a.qms", "module m { fn f() {} }\n"}, {"b.qms", "module m { fn f() {} }\n"}},
     "b.qms:1: m::f is defined twice"},
    {"DuplicateComponent", {m("component C {}\ncomponent C {}\n")}, "m.qms:2: C is defined twice"},
    {"DuplicateTrait", {m("trait T {}\ntrait T {}\n")}, "m.qms:2: trait T is defined twice"},
    {"DuplicateBlockOfOneKind", {m("fighter x {}\nitem x {}\nfighter x {}\n")}, "m.qms:3: fighter x is defined twice"},
    {"StructAndEnumShareOneNameSpace", {m("struct S { int a; }\nenum S { x }\n")}, "m.qms:2: S is defined twice"},
    {"ReservedTopModule", {m("module object { }\n")}, "m.qms:0: object: reserved package"},
    {"ReservedClassicSegment", {m("module classic::x { }\n")}, "m.qms:0: classic: reserved package"},
    {"HostDeclaration", {m("\nhost H { int x; }\n")},
     "m.qms:2: host H: a data block kind's fields are the engine's (foundation/hosts.qms)"},
    {"TraitNamedLikeAModule", {m("trait combat {}\nmodule combat { }\n")},
     "m.qms:1: combat is both a trait and a module"},
    {"FirstClashingTraitInSourceOrder", {{"a.qms", "trait b {}\ntrait a {}\n"}, {"b.qms", "module a { }\nmodule b { }\n"}},
     "a.qms:1: b is both a trait and a module"},

    // ---- module checks
    {"UseOfNoNamespace", {m("use nowhere;\n")}, "m.qms:0: use nowhere: no such namespace"},
    {"HostKindWrittenAsTrait", {m("component C for Fighter {}\n")},
     "m.qms:1: C for Fighter: a host kind is lowercase: write for fighter"},
    {"RoleBesideFighter", {m("component C for Enemy, fighter {}\n")}, "m.qms:1: Enemy already means fighter"},
    {"MarkIsNoHostKind", {m("component C for Monitor {}\n")}, "m.qms:1: C for Monitor: no such host kind"},
    {"WordIsNoHostKind", {m("component C for gizmo {}\n")}, "m.qms:1: C for gizmo: no such host kind"},
    {"SupertraitForAnotherHost", {m("trait F : fighter {}\ncomponent C for item : F {}\n")},
     "m.qms:2: C for item: F is for fighter"},
    {"RequiredMethodMissing", {m("trait T { fn go(); }\ncomponent C : T {}\n")}, "m.qms:2: C: no go() (required by T)"},
    {"TwoUnrelatedDefaults", {m("trait P { fn go() {} }\ntrait Q { fn go() {} }\ncomponent C : P, Q {}\n")},
     "m.qms:3: C: go has defaults in P and Q: define it"},
    {"VarNamedLikeATraitParam", {m("trait T { param speed; }\ncomponent C : T {\n    var Speed;\n}\n")},
     "m.qms:3: C: Speed is a param of T"},

    // ---- declarations
    {"ComponentAsSupertrait", {m("component C : X {}\ncomponent X {}\n")}, "m.qms:1: X is a component, not a trait"},
    {"NoSuchSupertrait", {m("component C : Nope {}\n")}, "m.qms:1: no trait Nope"},
    {"FoundationTraitNotInScope", {m("component C : Fighter {}\n")},
     "m.qms:1: no trait Fighter (Fighter is foundation's: write foundation::Fighter, or use foundation;)"},
    {"TraitSupertraitPrefix", {m("trait T : Nope {}\n")}, "m.qms:1: trait T: no trait Nope"},
    {"ComponentTakesARole", {m("use foundation;\ncomponent C : Hero {}\n")},
     "m.qms:2: Hero is a role the engine grants: write for Hero"},
    {"TraitTakesARole", {m("use foundation;\ntrait T : Enemy {}\n")},
     "m.qms:2: Enemy is a role the engine grants: write for Enemy"},
    {"TwoTraitCycle", {m("trait A : B {}\ntrait B : A {}\n")},
     "m.qms:1: trait A: a trait can't be its own supertrait (A: B: A)"},
    {"ThreeTraitCycle", {m("trait A : B {}\ntrait B : C {}\ntrait C : A {}\n")},
     "m.qms:1: trait A: a trait can't be its own supertrait (A: B: C: A)"},
    {"SelfSupertrait", {m("trait A : A {}\n")}, "m.qms:1: trait A: a trait can't be its own supertrait (A: A)"},
    {"EngineNativeMethod", {m("component C for Hero {\n    fn inventory() {}\n}\n")},
     "m.qms:2: inventory is the engine's (Hero): a component can't define it"},
    {"EventParameterCount", {m("component C for fighter {\n    fn OnTurnStart(a, b, c) {}\n}\n")},
     "m.qms:2: OnTurnStart takes 2 parameters (side, turn), not 3"},
    {"EventOneParameter", {m("component C for fighter {\n    fn OnDeath() {}\n}\n")},
     "m.qms:2: OnDeath takes 1 parameter (killer), not 0"},
    {"EventWithoutHost", {m("component C {\n    fn OnUpdate() {}\n}\n")},
     "m.qms:2: C: OnUpdate is an engine event: name the host (for level)"},
    {"TraitEventWithoutHost", {m("trait T {\n    fn OnUpdate() {}\n}\n")},
     "m.qms:2: trait T: OnUpdate is an engine event: name the host (trait T: foundation::Level)"},
    {"TraitMethodArityAgainstSupertrait", {m("trait P { fn go(a); }\ntrait Q : P { fn go(a, b); }\n")},
     "m.qms:2: Q.go takes 1 parameter (as P.go), not 2"},
    {"ComponentMethodArityAgainstTrait", {m("trait P { fn go(a, b); }\ncomponent C : P {\n    fn go() {}\n}\n")},
     "m.qms:3: C.go takes 2 parameters (as P.go), not 0"},
    {"FoundationTypeNotInScope", {m("struct S {\n    Place p;\n}\n")},
     "m.qms:2: no type Place (Place is foundation's: write foundation::Place, or use foundation;)"},
    {"FieldTypedAComponent", {m("component X {}\ncomponent C {\n    param X x;\n}\n")},
     "m.qms:3: X is a component, not a trait"},

    // ---- typed values
    {"ListGivenANumber", {m("component C { param list<int> xs = 3; }\n")}, "m.qms:1: C.xs: expected list<int>"},
    {"ListItemOfWrongType", {m("component C { param list<int> xs = [1, \"a\"]; }\n")}, "m.qms:1: C.xs: expected int"},
    {"EnumWithoutNumbersGivenAnInt", {m("enum E { a, b }\ncomponent C { param E e = 1; }\n")},
     "m.qms:2: C.e: expected E"},
    {"EnumGivenAnUnknownString", {m("enum E { a }\ncomponent C { param E e = \"z\"; }\n")},
     "m.qms:2: C.e: E has no value z"},
    {"EnumValueWrittenBare", {m("enum E { a }\ncomponent C { param E e = a; }\n")}, "m.qms:2: C.e: write E::a"},
    {"EnumGivenAnotherEnumsValue", {m("enum E { a }\nenum G { b }\ncomponent C { param E e = G::b; }\n")},
     "m.qms:3: C.e: expected E, not G::b"},
    {"StructGivenANumber", {m("struct S { int a; }\ncomponent C { param S s = 3; }\n")}, "m.qms:2: C.s: expected S"},
    {"StructGivenAList", {m("struct S { int a; }\ncomponent C { param S s = [1]; }\n")},
     "m.qms:2: C.s: expected S, not a list"},
    {"ListGivenOneConstruction", {m("struct P { int a; }\ncomponent C { param list<P> ps = P(a = 1); }\n")},
     "m.qms:2: C.ps: expected list<P>, not P"},
    {"ConstructionFieldTyped", {m("struct S { int a; }\ncomponent C { param S s = S(a = \"x\"); }\n")},
     "m.qms:2: S.a: expected int"},
    {"ConstructionFieldTypedInData",
     {m("struct S { int a; }\ncomponent C { param S s; }\nfighter f { attach C(s = S(a = \"x\")); }\n")},
     "m.qms:3: s: S.a: expected int"},
    {"CharacterGivenAPlainString", {m("component C { param character who = \"x\"; }\n")},
     "m.qms:1: C.who: expected character (~c\"\xE2\x80\xA6\")"},
    {"CharacterNamedByNoBlock", {m("component C { param character who; }\nfighter f { attach C(who = nobody); }\n")},
     "m.qms:2: who: expected character (~c\"\xE2\x80\xA6\"), not nobody"},
    {"StructGivenACallOfNoType", {m("struct S { int a; }\ncomponent C { param S s; }\nfighter f { attach C(s = T(x = 1)); }\n")},
     "m.qms:3: s: expected S(\xE2\x80\xA6), not T(\xE2\x80\xA6)"},

    // ---- struct construction and data values
    {"ConstructionNameGivenTwice", {m("struct S { int a; int b; }\nfn f() { return S(a = 1, a = 2); }\n")},
     "m.qms:2: S: a given twice"},
    {"ConstructionOfNoField", {m("struct S { int a; int b; }\nfn f() { return S(c = 1); }\n")},
     "m.qms:2: S takes a, b"},
    {"ConstructionMissingAField", {m("struct S { int a; int b = 0; int c; }\nfn f() { return S(a = 1); }\n")},
     "m.qms:2: S needs c"},
    {"ConstructionPositional", {m("struct S { int a; }\nfn f() { return S(1); }\n")},
     "m.qms:2: S: a struct takes named fields (f = v)"},
    {"EnumCalled", {m("enum E { a }\nfn f() { return E(1); }\n")}, "m.qms:2: E is an enum: write E::value"},
    {"DataCallPositional", {m("scene s {\n    x = Foo(1);\n}\n")}, "m.qms:2: Foo: a record takes named fields (f = v)"},
    {"DataEnumOfNoValue", {m("scene s {\n    x = ItemKind::gun;\n}\n")}, "m.qms:2: ItemKind has no value gun"},
    {"DataPathOfNoBlock", {m("scene s {\n    x = a::b;\n}\n")}, "m.qms:2: no block a::b"},

    // ---- data blocks
    {"UnknownBlockKind", {m("gizmo g {}\n")}, "m.qms:1: unknown block kind gizmo"},
    {"NoArchetype", {m("fighter f : nobody {}\n")}, "m.qms:1: no fighter nobody"},
    {"HeroArchetypeAmongHeroesOnly", {m("fighter a {}\nhero h : a {}\n")}, "m.qms:2: no hero a"},
    {"ImportOfNothing", {m("level l {\n    import a<level>;\n}\n")}, "m.qms:2: import a<level>: no level there"},
    {"ImportOfTwo", {m("weapon pistol {}\nitem pistol {}\nfighter f {\n    import pistol;\n}\n")},
     "m.qms:4: import pistol: a item and a weapon have this path, name one: import pistol<item>;"},
    {"BlockVarShadowsEngineField", {m("fighter f {\n    var hp;\n}\n")}, "m.qms:2: fighter has field hp: no var of that name"},
    {"BlockFieldOfNoEngineField", {m("fighter f {\n    wings = 2;\n}\n")}, "m.qms:2: fighter has no field wings"},
    {"IntFieldGivenNil", {m("fighter f {\n    hp = nil;\n}\n")}, "m.qms:2: hp: expected int"},
    {"StringFieldGivenANegatedString", {m("fighter f {\n    title = -\"x\";\n}\n")}, "m.qms:2: title: expected string"},
    {"SigilFieldNamesNoBlock", {m("fighter f {\n    look = nowhere;\n}\n")}, "m.qms:2: look: no look nowhere"},
    {"ValidatorRefuses", {m("fighter f {\n    portrait = 3;\n}\n")}, "m.qms:2: portrait: a picture name"},
    {"FoundationListGivenOneConstruction", {m("level l {\n    placement = Place(who = \"x\");\n}\n")},
     "m.qms:2: placement: expected list<Place>, not Place"},
    {"EngineEnumFieldOfNoValue", {m("item i {\n    kind = gun;\n}\n")}, "m.qms:2: kind: ItemKind has no value gun"},
    {"RetiredProfileField", {m("ai_profile p {\n    scoring = 1;\n}\n")},
     "m.qms:2: ai_profile has no scoring: a profile scores by its own fields (weapons, follow_lock, score, wakeful, "
     "near); share them by its base: ai_profile x : a"},
    {"RetiredProfileRules", {m("ai_profile p {\n    scoring_rules = 1;\n}\n")},
     "m.qms:2: ai_profile has no scoring_rules: write its fields in the profile: weapons = by_health; follow_lock = "
     "false; score = ai_scoring::Avenge;"},
    {"RetiredGenericAi", {m("ai_profile p {\n    generic_ai = 1;\n}\n")},
     "m.qms:2: ai_profile has no generic_ai: a fighter names its profile: ai_profile = ai::x;"},
    {"ProfileScoreNotAPath", {m("ai_profile p {\n    score = 3;\n}\n")},
     "m.qms:2: score: expected a component (score = ai_scoring::Avenge)"},
    {"ProfileScoreOfNoComponent", {m("ai_profile p {\n    score = ai_scoring::Avenge;\n}\n")},
     "m.qms:2: score: no component ai_scoring::Avenge"},
    {"AttachOfNoComponent", {m("fighter f {\n    attach Nope();\n}\n")}, "m.qms:2: no component Nope"},
    {"AttachNamesAVar", {m("component C { var v; }\nfighter f {\n    attach C(v = 1);\n}\n")},
     "m.qms:3: C has no param v"},
    {"AttachValueTyped", {m("component C { param int n; }\nfighter f {\n    attach C(n = \"x\");\n}\n")},
     "m.qms:3: n: expected int"},
    {"SigilOfNoAsset", {m("fn f() {\n    return ~s\"boom\";\n}\n")}, "m.qms:2: no sound boom", true},

    // ---- bodies
    {"HostMethodOfARole", {m("component C for fighter {\n    fn f() { return host.inventory(); }\n}\n")},
     "m.qms:2: host.inventory(): host is fighter, inventory is Hero's (if (host is foundation::Hero) "
     "host.as(foundation::Hero).inventory())"},
    {"EnumWithANumber", {m("enum E { a }\nfn f() { return E::a == 1; }\n")}, "m.qms:2: comparing E with a number"},
    {"EnumOrdered", {m("enum E { a }\nfn f() { return E::a < E::a; }\n")},
     "m.qms:2: E: an enum compares with == and != only"},
    {"TwoEnums", {m("enum E { a }\nenum G { b }\nfn f() { return E::a == G::b; }\n")}, "m.qms:3: comparing E with G"},
    {"EnumWithAStringParameter", {m("enum E { a }\nfn f(s: string) { return E::a == s; }\n")},
     "m.qms:2: comparing E with a string"},
    {"EnumWithAStringField", {m("enum E { a }\ncomponent C {\n    param string s;\n    fn f() { return s != E::a; }\n}\n")},
     "m.qms:4: comparing E with a string"},
    {"EnumOfNoValueInABody", {m("enum E { a }\nfn f() { return E::z; }\n")}, "m.qms:2: E has no value z"},
    {"NoEnumFoundationHint", {m("fn f() {\n    return Side::hero;\n}\n")},
     "m.qms:2: no enum Side (Side is foundation's: write foundation::Side, or use foundation;)"},
    {"NoEnumSuggestsACall", {m("fn f() {\n    return Sides::hero;\n}\n")},
     "m.qms:2: no enum Sides (write Sides::hero(\xE2\x80\xA6) to call)"},
    {"GetOfAHostKind", {m("use foundation;\ncomponent C for fighter {\n    fn f() { return host.get(Fighter); }\n}\n")},
     "m.qms:3: get(Fighter): a host kind is not a component trait (host.as(Fighter))"},
    {"AllOfARole", {m("use foundation;\ncomponent C for fighter {\n    fn f() { return host.all(Hero); }\n}\n")},
     "m.qms:3: all(Hero): a role is not a component trait (host.as(Hero))"},
    {"AsOfNoTrait", {m("component C {\n    fn f() { return self.as(Flier); }\n}\n")}, "m.qms:2: as(Flier): no trait Flier"},
    {"IsOfNoTrait", {m("component C {\n    fn f() { return self is Flier; }\n}\n")}, "m.qms:2: no trait Flier"},
    {"TraitBodyReadsAField", {m("trait T {\n    fn f() { return range; }\n}\n")},
     "m.qms:2: a trait has no fields: range (add fn range(); and define it in the component)"},
    {"TraitBodyWritesAField", {m("trait T {\n    param speed;\n    fn f() { range = Speed; }\n}\n")},
     "m.qms:3: a trait has no fields: range (add fn range(); and define it in the component)"},

    // ---- calls
    {"TooManyArguments", {m("fn f(a, b) {}\nfn g() { f(1, 2, 3); }\n")}, "m.qms:2: f takes 2 arguments"},
    {"TraitMethodTooManyArguments", {m("trait T {\n    fn m(a);\n    fn g() { m(1, 2); }\n}\n")},
     "m.qms:3: m takes 1 arguments"},
    {"NamedGivenPositionally", {m("fn f(a, b) {}\nfn g() { f(1, a = 2); }\n")}, "m.qms:2: f: a given twice"},
    {"NamedTwice", {m("fn f(a, b) {}\nfn g() { f(a = 1, a = 2); }\n")}, "m.qms:2: f: a given twice"},
    {"NamedOfNoParameter", {m("fn f(a) {}\nfn g() { f(b = 1); }\n")}, "m.qms:2: f has no parameter b"},
    {"NamedToNoParameters", {m("fn f() {}\nfn g() { f(b = 1, c = 2); }\n")}, "m.qms:2: f has no parameter b"},
    {"RequiredNotGiven", {m("fn f(a, b, c = 0) {}\nfn g() { f(1); }\n")}, "m.qms:2: f: no value for b"},
    {"NativeGapBeforeNamed", {m("fn g() {\n    fighter::Damage(\"x\", 1, from = \"y\");\n}\n")},
     "m.qms:2: fighter::Damage: the arguments before a named one are needed"},
    {"NativeNamedOfNoParameter", {m("fn g() {\n    fighter::Damage(\"x\", 1, wat = 1);\n}\n")},
     "m.qms:2: builtin fighter::Damage has no parameter wat"},
    {"NativeWithoutSignature", {m("fn g() {\n    Bare(x = 1);\n}\n")}, "m.qms:2: builtin Bare has no parameter x"},
    {"NativeNamedGivenPositionally", {m("fn g() {\n    fighter::Damage(\"x\", who = \"y\");\n}\n")},
     "m.qms:2: fighter::Damage: who given twice"},
    {"EnumFromWithTwoArguments", {m("use foundation;\nfn g() {\n    Side::from(\"hero\", 2);\n}\n")},
     "m.qms:3: Side::from takes one argument (the value's name)"},
    {"TwoUsedNamespaces", {m("use item;\nuse path;\nfn g() {\n    Animation(\"a\", \"b\");\n}\n")},
     "m.qms:4: Animation is in more than one used namespace"},
    {"UnknownFunction", {m("fn g() {\n    nothing();\n}\n")}, "m.qms:2: unknown function nothing"},
    {"ClassicOnlyNative", {m("fn g() {\n    Hidden();\n}\n")}, "m.qms:2: unknown function Hidden"},
    {"NativeByItsClassicName", {m("fn g() {\n    EnableObject(\"a\");\n}\n")},
     "m.qms:2: unknown function EnableObject (did you mean object::Enable)"},
    {"CallOfAFoundationTrait", {m("fn g() {\n    Fighter(1);\n}\n")},
     "m.qms:2: unknown function Fighter (Fighter is foundation's: write foundation::Fighter, or use foundation;)"},
    {"MethodArgumentOutsideAComponent", {m("fn g() {\n    events::Subscribe(\"e\", \"h\");\n}\n")},
     "m.qms:2: events::Subscribe: call it in a component's method"},
    {"MethodArgumentOfNoMethod", {m("component C {\n    fn f() { events::Subscribe(\"e\", \"nope\"); }\n}\n")},
     "m.qms:2: events::Subscribe: C has no method nope"},
    {"TraitMethodArgumentOfNoMethod", {m("trait T {\n    fn f() { events::Subscribe(\"e\", \"nope\"); }\n}\n")},
     "m.qms:2: events::Subscribe: T has no method nope"},
    {"SigilOfAnotherKind", {m("fn g() {\n    sound::Play(~e\"intro\");\n}\n")},
     "m.qms:2: sound::Play: argument 1 is a sound, not a scene"},

    // ---- super and trait-qualified calls
    {"SuperOutsideTheOverride", {m("trait T { fn m(); }\ncomponent C : T {\n    fn m() {}\n    fn n() { super.m(); }\n}\n")},
     "m.qms:4: super.m outside a method that overrides m"},
    {"SuperInAFunction", {m("fn m() { super.m(); }\n")}, "m.qms:1: super.m outside a method that overrides m"},
    {"SuperOfAnUndeclaredMethod", {m("trait T {}\ncomponent C : T {\n    fn m() { super.m(); }\n}\n")},
     "m.qms:3: super.m outside a method that overrides m"},
    {"SuperTooManyArguments", {m("trait T { fn m() {} }\ncomponent C : T {\n    fn m() { super.m(1); }\n}\n")},
     "m.qms:3: super.m takes 0 arguments"},
    {"SuperOfTwoDefaults",
     {m("trait P { fn m() {} }\ntrait Q { fn m() {} }\ncomponent C : P, Q {\n    fn m() { super.m(); }\n}\n")},
     "m.qms:4: super.m: defaults in P and Q: write P::m(self, \xE2\x80\xA6)"},
    {"SuperWithoutDefault", {m("trait T { fn m(); }\ncomponent C : T {\n    fn m() { super.m(); }\n}\n")},
     "m.qms:3: super.m: no default body"},
    {"SuperInATraitSearchesItsSupertraits", {m("trait T {\n    fn m() { super.m(); }\n}\n")},
     "m.qms:2: super.m outside a method that overrides m"},
    {"TraitCallOfNoMethod", {m("trait T {}\ncomponent C {\n    fn g() { T::zip(self); }\n}\n")},
     "m.qms:3: T has no method zip"},
    {"TraitCallWithoutSelf", {m("trait T { fn m() {} }\ncomponent C {\n    fn g() { T::m(); }\n}\n")},
     "m.qms:3: T::m: write T::m(self, \xE2\x80\xA6) with up to 0 more"},
    {"TraitCallOfTwoDefaults",
     {m("trait P { fn m() {} }\ntrait Q { fn m() {} }\ntrait R : P, Q {}\ncomponent C {\n    fn g() { R::m(self); }\n}\n")},
     "m.qms:5: R::m: defaults in P and Q: write P::m(self, \xE2\x80\xA6)"},
    {"TraitCallWithoutDefault", {m("trait T { fn m(); }\ncomponent C {\n    fn g() { T::m(self); }\n}\n")},
     "m.qms:3: T::m: no default body"},
};

// ValuesIn() takes a copy of each row, and every row becomes a test of its own, so a new message
// needs only a new row in the table. The lambda names the test after the row instead of its index;
// a single case can then be run by name, and its name stays the same when rows are added above it.
// It builds a std::string because GoogleTest expects one and the row holds only a view.
INSTANTIATE_TEST_SUITE_P(Catalogue, CheckerMessage, ::testing::ValuesIn(kMessageRows),
                         [](const ::testing::TestParamInfo<MessageRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qm
