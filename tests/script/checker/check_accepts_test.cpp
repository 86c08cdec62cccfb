// Projects the checker lets through: the forms that sit next to a refusal of
// the message catalogue and must not be refused with it.
#include "check_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CheckHarness;

// Runs each source as a one-module project and accepts only the bare report line that names the
// module. The table pairs a case name with a source, the parameterised fixture hands one row at a
// time to a single test body, and the instantiation at the end turns the row's name into the
// test's name. Rows share no state, because the body builds its own harness for each one. Covering
// another form takes one more row and no new code.
struct Row {
    // Becomes the last part of the gtest name, so it must be non-empty, unique in the table and
    // made of letters, digits and underscores only.
    std::string_view name;
    // The whole text of m.qms. Both fields are views that own nothing, so a row must point at
    // string literals or other storage that outlives the test run.
    std::string_view source;
};

// Holds no state of its own; the row reaches the body through GetParam().
class CheckerAccepts : public ::testing::TestWithParam<Row> {};

TEST_P(CheckerAccepts, WithoutAWarning)
{
    // Built afresh for each row, since many sources declare the same short names, such as C, T and
    // f, and must not meet one another's declarations.
    CheckHarness harness;
    // Compares the entire output, not just the module list. A refusal puts a warning line ahead of
    // the modules line, so one warning is enough to make the strings differ.
    EXPECT_EQ(harness.run({{"m.qms", GetParam().source}}), "modules: m.qms");
}

