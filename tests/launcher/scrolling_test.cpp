// Dragging a scroll container's bar: a container 300 high over 1,000 of
// content, laid out with a fixed measure.
#include "launcher/scrolling.h"

#include "launcher/layout/fixed_measure.h"

#include <gtest/gtest.h>

namespace qm::launcher {
namespace {

using layout::Element;

// Holds a container 300 high with 1,000 of content, so its position runs from 0 down to 300 - 1000
// = -700. A frame takes the pointer first and lays out afterwards, which means that a press is
// judged by the boxes of an earlier layout. The tests therefore run two frames with the pointer
// outside before they press.
class Dragging : public ::testing::Test {
protected:
    // One frame: the scroll step with the pointer, then the container.
    void frame(layout::Vec2 pointer, bool held, float wheel = 0.0f)
    {
        scrolling.step(ui, {400.0f, 300.0f}, pointer, held, wheel);
        ui.begin();
        scrolling.declare(id);
        // Read before the container is declared, because its content is shifted by this position.
        // The offset is zero while there is no position.
        const layout::ScrollData kept = ui.scrollData(id);
        {
            // The inner block destroys the content and then the pane, so both elements are closed
            // before the layout ends.
            Element pane(ui, {.id = id,
                              .layout = {.sizing = {layout::fixed(400.0f), layout::fixed(300.0f)}},
                              .clip = {.vertical = true,
                                       .childOffset = kept.position != nullptr ? *kept.position : layout::Vec2{}}});
            Element content(ui, {.layout = {.sizing = {layout::fixed(10.0f), layout::fixed(1000.0f)}}});
        }
        (void)ui.end();
    }

    float position() { return ui.scrollData(id).position->y; }

    layout::Box thumb()
    {
        const std::span<const ScrollBar> bars = scrolling.bars(ui);
        EXPECT_EQ(bars.size(), 1u);
        return bars.empty() ? layout::Box{} : bars[0].bar.thumb;
    }

    layout::testing::FixedMeasure measure;
    layout::Layout ui{measure};
    Scrolling scrolling;
    const layout::ElementId id = layout::makeId("pane");
};

TEST_F(Dragging, APressOnTheTrackCentresTheThumbUnderThePointerAtOnce)
{
    frame({-1, -1}, false);
    frame({-1, -1}, false);
    // This is 395, close to the right edge of 400. At position 0 the thumb is at the top, so a
    // press at 200 hits the track below it.
    const float trackX = 400.0f - 8.0f + 3.0f;
    frame({trackX, 200.0f}, true);
    const layout::Box after = thumb();
    EXPECT_NEAR(after.y + after.height / 2.0f, 200.0f, 0.01f);
    EXPECT_TRUE(scrolling.bars(ui)[0].active);
    frame({trackX, 200.0f}, false);
    EXPECT_FALSE(scrolling.bars(ui)[0].active);
}

TEST_F(Dragging, DraggingPastEitherEndPinsThePosition)
{
    frame({-1, -1}, false);
    frame({-1, -1}, false);
    const layout::Box start = thumb();
    const float x = start.x + 3.0f;
    // The press on the thumb keeps the distance of 5, so the content does not jump.
    frame({x, start.y + 5.0f}, true); // grabbed 5 below its top
    EXPECT_EQ(position(), 0.0f);
    frame({x, 5000.0f}, true);
    EXPECT_EQ(position(), -700.0f);
    frame({x, -5000.0f}, true);
    EXPECT_EQ(position(), 0.0f);
    // Released, the pointer moves nothing.
    frame({x, 5000.0f}, false);
    EXPECT_EQ(position(), 0.0f);
}

TEST_F(Dragging, APressOutsideEveryBarDragsNothing)
{
    frame({-1, -1}, false);
    frame({-1, -1}, false);
    frame({100.0f, 100.0f}, true);
    // The button is still held, but a press that began beside the bar does not turn into a drag
    // when the pointer moves.
    frame({100.0f, 250.0f}, true);
    EXPECT_EQ(position(), 0.0f);
    EXPECT_FALSE(scrolling.bars(ui)[0].active);
}

} // namespace
} // namespace qm::launcher
