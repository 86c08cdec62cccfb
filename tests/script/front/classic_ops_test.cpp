/*
 * Checks the two-way mapping between classic operator names and their codes, and the mapping from
 * front-end error names to Error values. Known names go through the lookup and, for operators,
 * back again. Unknown names must give an empty optional, so a near miss in case or length is no
 * match.
 */
#include "script/front/classic_ops.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ClassicOps, MapsEveryOperatorNameExactly)
{
    // The codes are literal numbers, so reordering the operator enum fails here.
    const std::pair<const char*, int> cases[] = {
        {"add", 0}, {"sub", 1},  {"mul", 2}, {"div", 3},  {"eq", 4},  {"ne", 5},  {"lt", 6},     {"le", 7},
        {"gt", 8},  {"ge", 9},   {"and", 10}, {"or", 11}, {"neg", 12}, {"not", 13}, {"truthy", 14},
    };
    for (const auto& [name, code] : cases) {
        const auto op = classic::opCodeOf(name);
        ASSERT_TRUE(op.has_value()) << name;
        EXPECT_EQ(static_cast<int>(*op), code) << name;
        EXPECT_EQ(classic::opName(*op), name);
        // Codes from 12 up take one operand: neg (12) expects 1, while or (11) expects 2.
        EXPECT_EQ(classic::operandCount(*op), code >= 12 ? 1 : 2) << name;
    }
    for (const char* unknown : {"Add", "ADD", "mod", "", "a", "truthy2", "==", "adder"})
        EXPECT_FALSE(classic::opCodeOf(unknown).has_value()) << unknown;
}

TEST(ClassicOps, KnowsTheFrontEndErrorNames)
{
    const std::pair<const char*, Error> known[] = {
        {"OutOfMemory", Error::OutOfMemory},
        {"UnexpectedChar", Error::UnexpectedChar},
        {"UnterminatedString", Error::UnterminatedString},
        {"UnterminatedComment", Error::UnterminatedComment},
        {"ParseError", Error::ParseError},
        {"ScriptNotFound", Error::ScriptNotFound},
        {"IncludeCycle", Error::IncludeCycle},
        {"UnknownDirective", Error::UnknownDirective},
    };
    for (const auto& [name, error] : known) EXPECT_EQ(classic::errorFromName(name), error) << name;
    // ScriptFault is an Error value too, yet it must not be found by name.
    for (const char* unknown : {"parseerror", "ScriptFault", "LinkError", "", "BadArgs"})
        EXPECT_FALSE(classic::errorFromName(unknown).has_value()) << unknown;
}

} // namespace
} // namespace qm
