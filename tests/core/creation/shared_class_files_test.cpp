// Class script files parsed once for the Worlds of a game: a World takes the
// kept parse of a file whose text is unchanged, parses a changed text anew,
// keeps no failed parse, and builds classes and objects of its own.
#include "classic/classes/layer.h"
#include "classic/classes/shared_files.h"
#include "fixtures/classic_writer.h"

#include "creation_world.h"
#include "core/var_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CreationWorld;

// The script leaves two traces of its init: a recorded line, which shows how often it ran, and
// gold at 7, which shows that this World's object was initialised.
constexpr std::string_view kMonk = "int gold;\r\nfunction init() { rec(\"init\"); gold = 7; }\r\n";

struct SharedLevel {
    // Declared before the harness, so it is destroyed after it: the harness points at these files.
    classic::SharedFiles files;
    CreationWorld harness;

    SharedLevel()
    {
        harness.sharedFiles = &files;
        for (const fixtures::ClassScript& base : fixtures::baseClassScripts())
            harness.level.scripts[base.name] = base.text;
        // Entries are what the level creates, in this order, which gives the objects "town monk".
        // The base scripts are put in the script table but are not entries.
        harness.level.entries = {"town.lev", "monk.act"};
        harness.level.scripts["town.lev"] = "int day;\r\n";
        harness.level.scripts["monk.act"] = std::string(kMonk);
    }

    // Clears the recorded lines first, so noted() tells of this creation alone. A failure is
    // reported here and null returned, which the caller must check before going on.
    World* create()
    {
        harness.lines.clear();
        const Result<World*> made = harness.create();
        EXPECT_TRUE(made) << errorName(made.ok() ? Error::None : made.error()) << "\n" << harness.log;
        return made ? *made : nullptr;
    }
};

// Returns the address of the parse a World uses, so tests can tell a shared tree (same pointer)
// from a new one. Null means the World has no tree for that file. The name must already be in
// lower case.
const classic::File* parsed(const World& world, std::string_view loweredName)
{
    const classic::Layer& layer = classic::layerOf(world.runtime);
    const auto found = layer.files.find(loweredName);
    return found == layer.files.end() ? nullptr : found->second;
}

TEST(SharedClassFiles, AnUnchangedFileIsParsedOnceAndItsObjectsAreEachWorldsOwn)
{
    SharedLevel level;
    World* const first = level.create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(level.harness.noted(), "monk init");
    const classic::File* const monkFile = parsed(*first, "monk.act");
    ASSERT_NE(monkFile, nullptr);
    // An equal count after the next creation shows that no file was added, the base scripts
    // included.
    const size_t kept = level.files.size();
    Object* const monk = first->runtime.findObject("monk");
    ASSERT_NE(monk, nullptr);
    EXPECT_EQ(testing::varText(*monk, "gold"), "7");
    // Gold is changed to 99 just before the World ends. If state leaked through the shared parse,
    // the next World would show 99 instead of the 7 its own init sets.
    monk->varById(*names::find("gold"))->value = Value::ofInt(99);
    level.harness.destroy(first);

    World* const second = level.create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(level.harness.noted(), "monk init");
    EXPECT_EQ(parsed(*second, "monk.act"), monkFile);
    EXPECT_EQ(level.files.size(), kept);
    EXPECT_EQ(CreationWorld::names(*second), "town monk");
    EXPECT_EQ(testing::varText(*second->runtime.findObject("monk"), "gold"), "7");

    // The second World is still alive here, so different addresses prove separate objects and
    // classes, not memory used again.
    World* const third = level.create();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(parsed(*third, "monk.act"), monkFile);
    EXPECT_NE(third->runtime.findObject("monk"), second->runtime.findObject("monk"));
    EXPECT_NE(third->runtime.findObject("monk")->cls, second->runtime.findObject("monk")->cls);
}

// The file keeps its name and only its text changes, so the name alone must not be enough to find
// a kept parse. Both Worlds live to the end, which lets the old and new trees be compared by
// address.
TEST(SharedClassFiles, AChangedTextIsParsedAnew)
{
    SharedLevel level;
    World* const first = level.create();
    ASSERT_NE(first, nullptr);
    const classic::File* const before = parsed(*first, "monk.act");
    level.harness.level.scripts["monk.act"] = "int gold;\r\nint debt;\r\nfunction init() { gold = 8; }\r\n";
    World* const second = level.create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(parsed(*second, "monk.act"), before);
    EXPECT_EQ(testing::varText(*second->runtime.findObject("monk"), "gold"), "8");
    EXPECT_EQ(testing::varText(*second->runtime.findObject("monk"), "debt"), "0");
    // The first World keeps the tree it was built from.
    EXPECT_EQ(parsed(*first, "monk.act"), before);
    EXPECT_EQ(testing::varText(*first->runtime.findObject("monk"), "gold"), "7");
    // "missing" stands for a variable the object does not have, unlike the "0" of the second
    // World, where debt is declared but never set.
    EXPECT_EQ(testing::varText(*first->runtime.findObject("monk"), "debt"), "missing");
}

// The text lacks a semicolon and leaves a parameter list open. The World is made all the same,
// without the monk. The second round shows that the failure is met and logged again, not hidden by
// the first.
TEST(SharedClassFiles, AFileThatFailsIsNotKeptAndFailsInEveryWorld)
{
    SharedLevel level;
    level.harness.level.scripts["monk.act"] = "int gold\r\nfunction init( {\r\n";
    for (int round = 0; round < 2; ++round) {
        World* const world = level.create();
        ASSERT_NE(world, nullptr) << round;
        EXPECT_EQ(parsed(*world, "monk.act"), nullptr) << round;
        // The lookup takes the text as well as the name, so this asks for exactly the version that
        // failed.
        EXPECT_EQ(level.files.find("monk.act", level.harness.level.scripts["monk.act"]), nullptr) << round;
        EXPECT_EQ(world->runtime.findObject("monk"), nullptr) << round;
        EXPECT_NE(level.harness.log.find("monk.act"), std::string::npos) << round << "\n" << level.harness.log;
    }
}

} // namespace
} // namespace qm
