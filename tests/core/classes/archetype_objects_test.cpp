// Objects made while a level runs: from an archetype through the World's
// resolver or a classic class, and items and weapons with their class's
// set-up, owner, place and count.
#include "core/block_world.h"
#include "core/world_harness.h"

#include "core/classes/archetype_objects.h"
#include "core/classes/component_attach.h"
#include "platform/log.h"

#include "fixtures/refusing_resource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm {
namespace {

using testing::BlockWorld;
using testing::Declared;
using testing::WorldHarness;

// Gives a variable's value as text: strings come in quotes, and "missing" means the object has no
// such variable at all.
std::string printed(const Object& object, std::string_view name) { return BlockWorld::var(object, name); }

// Each refusal is an ok Result holding null, with no log line, so a caller has to test the pointer
// as well as the Result.
TEST(ArchetypeObjects, AnItemIsNotMadeUnderAnEmptyOrTakenName)
{
    WorldHarness harness;
    harness.classFiles["potion.itm"] = harness.makeClass("potion.itm");
    harness.make("Sword", HostKind::Weapon);
    // The ghost is marked deleted but still sits in the World's object list, and that is enough to
    // keep its name taken.
    harness.make("ghost", HostKind::Item, nullptr, [](ClassRecord& record) { record.deleted = 1; });
    harness.make("guard", HostKind::Actor);
    // "sword" and "SWORD" both clash with the existing "Sword", so names are compared without
    // regard to case. "guard" belongs to an Actor, so the clash does not depend on the kind asked
    // for.
    for (const std::string_view name : {"", "sword", "SWORD", "ghost", "guard"}) {
        log::Capture capture;
        const Result<Object*> made =
            world::createItem(harness.world, name, "potion.itm", "guard", 2, HostKind::Item);
        ASSERT_TRUE(made.ok()) << name;
        EXPECT_EQ(*made, nullptr) << name;
        EXPECT_EQ(capture.text(), "") << name;
        // Three objects were made above, and the count must still be three after every round, so a
        // refused item leaves nothing half-made behind.
        EXPECT_EQ(harness.world.runtime.objects.size(), 3u) << name;
    }
    // In the last round the refused name is also the owner's name. The guard must not pick up an
    // owner variable meant for the item that was never made.
    EXPECT_EQ(printed(*harness.world.runtime.findObject("guard"), "owner"), "missing");
}

// The kind asked for decides the host's kind, and the other host fields start from the same values
// in every row.
TEST(ArchetypeObjects, AnItemsHostTemplate)
{
    struct Case {
        HostKind asked;
        HostKind made;
    };
    const Case cases[] = {
        {HostKind::Item, HostKind::Item},
        {HostKind::Weapon, HostKind::Weapon},
        {static_cast<HostKind>(0x16), HostKind::Weapon},  // the low four bits
    };
    // Each row gets a harness of its own, so the name "it" is free again and the class cannot
    // carry anything over.
    for (const Case& c : cases) {
        WorldHarness harness;
        harness.classFiles["thing"] = harness.makeClass("thing");
        // With neither owner nor count given, only the host template is at work here.
        Object* made = *world::createItem(harness.world, "it", "thing", std::nullopt, std::nullopt, c.asked);
        ASSERT_NE(made, nullptr);
        const Host& host = *made->host;
        EXPECT_EQ(host.kind, c.made);
        EXPECT_EQ(host.drawn, 1);
        // The OR of these seven fields is zero only if each of them is zero, so one check covers
        // them all, though a failure does not say which one was set.
        EXPECT_EQ(host.deleted | host.obstacle | host.heroFlags | host.hero | host.fighter | host.fromClassFile |
                      host.carried,
                  0);
        EXPECT_EQ(host.setOnInit, (std::array<uint8_t, 2>{1, 1}));
        EXPECT_TRUE(host.weaponSkills.empty());
        EXPECT_EQ(made->cls, harness.classFiles["thing"]);
        // The object was made as "it" and is found as "IT": lookup ignores case, just as the check
        // for taken names does.
        EXPECT_EQ(harness.world.runtime.findObject("IT"), made);
    }
}

// Owner, place and count are written into variables the class already declares. Place becomes 1
// when an owner is given and stays 0 otherwise, and variables of an unsuitable kind keep their
// empty value.
TEST(ArchetypeObjects, OwnerPlaceAndCountKeepDeclaredKinds)
{
    struct Case {
        std::string_view name;
        TypeKind ownerKind, placeKind, countKind;
        // An absent owner and an empty one differ: "" still counts as an owner and sets place to
        // 1, while nullopt leaves place at 0.
        std::optional<std::string_view> owner;
        std::optional<int32_t> count;
        std::string_view expected;  // owner place count
    };
    using K = TypeKind;
    // The rows run from matching kinds to none given. In "other kinds are left alone" a Bool count
    // ignores the 5 and prints false, and a String place ignores the 1 and prints "", while the
    // owner's text is stored even in a Bool variable.
    const Case cases[] = {
        {"all int", K::Int, K::Int, K::Int, "hero", 5, "\"hero\" 1 5"},
        {"floats", K::Float, K::Float, K::Float, "hero", -2, "\"hero\" 1 -2"},
        {"other kinds are left alone", K::Bool, K::String, K::Bool, "hero", 5, "\"hero\" \"\" false"},
        {"an owner without a count", K::String, K::Int, K::Int, "hero", std::nullopt, "\"hero\" 1 0"},
        {"an empty owner is still one", K::String, K::Int, K::Int, "", std::nullopt, "\"\" 1 0"},
        {"a count without an owner", K::String, K::Int, K::Int, std::nullopt, 0, "\"\" 0 0"},
        {"neither", K::String, K::Float, K::Float, std::nullopt, std::nullopt, "\"\" 0 0"},
    };
    for (const Case& c : cases) {
        WorldHarness harness;
        harness.classFiles["potion.itm"] =
            harness.makeClass("potion.itm", {{"owner", c.ownerKind}, {"place", c.placeKind}, {"count", c.countKind}});
        Object* potion = *world::createItem(harness.world, "potion", "potion.itm", c.owner, c.count, HostKind::Item);
        ASSERT_NE(potion, nullptr) << c.name;
        EXPECT_EQ(printed(*potion, "owner") + " " + printed(*potion, "place") + " " + printed(*potion, "count"),
                  c.expected)
            << c.name;
        // The text "hero" may be held by a variable declared Int, Float or Bool, yet the declared
        // kind must survive the write.
        EXPECT_EQ(potion->varById(*names::find("owner"))->kind, c.ownerKind) << c.name;
    }
    // Without the variables nothing is added.
    WorldHarness harness;
    // This class declares no variables, so the owner "hero" and the count 3 have nowhere to go and
    // must not create any.
    harness.classFiles["bare.itm"] = harness.makeClass("bare.itm");
    Object* bare = *world::createItem(harness.world, "bare", "bare.itm", "hero", 3, HostKind::Item);
    EXPECT_EQ(bare->variables.size(), 0u);
}

// An ok null means the archetype is not known to this resolver, which createFromArchetype reports
// as a warning and not as an error.
Result<Object*> unknownArchetype(World&, std::string_view, std::string_view, const ClassRecord&) { return nullptr; }
Result<Object*> failingArchetype(World&, std::string_view, std::string_view, const ClassRecord&)
{
    // Unlike the null answer above, an error has to reach the caller unchanged and without a log
    // line.
    return Error::NoArchetype;
}
// Makes a plain object of the asked name when the archetype is "crate".
Result<Object*> crateArchetype(World& world, std::string_view name, std::string_view archetype,
                               const ClassRecord& hostTemplate)
{
    // The template is handed on to createObject, and that is how the skill value set by the test
    // arrives on the new object's host.
    if (archetype != "crate") return nullptr;
    return world::createObject(world, name, nullptr, hostTemplate);
}

// A resolver, when set, is asked for the archetype. Without one the archetype's text is taken as
// the name of a classic class. Either way there are three outcomes: an object, null with a
// warning, or an error without one.
TEST(ArchetypeObjects, ResolvingAnArchetype)
{
    struct Case {
        std::string_view name;
        ArchetypeResolver resolver;
        std::string_view archetype;
        Error error;
        bool made;
        std::string_view log;
    };
    // The warning for an unknown archetype names the object first and then the archetype, while
    // the one for a class that does not build gives the error's name in place of the archetype.
    const Case cases[] = {
        {"the resolver's object", crateArchetype, "crate", Error::None, true, ""},
        {"a resolver that knows none names both", unknownArchetype, "chest.itm", Error::None, false,
         "warning: box: chest.itm: no such archetype\n"},
        {"the resolver's error passes up", failingArchetype, "chest.itm", Error::NoArchetype, false, ""},
        {"without a resolver, a classic class", nullptr, "crate.itm", Error::None, true, ""},
        {"a classic class that does not build", nullptr, "broken.itm", Error::None, false,
         "warning: box: ParseError\n"},
        // Out of memory is passed up, not taken for a missing class.
        {"a classic class out of memory", nullptr, "huge.itm", Error::OutOfMemory, false, ""},
    };
    for (const Case& c : cases) {
        WorldHarness harness;
        harness.world.archetypeResolver = c.resolver;
        harness.classFiles["crate.itm"] = harness.makeClass("crate.itm", {{"lid", TypeKind::Int}});
        // The null entry makes this class fail with OutOfMemory, while "broken.itm" has no entry
        // here and fails with ParseError. The two rows keep those failures apart.
        harness.classFiles["huge.itm"] = nullptr;
        ClassRecord record;
        record.initForExtension(".itm");
        // The 42 is a mark: finding it on the box's host shows that the caller's record was used
        // as the template.
        record.skillValue = 42;
        log::Capture capture;
        const Result<Object*> made = world::createFromArchetype(harness.world, "box", c.archetype, record);
        // A Result that succeeded reports Error::None, so the same comparison serves the rows with
        // and without an object.
        EXPECT_EQ(made.error(), c.error) << c.name;
        EXPECT_EQ(capture.text(), c.log) << c.name;
        // An error and an ok null both become a null box here. The check above has already told
        // them apart.
        const Object* box = made.valueOr(nullptr);
        EXPECT_EQ(box != nullptr, c.made) << c.name;
        EXPECT_EQ(harness.world.runtime.objects.size(), c.made ? 1u : 0u) << c.name;
        if (!box) continue;
        EXPECT_EQ(box->name, "box") << c.name;
        // This is reached both by the resolver row and by the classic class row, so both ways must
        // copy the template.
        EXPECT_EQ(box->host->skillValue, 42) << c.name;
    }
}

TEST(ArchetypeObjects, OutOfMemoryCopyingTheNameMakesNothing)
{
    // The World takes both its memory resources from this one, so setting refuse makes its
    // allocations fail wherever they come from.
    fixtures::RefusingResource memory;
    rules::RulesState rules;
    World world(rules, memory, memory);
    world.archetypeResolver = crateArchetype;
    // Set only after the World is built, since its own construction must not be refused. The long
    // name below is a plain std::string and does not draw on this resource.
    memory.refuse = true;
    // 1 << 20 is 1048576 characters, far beyond any small string buffer, so copying the name has
    // to ask for memory.
    const std::string longName(1 << 20, 'n');
    const Result<Object*> made = world::createItem(world, longName, "crate", "hero", 1, HostKind::Item);
    // Memory is granted again before the checks and before the World is torn down.
    memory.refuse = false;
    EXPECT_EQ(made.error(), Error::OutOfMemory);
    EXPECT_TRUE(world.runtime.objects.empty());
}

// A project whose item classes attach the component Born in "class_init"
// through a stand-in native; Born counts the events it hears, in order.
constexpr std::string_view kItems = R"(component Born for item {
    var int order;
    fn OnClassInit() { order = order * 10 + 1; }
    fn OnCreate() { order = order * 10 + 2; }
}
item potion { fn class_init() { kit::AttachBorn(); } fn init() { count = 3; } }
item cursed { fn class_init() { kit::AttachBorn(); } fn init() { count = nothing.count; } }
)";

