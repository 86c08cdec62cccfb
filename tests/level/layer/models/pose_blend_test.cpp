/*
 * Checks the cross-fade between an old pose and a new animation frame. blendWeight turns the
 * running-down counter into a share of the new frame, and blendSlot mixes node matrices by that
 * share, keeping the last pose per key in a PoseMap. The calls depend on each other through that
 * map: a pose must have been drawn under a key before a flagged change can start from it.
 * framePose supplies the unmixed matrices to compare with.
 */
#include "level/layer/models/pose_blend.h"

#include "model_shapes.h"

#include <gtest/gtest.h>

namespace qm::layer {
namespace {

TEST(PoseBlend, TheWeightRisesAsTheCounterRunsDown)
{
    // From 10 down to 1 the weight is (10 - counter) / 9, so 5 gives 5/9. Zero means no blend is
    // running and 11 lies outside the range; both give 0.
    const std::pair<uint32_t, float> cases[] = {{0, 0.0f}, {10, 0.0f}, {9, 1.0f / 9}, {5, 5.0f / 9}, {1, 1.0f}, {11, 0.0f}};
    for (const auto& [counter, weight] : cases) EXPECT_FLOAT_EQ(blendWeight(counter), weight) << counter;
}

// Collects one matrix per joint for a single frame, with no blending and no kept state.
std::vector<NodeMatrix> framePose(const CachedModel& model, uint32_t frame)
{
    std::vector<NodeMatrix> out;
    for (uint32_t node = 0; node < model.model.jointCount; ++node) out.push_back(modelFrames::nodeMatrix(model.model, frame, node));
    return out;
}

TEST(PoseBlend, AChangeStartsFromTheLastDrawnPose)
{
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    FrameArena arena(heapAllocator());
    PoseMap poses;
    const Object* actor = reinterpret_cast<const Object*>(&figure);  // only a key
    const PoseKey key{actor, kOwnModelSlot};

    ModelDraw draw;
    draw.frame = 1;
    PoseSource standing{0, 1, false, 0, {}, 1, nullptr};
    // Nothing is mixed here, yet the call matters: it leaves frame 1 in the map as the pose the
    // next change starts from.
    PosedModel posed = blendSlot(poses, arena, key, standing, figure, draw).value();
    EXPECT_FALSE(posed.blended);
    EXPECT_EQ(draw.frame, 1u);

    // The animation changes: at counter 10 the last pose (frame 1) shows unchanged.
    PoseSource changed{10, 2, true, 0, {}, 3, nullptr};
    draw.frame = 3;
    posed = blendSlot(poses, arena, key, changed, figure, draw).value();
    ASSERT_TRUE(posed.blended);
    // A blended result carries its own matrices and sets the draw's frame to 0, so the test has to
    // set frame 3 again before each later call.
    EXPECT_EQ(draw.frame, 0u);
    EXPECT_EQ(std::vector<NodeMatrix>(posed.nodes.begin(), posed.nodes.end()), framePose(figure, 1));

    // Half way the matrices lie between; at counter 1 the new frame shows.
    changed.blendCounter = 5;
    draw.frame = 3;
    posed = blendSlot(poses, arena, key, changed, figure, draw).value();
    const std::vector<NodeMatrix> from = framePose(figure, 1), to = framePose(figure, 3);
    // The start is still frame 1, not the mixture drawn at counter 10: a running change keeps its
    // source. The weight at counter 5 is 5/9.
    EXPECT_NEAR(posed.nodes[1][9], from[1][9] + (to[1][9] - from[1][9]) * 5.0f / 9.0f, 1e-5f);
    changed.blendCounter = 1;
    draw.frame = 3;
    posed = blendSlot(poses, arena, key, changed, figure, draw).value();
    EXPECT_EQ(std::vector<NodeMatrix>(posed.nodes.begin(), posed.nodes.end()), to);
}

TEST(PoseBlend, WithoutABlendTheSourceIsThePreviousFrameMoved)
{
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    FrameArena arena(heapAllocator());
    PoseMap poses;
    const Object* actor = reinterpret_cast<const Object*>(&figure);
    ModelDraw draw;
    // A change without the blended flag: no previous pose, the previous frame moved by the offset.
    PoseSource source{10, 7, false, 2, {1.0f, 0.0f, 0.0f, 0.0f}, 3, nullptr};
    const PosedModel posed = blendSlot(poses, arena, {actor, kOwnModelSlot}, source, figure, draw).value();
    ASSERT_TRUE(posed.blended);
    // The kept map is empty and the flag is off, so the source is built from frame 2. At counter
    // 10 the weight is 0, so that source shows alone, with the offset of 1 subtracted.
    EXPECT_FLOAT_EQ(posed.nodes[0][9], framePose(figure, 2)[0][9] - 1.0f);
}

TEST(PoseBlend, AnExtraBodysEntryRestartsWhenItsModelChanges)
{
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    const CachedModel other = shapes::prepared(shapes::twoNodeFigure("green"));
    FrameArena arena(heapAllocator());
    PoseMap poses;
    const Object* actor = reinterpret_cast<const Object*>(&figure);
    ModelDraw draw;
    draw.frame = 1;
    ASSERT_TRUE(blendSlot(poses, arena, {actor, 0}, {0, 1, false, 0, {}, 1, &figure}, figure, draw).ok());
    // Even an unblended draw fills a buffer, so there is a pose that could wrongly survive the
    // change of model.
    EXPECT_FALSE(poses.at({actor, 0}).buffers[0].empty());
    // Another model in the slot: the kept pose is dropped, so a change has no previous pose.
    draw.frame = 0;
    const PosedModel posed = blendSlot(poses, arena, {actor, 0}, {10, 2, true, 0, {}, 0, &other}, other, draw).value();
    EXPECT_EQ(poses.at({actor, 0}).model, &other);
    // Weight 0 shows the source alone: it is the new model's frame 0, not the frame 1 kept from
    // the old model.
    EXPECT_EQ(std::vector<NodeMatrix>(posed.nodes.begin(), posed.nodes.end()), framePose(other, 0));
}

} // namespace
} // namespace qm::layer
