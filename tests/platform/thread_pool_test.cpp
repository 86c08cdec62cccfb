#include "platform/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace qm {
namespace {

// Runs a group of items that each wait until every thread holds one: it
// finishes only if every worker takes part. Returns the items that gave up.
int timedOutMeeting(ThreadPool& pool, size_t threads)
{
    std::atomic<size_t> arrived{0};
    std::atomic<int> timedOut{0};
    pool.runGroup(threads, [&](size_t) {
        arrived.fetch_add(1);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (arrived.load() < threads) {
            if (std::chrono::steady_clock::now() > giveUp) {
                timedOut.fetch_add(1);
                return;
            }
            std::this_thread::yield();
        }
    });
    return timedOut.load();
}

TEST(ThreadPool, WorkerCountFollowsTheCpus)
{
    EXPECT_EQ(ThreadPool::workersFor(0), 0u);
    EXPECT_EQ(ThreadPool::workersFor(1), 0u);
    EXPECT_EQ(ThreadPool::workersFor(8), 7u);
    EXPECT_EQ(ThreadPool::workersFor(64), 15u);
}

TEST(ThreadPool, EveryItemOfEveryGroupRunsOnce)
{
    for (const ThreadPool::Waking waking : {ThreadPool::Waking::Sleepers, ThreadPool::Waking::AwakeOnly})
        for (unsigned workers : {0u, 1u, 3u}) {
            ThreadPool pool(workers);
            for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
                std::vector<std::atomic<int>> hits(count);
                pool.runGroup(count, [&](size_t i) { hits[i].fetch_add(1); }, waking);
                for (size_t i = 0; i < count; ++i)
                    ASSERT_EQ(hits[i].load(), 1) << static_cast<int>(waking) << " " << workers << " " << count << " " << i;
            }
        }
}

// Groups one after another with items of next to no work, fewer or more than
// the threads: workers still on their way out of one group meet the next.
// Every third group wakes no sleeper, so that workers still awake take part
// in it and the caller in what they leave. Every item runs once and none
// after its group returned.
TEST(ThreadPool, BackToBackTinyGroupsRunEachItemOnceAndNoneLate)
{
    constexpr int kGroups = 3000;
    for (unsigned workers : {1u, 3u, 7u}) {
        ThreadPool pool(workers);
        std::atomic<bool> inGroup{false};
        std::atomic<int> late{0};
        std::atomic<size_t> spun{0};
        std::vector<std::atomic<int>> hits(2 * size_t{workers} + 3);
        for (int group = 0; group < kGroups; ++group) {
            const size_t count = 1 + static_cast<size_t>(group) % hits.size();
            for (size_t i = 0; i < count; ++i) hits[i].store(0, std::memory_order_relaxed);
            inGroup.store(true);
            const auto waking = group % 3 == 2 ? ThreadPool::Waking::AwakeOnly : ThreadPool::Waking::Sleepers;
            pool.runGroup(
                count,
                [&](size_t i) {
                    // Some items take a little while, so that a worker is
                    // often still inside one when the caller runs out of items.
                    for (size_t spin = 0; spin < (i % 3) * 200; ++spin) spun.fetch_add(1, std::memory_order_relaxed);
                    if (!inGroup.load()) late.fetch_add(1);
                    hits[i].fetch_add(1, std::memory_order_relaxed);
                },
                waking);
            inGroup.store(false);
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(hits[i].load(std::memory_order_relaxed), 1) << workers << " " << group << " " << i;
        }
        // A worker that ran an item after its group returned would be seen
        // here, once the pool has had time to do so.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(late.load(), 0) << workers;
    }
}

// Groups that finish only if every worker takes part. Between rounds the pool idles for a while, so
// its workers are asleep when each group comes, or rounds follow at once,
// when workers may still be on their way back from the last.
TEST(ThreadPool, EveryWorkerTakesPartWhenAsleepOrJustOutOfAGroup)
{
    struct Case {
        unsigned workers;
        std::chrono::microseconds pause;
    };
    const std::chrono::microseconds longer = std::chrono::milliseconds(2);
    for (const Case& c : {Case{1, longer}, Case{3, longer}, Case{7, longer}, Case{3, {}}, Case{7, {}}}) {
        ThreadPool pool(c.workers);
        const size_t threads = size_t{c.workers} + 1;
        for (int round = 0; round < 20; ++round) {
            std::this_thread::sleep_for(c.pause);
            ASSERT_EQ(timedOutMeeting(pool, threads), 0) << c.workers << " " << round;
        }
    }
}

// Short groups that the caller finishes before a woken worker gets going
// leave workers asleep on older generations, or waking to closed groups;
// a group after them that needs every thread still gets every worker.
TEST(ThreadPool, EveryWorkerTakesPartAfterShortGroupsTheCallerFinished)
{
    constexpr unsigned kWorkers = 7;
    ThreadPool pool(kWorkers);
    for (int round = 0; round < 20; ++round) {
        for (int group = 0; group < 50; ++group) pool.runGroup(1 + static_cast<size_t>(group) % 3, [](size_t) {});
        ASSERT_EQ(timedOutMeeting(pool, kWorkers + 1), 0) << round;
    }
}

// Workers asleep stay asleep through groups that wake no sleeper, which the
// caller runs alone; a waking group after them still gets every worker.
TEST(ThreadPool, GroupsWakingNoSleeperLeaveWorkersAsleepForTheNextWakingGroup)
{
    constexpr unsigned kWorkers = 7;
    ThreadPool pool(kWorkers);
    for (int round = 0; round < 10; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> elsewhere{0};
        for (int group = 0; group < 20; ++group)
            pool.runGroup(
                kWorkers + 1,
                [&](size_t) {
                    if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
                },
                ThreadPool::Waking::AwakeOnly);
        EXPECT_EQ(elsewhere.load(), 0) << round;
        ASSERT_EQ(timedOutMeeting(pool, kWorkers + 1), 0) << round;
    }
}

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A game idles between frames: idle workers sleep. Seven spinning workers
// would spend 700 ms of CPU time in the 100 ms this waits.
TEST(ThreadPool, IdleWorkersSleep)
{
    ThreadPool pool(7);
    pool.runGroup(8, [](size_t) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double start = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT(processSeconds() - start, 0.03);
}

// Joining straight after a group, with the workers still on their way out
// of it, and destroying a pool whose workers are busy or asleep, stop them.
TEST(ThreadPool, JoinStopsWorkersJustOutOfAGroupAndAsleep)
{
    for (const auto pause : {std::chrono::milliseconds(0), std::chrono::milliseconds(5)}) {
        ThreadPool pool(3);
        std::atomic<int> sum{0};
        pool.runGroup(4, [&](size_t i) { sum.fetch_add(static_cast<int>(i)); });
        std::this_thread::sleep_for(pause);
        pool.join();
        EXPECT_EQ(pool.workerCount(), 0u);
        pool.runGroup(4, [&](size_t i) { sum.fetch_add(static_cast<int>(i)); });
        EXPECT_EQ(sum.load(), 12);
        ThreadPool dropped(3);
        dropped.runGroup(4, [](size_t) {});
        std::this_thread::sleep_for(pause);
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