// Many rows sit one step away from a refusal, so small edits change what they test. In
// DiamondIsNoCycle, A reaches D through both B and C, yet no trait reaches itself. In
// RequiredGivenByName, f(1, b = 2) fills a by position and b by name and leaves c at its default
// 0, so nothing required is missing. In ComponentParamReplacesTraitParam, Speed and speed differ
// only in case and count as one param. Keep such details when rewording a source.
const Row kRows[] = {
    // registration
    {"ReservedNameNestedInAModule", "module game { module object { fn f() {} } }\n"},
    {"AProjectsPlaceBesideTheFoundations", "struct Place { int a; }\nfn f() { return Place(a = 1); }\n"},
    {"BlocksOfTwoKindsShareAName", "fighter x {}\nitem x {}\n"},
    {"UseOfAReservedPackageOrFoundation", "use object;\nuse foundation;\nfn f() { return Enable(\"a\"); }\n"},
    // module checks
    {"ComponentForAHostKind", "component C for fighter {}\n"},
    {"ComponentForARole", "component C for Hero {}\n"},
    {"SupertraitGivesAHostKind", "trait F : fighter {}\ncomponent C : F {\n    fn OnDeath(killer) {}\n}\n"},
    {"FighterTraitOnAnActorTarget", "trait A : actor {}\ncomponent C for fighter : A {}\n"},
    {"OneDefaultIsAdopted", "trait T { fn go() {} }\ncomponent C : T {}\n"},
    {"SubtraitDefaultOverrides", "trait P { fn go() {} }\ntrait Q : P { fn go() {} }\ncomponent C : Q, P {}\n"},
    {"ComponentParamReplacesTraitParam", "trait T { param speed; }\ncomponent C : T { param Speed = 2; }\n"},
    // declarations
    {"FoundationTraitInScope", "use foundation;\ncomponent C : Fighter {}\n"},
    {"FoundationTraitQualified", "component C : foundation::Fighter {}\n"},
    {"QualifiedProjectTrait", "module a { trait T {} }\ncomponent C : a::T {}\n"},
    {"EventWithItsParameters", "component C for fighter {\n    fn OnTurnStart(side, turn) {}\n}\n"},
    {"EventOfASupertraitsHost", "component C for weapon {\n    fn OnTaken(hero) {}\n}\n"},
    {"PlainMethodWithoutHost", "component C {\n    fn Think() {}\n}\n"},
    {"FieldTypedAHostKind", "component C { param fighter f; param speedy s; }\n"},
    {"DiamondIsNoCycle", "trait D {}\ntrait B : D {}\ntrait C : D {}\ntrait A : B, C {}\n"},
    // typed values
    {"NilForAList", "component C { param list<int> xs = nil; }\n"},
    {"ListOfInts", "component C { param list<int> xs = [1, 2]; }\n"},
    {"NumberedEnumTakesAnyInt", "use foundation;\ncomponent C { param ItemPlace p = 7; }\n"},
    {"EnumValueByName", "enum E { a }\ncomponent C { param E e = \"a\"; }\n"},
    {"EnumValueQualified", "enum E { a }\ncomponent C { param E e = E::a; }\n"},
    {"CharacterSigil", "component C { param character who = ~c\"anyone\"; }\n"},
    {"StructConstruction", "struct S { int a; int b = 0; }\ncomponent C { param S s = S(a = 1); }\n"},
    {"StructGivenAFunctionsAnswer", "fn T(x) { return nil; }\nstruct S { int a; }\ncomponent C { param S s = T(1); }\n"},
    // data values and blocks
    {"DataPathNamesABlock", "module weapons { weapon pistol {} }\nscene s {\n    x = weapons::pistol;\n}\n"},
    {"DataEnumValue", "scene s {\n    x = ItemKind::ammo;\n}\n"},
    {"DataBareName", "scene s {\n    x = whatever;\n}\n"},
    {"SceneCommandsCallAnything", "scene s {\n    Say(\"hi\", 2);\n    Walk(to = ~c\"nobody\");\n}\n"},
    {"FighterArchetypeAmongHeroes", "hero y {}\nfighter f : y {}\n"},
    {"ImportOfOneBlock", "weapon pistol {}\nfighter f {\n    import pistol;\n}\n"},
    {"ImportNarrowedByKind", "weapon pistol {}\nitem pistol {}\nfighter f {\n    import pistol<item>;\n}\n"},
    {"ImportQualifiedByTheModule", "module m { item a {} fighter f { import a; } }\n"},
    {"ImportOfAString", "fighter f {\n    import \"03_museum/card\";\n}\n"},
    {"EngineFieldsOfTheirKinds", "fighter f {\n    hp = -3;\n    speed = 1;\n    brave = true;\n    title = @boss;\n}\n"},
    {"EngineEnumFieldByBareValue", "fighter f {\n    gender = female;\n    resist = [fire, Resistance::gas];\n}\n"},
    {"SigilFieldNamesABlock", "look l {}\nfighter f {\n    look = l;\n}\n"},
    {"FreeFormFieldTakesAnything", "fighter f {\n    notes = [1, \"a\", x];\n}\n"},
    {"ProfileScoreNamesAComponent", "module ai_scoring { component Avenge {} }\nai_profile p {\n    score = ai_scoring::Avenge;\n}\n"},
    {"AttachmentOfATraitParam", "trait T { param int range = 1; }\ncomponent C : T {}\nfighter f {\n    attach C(range = 3);\n}\n"},
    {"CharacterSigilWithoutAssetHook", "fn f() { return ~c\"nobody\"; }\n"},
    {"TopLevelCallsAreData", "Weapon(class = \"sword\", damage = 4);\n"},
    // bodies
    {"HostMethodOfAGrantedRole", "component C for Hero {\n    fn f() { return host.inventory(); }\n}\n"},
    {"HostMethodThatNoRoleHas", "component C for fighter {\n    fn f() { return host.Damage(); }\n}\n"},
    {"EnumWithAParameterOfItsType", "enum E { a }\nfn f(p: E) { return E::a == p; }\n"},
    {"EnumWithAVariable", "enum E { a }\nfn f(x) { return E::a != x; }\n"},
    {"QueriesOfMarksAndAbilities", "use foundation;\ncomponent C for fighter {\n    fn f() { return host.get(Monitor) or host is NoPush or host.as(Fighter); }\n}\n"},
    {"TraitBodyReadsItsParam", "trait T {\n    param speed;\n    fn f() { return Speed; }\n}\n"},
    {"ComponentBodyReadsAnyField", "component C {\n    fn f() { return range; }\n}\n"},
    // calls
    {"RequiredGivenByName", "fn f(a, b, c = 0) {}\nfn g() { f(1, b = 2); }\n"},
    {"NativeNamedAfterThePositionals", "fn g() { fighter::Damage(\"x\", 1, kind = \"fire\"); }\n"},
    {"PlainStringForASoundParameter", "fn g() { sound::Play(\"boom\"); }\n"},
    {"SoundSigilForASoundParameter", "fn g() { sound::Play(~s\"boom\", 1); }\n"},
    {"MethodReferenceOfTheComponent", "component C {\n    fn h() {}\n    fn f() { events::Subscribe(\"e\", \"h\"); }\n}\n"},
    {"TraitMethodCallInATrait", "trait T {\n    fn m(a);\n    fn g() { m(1); }\n}\n"},
    {"SuperIntoAProjectDefault", "trait T { fn m(a) {} }\ncomponent C : T {\n    fn m(a) { super.m(a); }\n}\n"},
    {"SuperIntoTheFoundation", "component C for fighter {\n    fn OnDeath(killer) { super.OnDeath(killer); }\n}\n"},
    {"TraitCallWithSelf", "trait T { fn m(a) {} }\ncomponent C {\n    fn g() { T::m(self, 1); }\n}\n"},
    {"FoundationTraitCall", "component C for fighter {\n    fn g() { foundation::Fighter::OnDeath(self, nil); }\n}\n"},
};

// The generator must return a std::string, hence the conversion from the view. A row then runs
// under a name such as Forms/CheckerAccepts.WithoutAWarning/DiamondIsNoCycle, which can be given
// to a gtest filter to run that row alone.
INSTANTIATE_TEST_SUITE_P(Forms, CheckerAccepts, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qm
