// The project's modules shared by the Worlds of one game: checked once while
// the sources stay the same, checked again when they change, and every World
// with runtime state of its own, whatever became of the Worlds before it.
#include "core/creation/shared_modules.h"
#include "script/checker/checker.h"

#include "creation_world.h"
#include "core/var_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CreationWorld;

// Each value has one traceable source: lamp's Glow has power 5 over the default 2, candle gets
// shine 4 only through brass, and guard takes accuracy 1.5 from brute but sets max_hp 7 itself.
// The rec calls show that lamp's OnCreate runs before the hall's init.
constexpr std::string_view kHall = R"(component Glow for item {
    param int power = 2;
    fn OnCreate() { rec("OnCreate"); }
}
item brass { var int shine = 4; }
fighter brute { accuracy = 1.5; }
level hall {
    fn init() { rec("init"); }
    item lamp { var int fuel = 3; attach Glow(power = 5); }
    item candle : brass { }
    fighter guard : brute { max_hp = 7; }
}
)";

// A harness whose Worlds share one set of modules.
struct SharedHarness {
    CreationWorld harness{true};
    SharedModules modules;
    WorldMaker maker;

    // The maker is built once and used for every World, so they all go through the same
    // SharedModules. Sources set on the harness later still reach the next creation, which the
    // test of changed sources depends on.
    explicit SharedHarness(std::vector<std::pair<std::string, std::string>> sources)
    {
        harness.sources(std::move(sources));
        harness.level.levelBlockKey = "level ::hall";
        maker = harness.maker();
        maker.modules = &modules;
    }

    World* create()
    {
        harness.lines.clear();
        const Result<World*> made = harness.create(maker, "hall");
        EXPECT_TRUE(made) << errorName(made.ok() ? Error::None : made.error()) << "\n" << harness.log;
        return made ? *made : nullptr;
    }
};

// Tests compare the returned address: the same checker means the modules were not checked again.
const CheckerState* checkerOf(const World& world)
{
    return world.runtime.checker.get();
}

// A missing lamp gives a text that matches no expected value, so the comparison fails readably
// instead of following a null pointer.
std::string lampText(const World& world, std::string_view name)
{
    const Object* lamp = world.runtime.findObject("lamp");
    return lamp ? testing::varText(*lamp, name) : "no lamp";
}

// Runs three Worlds over one set of sources: the second follows the destroyed first, and the third
// lives beside the second. The first order shows that state does not carry over, the second that
// living Worlds do not share it.
TEST(SharedModules, WorldsShareTheCheckedModulesAndNothingElse)
{
    SharedHarness shared({{"hall.qms", std::string(kHall)}});
    World* const first = shared.create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shared.harness.noted(), "lamp OnCreate; hall init");
    ASSERT_NE(checkerOf(*first), nullptr);
    const CheckerState* const checker = checkerOf(*first);
    Object* const lamp = first->runtime.findObject("lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->components.size(), 1u);
    EXPECT_EQ(testing::varText(*lamp->components[0], "power"), "5");
    // The first World's state changes, then it ends.
    lamp->varById(*names::find("fuel"))->value = Value::ofInt(99);
    // The object's own variable and its component's are both changed, to 99 and 7, because they
    // are separate stores. The second World must show 3 and 5 again.
    lamp->components[0]->varById(*names::find("power"))->value = Value::ofInt(7);
    shared.harness.destroy(first);

    World* const second = shared.create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(checkerOf(*second), checker);
    // Sharing the check does not skip any script: OnCreate and init run again for the new World.
    EXPECT_EQ(shared.harness.noted(), "lamp OnCreate; hall init");
    EXPECT_EQ(lampText(*second, "fuel"), "3");
    const Object* const secondLamp = second->runtime.findObject("lamp");
    ASSERT_EQ(secondLamp->components.size(), 1u);
    EXPECT_EQ(testing::varText(*secondLamp->components[0], "power"), "5");

    // Two living Worlds: one checker, two sets of objects and classes.
    World* const third = shared.create();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(checkerOf(*third), checker);
    EXPECT_NE(third->runtime.findObject("lamp"), secondLamp);
    // Even the class behind the component belongs to one World, though both come from the same
    // checked Glow.
    EXPECT_NE(third->runtime.findObject("lamp")->components[0]->cls, secondLamp->components[0]->cls);
    // The archetypes found are the modules' own, for every World.
    const Object* const candle = third->runtime.findObject("candle");
    ASSERT_NE(candle, nullptr);
    EXPECT_EQ(testing::varText(*candle, "shine"), "4");
    // The memo in use is not the World's own `archetypes` but one outside it, which is how two
    // Worlds can point at the same memo.
    EXPECT_NE(third->archetypeMemo, &third->archetypes);
    EXPECT_EQ(third->archetypeMemo, second->archetypeMemo);
    // So are the engine fields of their blocks' items, typed alike in every World.
    EXPECT_FALSE(third->archetypeMemo->fields.empty());
    // Both living Worlds are read, so the shared field types must serve the World that came later
    // as well as the earlier one.
    for (const World* world : {second, third}) {
        const Object* const guard = world->runtime.findObject("guard");
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(testing::varText(*guard, "accuracy"), "1.5");
        EXPECT_EQ(testing::varText(*guard, "max_hp"), "7");
    }
    EXPECT_EQ(shared.harness.log, "");
}

