/*
 * Feeds small texts to vars::parse and compares the resulting name and value pairs, in file order
 * and with repeated names kept. Blanks around names and values are expected to go, and lines
 * without an equals sign give no pair.
 */
#include "loaders/texts/vars_file.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace qm {
namespace {

using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;

// The parse result dies on return, so the views handed back must point into the caller's text.
Pairs parsedVars(std::string_view text)
{
    const auto pairs = vars::parse(text);
    EXPECT_TRUE(pairs.ok());
    Pairs out;
    if (pairs)
        for (const vars::VarPair& p : *pairs) out.emplace_back(p.name, p.value);
    return out;
}

struct VarsCase {
    const char* text;
    Pairs pairs;
};

TEST(VarsFile, ParsesNameValueLines)
{
    const VarsCase cases[] = {
        {"  health \t=  12 \t", {{"health", "12"}}},
        {"//x=1", {{"//x", "1"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"a=1\na=2\na=1", {{"a", "1"}, {"a", "2"}, {"a", "1"}}},
        {"k=", {{"k", ""}}},
        {"=v", {{"", "v"}}},
        {"name = two words ", {{"name", "two words"}}},
        {"plain line\n\n  \r\nx=y", {{"x", "y"}}},
        {"no equals anywhere\r\n", {}},
        {"", {}},
    };
    for (const VarsCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsedVars(c.text), c.pairs);
    }
}

} // namespace
} // namespace qm
