// The interned name table: ids, case folding, long names and the joins.
#include "script/values/names.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

namespace qm::names {
namespace {

// A name gets the next free id at its first intern. "ONCREATE" folds to a name already there, so
// it returns 0 again and the count stays at 2.
TEST(Names, IdsCountFromZeroInFirstInternOrder)
{
    NameTable table;
    EXPECT_EQ(*table.intern("OnCreate"), 0u);
    EXPECT_EQ(*table.intern("OnUpdate"), 1u);
    EXPECT_EQ(*table.intern("ONCREATE"), 0u);
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(table.text(0), "oncreate");
    EXPECT_EQ(table.text(1), "onupdate");
    // Id 2 has not been given out yet; its text is empty instead of an access past the end.
    EXPECT_EQ(table.text(2), "");
}

// The table keeps the lowered text, so the spelling used first is lost. internLower takes text
// that is already lower case and must reach the same entry.
TEST(Names, CaseFoldsAsciiOnly)
{
    NameTable table;
    const NameId hero = *table.intern("Hero");
    EXPECT_EQ(*table.intern("hERO"), hero);
    EXPECT_EQ(*table.internLower("hero"), hero);
    EXPECT_EQ(table.count(), 1u);
    EXPECT_EQ(table.text(hero), "hero");
    // Upper- and lower-case A with diaeresis (UTF-8) stay distinct names.
    const NameId upper = *table.intern("\xC3\x84rger");
    // The hex escape ends before r, which is not a hex digit, so no split of the literal is
    // needed.
    const NameId lower = *table.intern("\xC3\xA4rger");
    EXPECT_NE(upper, lower);
    EXPECT_EQ(table.text(upper), "\xC3\x84rger");
    // The ASCII letters RGER fold, while the two bytes in front of them are compared as they are.
    EXPECT_EQ(table.find("\xC3\x84RGER"), upper);
}

// Every byte value, at every place of names of every length up to two words:
// only A to Z fold, so bytes one case bit apart elsewhere ('@' and '`', '['
// and '{', 0xC4 and 0xE4) stay distinct names.
TEST(Names, FoldsExactlyTheAsciiLetters)
{
    NameTable table;
    // Going up to 17 crosses the lengths 8 and 16, so whole groups of eight bytes and the bytes
    // left over behind them are both covered.
    for (size_t length = 1; length <= 17; ++length) {
        for (size_t place = 0; place < length; ++place) {
            const uint32_t before = table.count();
            for (int byte = 0; byte < 256; ++byte) {
                std::string name(length, 'q');
                name[place] = static_cast<char>(byte);
                std::string lowered = name;
                lowered[place] = text::asciiLower(lowered[place]);
                // The lowered form goes in first. The find below can then succeed for a capital
                // only by folding, and the intern after it must return the same id without adding
                // an entry.
                const NameId id = *table.intern(lowered);
                ASSERT_EQ(table.find(name), id) << byte << " at " << place << " of " << length;
                ASSERT_EQ(*table.intern(name), id) << byte << " at " << place << " of " << length;
            }
            // The all-q name was made at place 0 already.
            EXPECT_EQ(table.count() - before, 256u - 26u - (place == 0 ? 0u : 1u)) << place << " of " << length;
        }
    }
}

// Looking up a missing name must leave the count alone, otherwise mere questions would use up ids.
TEST(Names, FindNeverAdds)
{
    NameTable table;
    EXPECT_EQ(table.find("missing"), std::nullopt);
    EXPECT_EQ(table.count(), 0u);
    (void)table.intern("present");
    EXPECT_EQ(table.find("PRESENT"), 0u);
    // One character too few or too many is a miss, so the length counts and not just a common
    // beginning.
    EXPECT_EQ(table.find("presen"), std::nullopt);
    EXPECT_EQ(table.find("presentt"), std::nullopt);
    EXPECT_EQ(table.count(), 1u);
}

TEST(Names, LongNamesAreFoundToo)
{
    NameTable table;
    // 5 + 195 characters make 200, the length checked at the end.
    const std::string longName = "Quest" + std::string(195, 'X');
    std::string otherCase = longName;
    // Lowers the X characters but keeps the capital Q, so the second spelling still needs folding
    // when it is looked up.
    for (char& c : otherCase) c = static_cast<char>(c == 'X' ? 'x' : c);
    const NameId id = *table.intern(longName);
    EXPECT_EQ(*table.intern(longName), id);
    EXPECT_EQ(table.find(longName), id);
    EXPECT_EQ(table.find(otherCase), id);
    EXPECT_EQ(table.text(id).size(), 200u);
}

// The empty name takes an id like other names, here 1 as the second one added. Since text() is
// also empty for an unused id, an empty text does not prove that an id is unknown.
TEST(Names, EmptyNameIsAName)
{
    NameTable table;
    (void)table.intern("first");
    const NameId empty = *table.intern("");
    EXPECT_EQ(empty, 1u);
    EXPECT_EQ(table.find(""), empty);
    EXPECT_EQ(table.text(empty), "");
}

TEST(Names, IdsStayStableWhileTheTableGrows)
{
    NameTable table;
    std::vector<std::string> texts;
    // The factor gives distinct numbers of different lengths, so the names are distinct and each
    // id must equal its index. The largest product, 19999 * 7919, still fits an int.
    for (int i = 0; i < 20000; ++i) texts.push_back("Var" + std::to_string(i * 7919));
    for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(*table.intern(texts[i]), i);
    // The second pass runs after the table has grown to its full size. It looks names up as
    // "vAr..." and interns them again, and both must still give the first ids.
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string upper = texts[i];
        upper[0] = 'v';
        upper[1] = 'A';
        ASSERT_EQ(table.find(upper), i);
        ASSERT_EQ(*table.intern(texts[i]), i);
    }
    EXPECT_EQ(table.count(), texts.size());
    EXPECT_EQ(table.text(12345), "var" + std::to_string(12345 * 7919));
}

TEST(Names, ProcessTableServesEveryCaller)
{
    // The process-wide table may already hold names from other tests, so the id is compared with
    // itself and not with a fixed number.
    const NameId id = *intern("ValuesTestProcessName");
    EXPECT_EQ(find("valuestestprocessNAME"), id);
    EXPECT_EQ(*internLower("valuestestprocessname"), id);
    EXPECT_EQ(text(id), "valuestestprocessname");
    EXPECT_EQ(&table(), &table());
}

TEST(Names, IsName)
{
    // The whole text has to match without regard to case; a longer word, a shorter one and the
    // empty text do not.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"name", true}, {"Name", true}, {"NAME", true}, {"names", false}, {"nam", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(isName(c.text), c.expected) << c.text;
}

TEST(Names, Joins)
{
    // The joined texts are allocated here and keep the case of their parts, unlike interned names.
    std::pmr::monotonic_buffer_resource arena;
    EXPECT_EQ(*joinColons(arena, "combat", "Strike"), "combat::Strike");
    EXPECT_EQ(*joinColons(arena, "", ""), "::");
    EXPECT_EQ(*joinSlash(arena, "Outer", "inner"), "Outer/inner");
    // This resource throws on allocation, and the joins must turn that into an OutOfMemory result
    // instead of letting the exception out.
    std::pmr::memory_resource& none = *std::pmr::null_memory_resource();
    EXPECT_EQ(joinColons(none, "a", "b").error(), Error::OutOfMemory);
    EXPECT_EQ(joinSlash(none, "a", "b").error(), Error::OutOfMemory);
    EXPECT_EQ(*joinUnderscore(arena, "chest", "lock"), "chest_lock");
    EXPECT_EQ(joinUnderscore(none, "a", "b").error(), Error::OutOfMemory);
}

TEST(Names, LastColons)
{
    struct Case {
        std::string_view name;
        std::optional<size_t> at;
    };
    // The answer is the index of the first colon of the last pair. Pairs may overlap: "a:::b" has
    // them at 1 and 2, so the answer is 2.
    const Case cases[] = {
        {"", std::nullopt}, {":", std::nullopt}, {"::", 0}, {"a::b::c", 4}, {"a:::b", 2}, {"plain", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(lastColons(c.name), c.at) << c.name;
}

TEST(Names, ConcatIntoAFixedBuffer)
{
    // Eight bytes hold "item key" exactly, 5 + 3, with no room for a terminator, so none may be
    // needed. "item keys" is one byte too long, and "123456789" is too long before the second part
    // is even looked at.
    char buffer[8];
    EXPECT_EQ(*concatBuf(buffer, "item ", "key"), "item key");
    EXPECT_EQ(*concatBuf(buffer, "", ""), "");
    EXPECT_EQ(concatBuf(buffer, "item ", "keys").error(), Error::NoSpaceLeft);
    EXPECT_EQ(concatBuf(buffer, "123456789", "").error(), Error::NoSpaceLeft);
}

} // namespace
} // namespace qm::names