// What the native needs to attach Born. The pointers are borrowed and filled at different times:
// world before the scripts are checked, born once the check has produced the component.
struct Attacher {
    World* world = nullptr;
    const ComponentDecl* born = nullptr;
};

void attachBorn(NativeResult& result, void* context, Runtime&, Object* caller, const Value*, uint32_t)
{
    // The cast is right only because registerNative was given the address of an Attacher as its
    // context.
    const Attacher& attacher = *static_cast<const Attacher*>(context);
    result.error = world::attachComponent(*attacher.world, *caller, *attacher.born, {}).error();
}

// Brings up a World in a fixed order: the native is registered before the check, Born is looked up
// after it, and then the classic compiler is pointed at this object. Raw pointers to this object
// and its attacher are kept, so it must stay where it was built.
class ItemProject {
public:
    ItemProject()
        : world({{"items.qms", std::string(kItems)}}, {.beforeCheck = [this](World& made) {
                     // This runs while the world member is still being constructed, so the World
                     // comes from the argument and not from the member.
                     attacher.world = &made;
                     // The scripts call kit::AttachBorn, so the native has to be known before they
                     // are checked.
                     EXPECT_TRUE(made.runtime.registerNative("AttachBorn", &attacher, attachBorn,
                                                             NativeDescriptor{"int()", "kit::AttachBorn", {}}));
                 }})
    {
        attacher.born = *world.checker->components.find("Born");
        world.world.runtime.classicCompiler.context = this;
        world.world.runtime.classicCompiler.classicClass = &ItemProject::classicClass;
    }

