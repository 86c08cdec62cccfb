#include "platform/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace qm {
namespace {

TEST(ThreadPool, WorkerCountFollowsTheCpus)
{
    EXPECT_EQ(ThreadPool::workersFor(0), 0u);
    EXPECT_EQ(ThreadPool::workersFor(1), 0u);
    EXPECT_EQ(ThreadPool::workersFor(8), 7u);
    EXPECT_EQ(ThreadPool::workersFor(64), 15u);
}

TEST(ThreadPool, EveryItemOfEveryGroupRunsOnce)
{
    for (unsigned workers : {0u, 1u, 3u}) {
        ThreadPool pool(workers);
        for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
            std::vector<std::atomic<int>> hits(count);
            pool.runGroup(count, [&](size_t i) { hits[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 1) << workers << " " << count << " " << i;
        }
    }
}

TEST(ThreadPool, JoinedPoolStillRunsOnTheCaller)
{
    ThreadPool pool(2);
    pool.join();
    EXPECT_EQ(pool.workerCount(), 0u);
    int sum = 0;
    pool.runGroup(4, [&](size_t i) { sum += static_cast<int>(i); });
    EXPECT_EQ(sum, 6);
}

} // namespace
} // namespace qm
