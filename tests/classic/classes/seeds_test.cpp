// The seeds of the classic fuzz targets are what they claim to be: the class
// files parse and build, the broken one fails, and the one nested past the
// limit fails with "nesting too deep" without overflowing the stack.
#include "classic/data/name_id.h"
#include "classic/classes/parser.h"
#include "classic_harness.h"
#include "fixtures/registry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm::classic {
namespace {

TEST(ClassicSeeds, SeedFilesParseBuildOrFailAsIntended)
{
    ::qm::testing::TempDir folder;
    size_t targets = 0;
    for (const fixtures::SeedEntry& entry : fixtures::seedWriters()) {
        // The class-file targets (the project blocks' target reads script
        // sources, the scene commands' target scenes).
        if (!entry.target.starts_with("classic_") || entry.target == "classic_project_blocks" ||
            entry.target == "classic_scene_commands")
            continue;
        ASSERT_TRUE(entry.write(folder.path()).ok());
        ++targets;
    }
    ASSERT_EQ(targets, 4u);

    struct Case {
        const char* file;
        const char* message;  // empty: parses and builds
    };
    const Case cases[] = {
        {"gameobject.s", ""}, {"actor.s", ""},    {"fighter.s", ""}, {"guard.s", ""}, {"common.s", ""},
        {"forms.s", ""},      {"broken.s", "expected parameter type"}, {"nested_parens.s", "nesting too deep"},
    };
    classic_testing::ClassicHarness harness;
    for (const Case& c : cases) harness.add(c.file, ::qm::testing::readFileText(folder.file(c.file)));
    for (const Case& c : cases) {
        std::pmr::monotonic_buffer_resource arena;
        ScriptError diagnostic;
        const Result<const File*> parsed = parseText(arena, harness.files[c.file], diagnostic);
        EXPECT_EQ(std::string(diagnostic.message), c.message) << c.file;
        if (!parsed) continue;
        Result<Class*> cls = harness.cls(c.file);
        ASSERT_TRUE(cls.ok()) << c.file << ": " << errorName(cls.error());
        for (const auto& method : (*cls)->methods.entries())
            EXPECT_TRUE(harness.runtime.compileClassic(*method.value).ok()) << c.file;
    }
    EXPECT_EQ(scanNameId(::qm::testing::readFileText(folder.file("scan.s"))), -3.7f);
}

} // namespace
} // namespace qm::classic
