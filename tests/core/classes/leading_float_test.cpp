// The leading number of a text, as scene arguments and variable files give it.
#include "core/classes/leading_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace qm {
namespace {

TEST(LeadingFloat, ReadsOnlyTheNumberAtTheStart)
{
    const std::pair<std::string_view, float> rows[] = {
        {"", 0},          {"+", 0},     {".", 0},        {"abc", 0},     {"-", 0},        {"  12.5abc", 12.5f},
        {"3e", 3},        {"3e+", 3},   {"-2.5E-1", -0.25f}, {"\t7", 7},   {".5", 0.5f},    {"5.", 5},
        {"+4x", 4},       {"1_000", 1}, {"0012", 12},    {"- 3", 0},     {"1e3", 1000},  {"\n5", 0},
    };
    for (const auto& [text, value] : rows) EXPECT_EQ(text::parseLeadingFloat(text), value) << text;
    EXPECT_TRUE(std::isinf(text::parseLeadingFloat("1e99")));
    EXPECT_EQ(text::parseLeadingFloat("1e-99"), 0.0f);
}

} // namespace
} // namespace qm