// Names, texts and the number of sources all count when deciding whether the checked modules can
// be used again. In Renamed and SourceAdded the lamp is unaffected and fuel stays 3, yet the
// modules must still be checked anew.
TEST(SharedModules, ChangedSourcesAreCheckedAgain)
{
    struct Case {
        std::string_view name;
        std::vector<std::pair<std::string, std::string>> sources;
        std::string_view fuel;
        // Whether the second World is expected to get the first one's checker.
        bool same;
    };
    // "fuel = 3" is 8 characters long and so is its replacement, so the changed source has the
    // same length as the old one and differs in a single digit.
    const std::string withFuel4 = std::string(kHall).replace(kHall.find("fuel = 3"), 8, "fuel = 4");
    const Case cases[] = {
        {"Unchanged", {{"hall.qms", std::string(kHall)}}, "3", true},
        {"TextChanged", {{"hall.qms", withFuel4}}, "4", false},
        {"Renamed", {{"hall2.qms", std::string(kHall)}}, "3", false},
        {"SourceAdded", {{"hall.qms", std::string(kHall)}, {"more.qms", "fn extra() { }\n"}}, "3", false},
    };
    // Each case starts with a new harness, so its first World always comes from the unchanged
    // hall.qms.
    for (const Case& c : cases) {
        SharedHarness shared({{"hall.qms", std::string(kHall)}});
        World* const first = shared.create();
        ASSERT_NE(first, nullptr) << c.name;
        const CheckerState* const checker = checkerOf(*first);
        shared.harness.sources(c.sources);
        World* const second = shared.create();
        ASSERT_NE(second, nullptr) << c.name;
        // The first World is still alive and holds its checker, so a new checker cannot happen to
        // get the same address.
        EXPECT_EQ(checkerOf(*second) == checker, c.same) << c.name;
        EXPECT_EQ(lampText(*second, "fuel"), c.fuel) << c.name;
        // The first World keeps the modules it was made with.
        EXPECT_EQ(checkerOf(*first), checker) << c.name;
        EXPECT_EQ(lampText(*first, "fuel"), "3") << c.name;
    }
}

TEST(SharedModules, ModuleWarningsComeOnceAndTheModulesStayOut)
{
    SharedHarness shared({{"hall.qms", std::string(kHall)},
                          {"broken.qms", "fn broken( {\n"},
                          {"unlinked.qms", "fn caller() { nowhere(); }\n"}});
    World* const first = shared.create();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(shared.harness.log.find("warning: broken.qms:"), std::string::npos) << shared.harness.log;
    EXPECT_NE(shared.harness.log.find("unlinked.qms"), std::string::npos) << shared.harness.log;
    // Kept as a string of its own, to be compared with what the second World reports.
    const std::string loadError = first->runtime.loadError.text();
    EXPECT_NE(loadError.find("unlinked.qms"), std::string::npos) << loadError;

    World* const second = shared.create();
    ASSERT_NE(second, nullptr);
    // The second creation logs nothing because the modules are not checked again, but the load
    // error is still handed to the new World, so the failure can be read from any of them.
    EXPECT_EQ(shared.harness.log, "");
    EXPECT_EQ(second->runtime.loadError.text(), loadError);
    const auto* checker = dynamic_cast<const Checker*>(checkerOf(*second));
    ASSERT_NE(checker, nullptr);
    std::string sources;
    for (const Module* module : checker->modules) sources += std::string(module->sourceName) + " ";
    EXPECT_EQ(sources.find("broken.qms"), std::string::npos) << sources;
    EXPECT_EQ(sources.find("unlinked.qms"), std::string::npos) << sources;
    // Without this, an empty module list would pass the two checks for absence above.
    EXPECT_NE(sources.find("hall.qms"), std::string::npos) << sources;
}

// Dropping ends the hold of SharedModules, not the life of the checker: a World that borrowed it
// keeps it alive. The next creation finds nothing held and checks the sources again, though they
// have not changed.
TEST(SharedModules, DroppedModulesLiveOnInTheWorldsThatBorrowedThem)
{
    SharedHarness shared({{"hall.qms", std::string(kHall)}});
    World* const first = shared.create();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(shared.modules.holding());
    shared.modules.drop();
    EXPECT_FALSE(shared.modules.holding());
    const auto* checker = dynamic_cast<const Checker*>(checkerOf(*first));
    ASSERT_NE(checker, nullptr);
    // Looks inside the checker after the drop, to show that its contents, and not just the
    // pointer, are still there.
    EXPECT_NE(checker->components.find("Glow"), nullptr);

    World* const second = shared.create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(checkerOf(*second), checker);
    // The first World still runs on its own modules.
    shared.harness.destroy(second);
    EXPECT_EQ(lampText(*first, "fuel"), "3");
    // Ending the World made from the new modules must leave the dropped ones whole, as the first
    // World still uses them.
    EXPECT_NE(checker->components.find("Glow"), nullptr);
}

} // namespace
} // namespace qm
