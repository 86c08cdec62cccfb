// Spawned objects' names: the base name and the counter, within 32 bytes.
#include "script/values/names.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(NumberedNames, BaseAndNumberWithin32Bytes)
{
    struct NumberedCase {
        std::string base;
        uint32_t number;
        std::string expected;  // empty: it does not fit
    };
    // The limit is on base and number together: 31 + 1 digit fills the 32 bytes, while 31 + 2 is
    // one too many. The "bomb" row uses the largest uint32_t, whose ten digits are the most a
    // number can add.
    const NumberedCase cases[] = {
        {"qm_spawn_", 0, "qm_spawn_0"},
        {"bomb", 4294967295u, "bomb4294967295"},
        {std::string(31, 'a'), 7, std::string(31, 'a') + "7"},
        {std::string(31, 'a'), 10, ""},
        {std::string(32, 'a'), 1, ""},
        {std::string(40, 'a'), 1, ""},
        {"", 12, "12"},
    };
    for (const NumberedCase& c : cases) {
        names::NumberedName out;
        // Marks the buffer, so that a refused name can be checked to have left its first byte
        // untouched.
        out.fill('x');
        const Result<std::string_view> name = names::appendNumber(out, c.base, c.number);
        if (c.expected.empty()) {
            EXPECT_FALSE(name.ok()) << c.base;
            EXPECT_EQ(out[0], 'x') << c.base;
        } else {
            ASSERT_TRUE(name.ok()) << c.base;
            EXPECT_EQ(*name, c.expected);
        }
    }
}

} // namespace
} // namespace qm
