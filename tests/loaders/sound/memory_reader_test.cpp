// The in-memory stream the audio decoders read through: lseek's rules for
// positions and read's for counts.
#include "loaders/sound/memory_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <vector>

namespace qm::sound {
namespace {

TEST(MemoryReader, SeeksByLseekRules)
{
    // One seek on a fresh reader: where it starts, what is asked, what is returned and where the
    // reader stands afterwards.
    struct Case {
        const char* name;
        int64_t start;
        int64_t offset;
        int whence;
        int64_t answer;    // -1: refused
        int64_t position;  // after the call
    };
    // The stream is 8 bytes long, so -2 from the end lands on 6. A refused seek returns -1 and
    // leaves the position at 3. Adding INT64_MAX to 3 would overflow, so that must be refused too.
    const Case cases[] = {
        {"from the start", 3, 2, SEEK_SET, 2, 2},
        {"from here", 3, -1, SEEK_CUR, 2, 2},
        {"from the end", 3, -2, SEEK_END, 6, 6},
        {"past the end is allowed", 0, 20, SEEK_SET, 20, 20},
        {"before the start is refused", 3, -4, SEEK_CUR, -1, 3},
        {"past the 64-bit range is refused", 3, INT64_MAX, SEEK_CUR, -1, 3},
        {"an unknown whence is refused", 3, 0, 7, -1, 3},
    };
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        MemoryReader reader{bytes, c.start};
        EXPECT_EQ(reader.seek(c.offset, c.whence), c.answer) << c.name;
        EXPECT_EQ(reader.position, c.position) << c.name;
    }
}

TEST(MemoryReader, ReadsWhatIsLeftAndNothingPastTheEnd)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    // Starting at 3 of 5 bytes leaves two, so a request for 8 returns 2 and stops at position 5.
    MemoryReader reader{bytes, 3};
    uint8_t out[8] = {};
    EXPECT_EQ(reader.read(out, sizeof(out)), 2u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(reader.position, 5);
    EXPECT_EQ(reader.read(out, sizeof(out)), 0u);

    // A position beyond the end is legal after a seek. Reading there gives 0 bytes and must not
    // pull the position back.
    reader.position = 9;
    EXPECT_EQ(reader.read(out, sizeof(out)), 0u);
    EXPECT_EQ(reader.position, 9);

    reader.position = 0;
    EXPECT_EQ(reader.read(out, 0), 0u);
    EXPECT_EQ(reader.position, 0);
}

} // namespace
} // namespace qm::sound