    // The item's classic class: its own variables over the methods of the
    // block's own code (the block object's first component).
    static Result<Class*> classicClass(void* context, Runtime& runtime, std::string_view fileName)
    {
        auto& self = *static_cast<ItemProject*>(context);
        // For "potion" this makes an object named "block of potion" from the block "item potion".
        // It serves only to reach the class that holds the block's code.
        Object* block = self.world.made("item " + std::string(fileName), "block of " + std::string(fileName));
        if (!block || block->components.empty()) return Error::ScriptNotFound;
        // The block's code class becomes the parent, so class_init and init are found through it
        // while the variables belong to the new class.
        Class* cls = *runtime.makeClass(fileName, block->components[0]->cls);
        for (const std::string_view name : {"owner", "place", "count"})
            (void)cls->declarations.push(runtime.worldArena(), ClassDeclaration{name, TypeKind::Int});
        return cls;
    }

    // Declared before world on purpose: members are initialised in this order, and world's
    // construction already writes into attacher. The other way round, the null defaults would wipe
    // that pointer afterwards.
    Attacher attacher;
    BlockWorld world;
};

// Born appends a digit for each event: 0 * 10 + 1 gives 1 at OnClassInit, then 1 * 10 + 2 gives 12
// at OnCreate. Any other order or a repeated event would print another number.
TEST(ArchetypeObjects, AnItemsSetUpRunsInOrderWithoutAResolver)
{
    ItemProject project;
    ASSERT_EQ(project.world.world.archetypeResolver, nullptr);
    ASSERT_NE(project.attacher.born, nullptr) << project.world.checkLog;
    const Result<Object*> made =
        world::createItem(project.world.world, "flask", "potion", "hero", std::nullopt, HostKind::Item);
    ASSERT_TRUE(made.ok()) << errorName(made.error()) << " " << project.world.world.runtime.lastError.message;
    Object* flask = *made;
    ASSERT_NE(flask, nullptr);
    // Exactly one component means that class_init ran once for the item.
    ASSERT_EQ(flask->components.size(), 1u);
    // class_init attached Born before Item.OnClassInit, and Object.OnCreate came last.
    EXPECT_EQ(printed(*flask->components[0], "order"), "12");
    // init's count is the class's default: no count was given.
    EXPECT_EQ(printed(*flask, "owner") + " " + printed(*flask, "place") + " " + printed(*flask, "count"),
              "\"hero\" 1 3");
}

// The init of "cursed" reads a member of nothing, which faults in the middle of the set-up. The
// error is returned, but what was done before it is not undone.
TEST(ArchetypeObjects, AFailingSetUpLeavesTheItemInTheWorld)
{
    ItemProject project;
    const Result<Object*> made =
        world::createItem(project.world.world, "curse", "cursed", "hero", 4, HostKind::Item);
    EXPECT_EQ(made.error(), Error::ScriptFault);
    // The failed Result carries no object, so the item has to be looked up by its name.
    Object* curse = project.world.world.runtime.findObject("curse");
    ASSERT_NE(curse, nullptr);
    ASSERT_EQ(curse->components.size(), 1u);
    // OnClassInit ran; init failed before OnCreate, owner and count.
    EXPECT_EQ(printed(*curse->components[0], "order"), "1");
    // Both print the plain zero of an Int variable although "hero" and 4 were passed, so owner and
    // count are written only after init has succeeded.
    EXPECT_EQ(printed(*curse, "owner") + " " + printed(*curse, "count"), "0 0");
}

} // namespace
} // namespace qm
