// The App's raster pool: made on first use, then kept.
#include "app/loop/app.h"

#include <gtest/gtest.h>

namespace qm::app {
namespace {

TEST(ThreadPool, AppMakesItsPoolOnFirstUse)
{
    App app;
    EXPECT_EQ(app.threadPool, nullptr);
    ThreadPool& pool = app.rasterPool();
    EXPECT_EQ(&pool, app.threadPool.get());
    EXPECT_EQ(&app.rasterPool(), &pool);
}

} // namespace
} // namespace qm::app
