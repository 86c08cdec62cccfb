// A small project and a foundation text that use every form of the language
// parse to the trees recorded beside them. QM_UPDATE_GOLDEN=1 rewrites the
// recorded trees after a deliberate change.
#include "parse_helpers.h"
#include "script/front/tree_print.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qm {
namespace {

const std::filesystem::path kGoldenFolder = std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden";

std::string printFiles(std::initializer_list<const char*> files, bool foundation)
{
    std::string out;
    for (const char* file : files) {
        const std::string source = testing::readFileText((kGoldenFolder / file).string());
        testing::Parsed parsed;
        testing::parseInto(parsed, source, foundation, file);
        EXPECT_EQ(parsed.error, Error::None)
            << file << ":" << parsed.diagnostic.line << ": " << parsed.diagnostic.message;
        if (parsed.module) out += printTree(*parsed.module);
    }
    return out;
}

void compareWithGolden(const std::string& printed, const char* goldenName)
{
    const std::filesystem::path golden = kGoldenFolder / goldenName;
    if (const char* update = std::getenv("QM_UPDATE_GOLDEN"); update && std::string(update) == "1")
        testing::writeFileText(golden.string(), printed);
    EXPECT_EQ(printed, testing::readFileText(golden.string()));
}

TEST(ScriptParserGolden, ProjectParsesToTheRecordedTree)
{
    compareWithGolden(printFiles({"main.qms", "world.qms", "logic.qms"}, false), "project.txt");
}

TEST(ScriptParserGolden, FoundationParsesToTheRecordedTree)
{
    compareWithGolden(printFiles({"foundation.qms"}, true), "foundation.txt");
}

} // namespace
} // namespace qm
