// Warning lines that point into a source.
#include "core/catalogue/load_warning.h"

#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm::core {
namespace {

// Checks the exact text of a warning, with and without an error name, at each log level.
TEST(LoadWarnings, LinesAtEachLevel)
{
    struct Case {
        SourceWarning warning;
        std::optional<Error> detail;
        std::string_view expected;
    };
    // The parts are put together as they are: an empty source leaves its colon, and an empty
    // message before an error name leaves two spaces. The highest 32-bit line number is printed in
    // full.
    const Case cases[] = {
        {{"a.qms", "bad", 12}, std::nullopt, "warning: a.qms:12: bad"},
        {{"a.qms", "bad", 12}, Error::ParseError, "warning: a.qms:12: bad (ParseError)"},
        {{"", "x", 0}, std::nullopt, "warning: :0: x"},
        {{"s", "", 4294967295u}, std::nullopt, "warning: s:4294967295: "},
        {{"s", "", 1}, Error::OutOfMemory, "warning: s:1:  (OutOfMemory)"},
    };
    // Level 0 silences warnings, while 1 and 2 print the same line.
    for (const uint8_t level : {0, 1, 2}) {
        for (const Case& c : cases) {
            const log::Capture capture;
            log::setLevel(level);
            if (c.detail) warnAtLineDetail(c.warning, *c.detail);
            else warnAtLine(c.warning);
            const std::vector<std::string> expected =
                level == 0 ? std::vector<std::string>{} : std::vector<std::string>{std::string(c.expected)};
            EXPECT_EQ(capture.lines(), expected) << c.expected << " at level " << int(level);
        }
    }
}

} // namespace
} // namespace qm::core
