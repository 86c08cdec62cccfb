// The one out-of-memory policy: a failed allocation inside an entry point
// comes back as OutOfMemory, and everything else passes through unchanged.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace qm {
namespace {

TEST(OutOfMemory, AFailedAllocationBecomesOutOfMemory)
{
    const Result<int> allocation = catchOutOfMemory([]() -> Result<int> { throw std::bad_alloc(); });
    ASSERT_FALSE(allocation.ok());
    EXPECT_EQ(allocation.error(), Error::OutOfMemory);

    // A container asked to grow past what it can hold is the same failure.
    const Status tooLong = catchOutOfMemory([] {
        std::vector<int> list;
        list.reserve(list.max_size() + 1);
        return success();
    });
    EXPECT_EQ(tooLong.error(), Error::OutOfMemory);
}

TEST(OutOfMemory, ValuesAndOtherErrorsPassThrough)
{
    const Result<int> value = catchOutOfMemory([]() -> Result<int> { return 7; });
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 7);
    EXPECT_EQ(catchOutOfMemory([] { return Status(Error::BadSyntax); }).error(), Error::BadSyntax);
    EXPECT_EQ(catchOutOfMemory([] { return Error::NotFound; }), Error::NotFound);
}

} // namespace
} // namespace qm
