// The module's out-of-memory policy: an allocation that fails inside a body
// run through the helper comes back as OutOfMemory, whatever the body returns.
#include "script/out_of_memory.h"

#include "platform/result.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace qm {
namespace {

TEST(ScriptOutOfMemory, AFailedAllocationBecomesOutOfMemory)
{
    EXPECT_EQ(script::catchOutOfMemory([]() -> Error { throw std::bad_alloc(); }), Error::OutOfMemory);
    EXPECT_EQ(script::catchOutOfMemory([]() -> Status {
                  std::vector<int> tooLarge;
                  tooLarge.reserve(tooLarge.max_size() + 1);
                  return success();
              }).error(),
              Error::OutOfMemory);
    EXPECT_EQ(script::catchOutOfMemory([]() -> Result<int> { throw std::bad_alloc(); }).error(), Error::OutOfMemory);
}

TEST(ScriptOutOfMemory, ABodyThatRunsGivesItsOwnAnswer)
{
    EXPECT_EQ(script::catchOutOfMemory([] { return Error::ScriptFault; }), Error::ScriptFault);
    const Result<int> answer = script::catchOutOfMemory([]() -> Result<int> { return 7; });
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(*answer, 7);
}

} // namespace
} // namespace qm
