// The parser's fuzz seeds are what they claim to be: the sources parse, the
// broken one fails, and the one nested past the limit fails without
// overflowing the stack.
#include "fixtures/registry.h"
#include "parse_helpers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ScriptParserSeeds, SeedSourcesParseOrFailAsIntended)
{
    testing::TempDir folder;
    bool written = false;
    for (const fixtures::SeedEntry& entry : fixtures::seedWriters()) {
        if (entry.target != "script_parser") continue;
        ASSERT_TRUE(entry.write(folder.path()));
        written = true;
    }
    ASSERT_TRUE(written);

    struct Case {
        const char* file;
        bool foundation;
        const char* message;  // empty: parses
    };
    const Case cases[] = {
        {"project.qms", false, ""},
        {"data.qms", false, ""},
        {"foundation.qms", true, ""},
        {"broken.qms", false, "field A declared twice (names apart only by case clash)"},
        {"nested_parens.qms", false, "nesting too deep"},
    };
    for (const Case& c : cases) {
        testing::Parsed parsed;
        testing::parseInto(parsed, testing::readFileText(folder.file(c.file)), c.foundation, c.file);
        EXPECT_EQ(std::string(parsed.diagnostic.message), c.message) << c.file << ":" << parsed.diagnostic.line;
    }
}

} // namespace
} // namespace qm
