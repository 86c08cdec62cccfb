// The loader's fuzz seeds load under the sanitizers as intended: the good
// ones publish rows, the broken one and the one nested past the parser's
// limit are dropped with their diagnostics.
#include "fixtures/registry.h"
#include "platform/log.h"
#include "rules/loading/loader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(RulesSeeds, EachSeedLoads)
{
    testing::TempDir folder;
    bool written = false;
    for (const fixtures::SeedEntry& entry : fixtures::seedWriters()) {
        if (entry.target != "rules_load") continue;
        ASSERT_TRUE(entry.write(folder.path()));
        written = true;
    }
    ASSERT_TRUE(written);

    struct Case {
        const char* file;
        bool kept;  // the source parses and is among the scripts
    };
    const Case cases[] = {
        {"linked.qms", true}, {"rows.qms", true}, {"project.qms", true}, {"broken.qms", false}, {"deep_unary.qms", false},
    };
    for (const Case& c : cases) {
        const std::string text = testing::readFileText(folder.file(c.file));
        log::Capture capture;
        rules::RulesState state;
        state.resetToClassic();
        state.setProjectRules(true);
        const rules::Source source{c.file, text};
        ASSERT_TRUE(rules::load(state, std::span(&source, 1)).ok()) << c.file;
        EXPECT_TRUE(state.isCurrent()) << c.file;
        EXPECT_EQ(state.scripts().size(), c.kept ? 1u : 0u) << c.file;
        if (!c.kept) {
            ASSERT_FALSE(capture.lines().empty()) << c.file;
        } else {
            EXPECT_FALSE(state.lookupTables().lists[static_cast<size_t>(rows::LookupSlot::KillIcon)].count == 0 &&
                         state.lookupTables().lists[static_cast<size_t>(rows::LookupSlot::Setting)].count == 0)
                << c.file;
        }
    }
}

} // namespace
} // namespace qm
