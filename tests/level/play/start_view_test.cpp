// The start scroll held inside the picture, with values that are no number
// taken as 0.
#include "level/play/start_view.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm::level {
namespace {

// The sum of position and offset is held between 0 and the picture's size less 640 by 480, each
// axis on its own.
TEST(StartScroll, IsHeldInsideThePictureAndANonNumberBecomesZero)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        platform::FPoint offset;
        float width;
        float height;
        platform::FPoint want;
    };
    // A picture 1280 wide allows 1280 - 640 = 640. One 600 wide would give -40, so the limit
    // becomes 0. Infinities end at the nearer limit, and a size that is no number leaves only 0.
    const Case cases[] = {
        {{100000.0f, 5.0f}, 1280.0f, 960.0f, {640.0f, 5.0f}},
        {{100000.0f, 5.0f}, 600.0f, 400.0f, {0.0f, 0.0f}},
        {{-30.0f, 700.0f}, 1280.0f, 960.0f, {0.0f, 480.0f}},
        {{kNan, kNan}, 1280.0f, 960.0f, {0.0f, 0.0f}},
        {{kNan, 20.0f}, 1280.0f, 960.0f, {0.0f, 20.0f}},
        {{kInf, kInf}, 1280.0f, 960.0f, {640.0f, 480.0f}},
        {{-kInf, -kInf}, 1280.0f, 960.0f, {0.0f, 0.0f}},
        {{kInf, -kInf}, 0.0f, 0.0f, {0.0f, 0.0f}},
        {{10.0f, 10.0f}, kNan, kNan, {0.0f, 0.0f}},
    };
    for (const Case& one : cases) {
        // A result that is no number could not pass the checks below, since NaN equals nothing.
        const platform::FPoint got = holdStartScroll({}, one.offset, one.width, one.height);
        EXPECT_EQ(got.x, one.want.x) << one.offset.x << "," << one.offset.y << " on " << one.width;
        EXPECT_EQ(got.y, one.want.y) << one.offset.x << "," << one.offset.y << " on " << one.width;
    }
    // 100 + 10 gives 110, while 50 plus NaN is NaN: the whole sum becomes 0, and the 50 is lost.
    const platform::FPoint added = holdStartScroll({100.0f, 50.0f}, {10.0f, kNan}, 1280.0f, 960.0f);
    EXPECT_EQ(added.x, 110.0f);
    EXPECT_EQ(added.y, 0.0f);
}

} // namespace
} // namespace qm::level
