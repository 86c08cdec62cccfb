// A model's frames: skinned positions, named points, the pose cross-fade,
// the frame an actor's animation state shows and the draw record of an
// actor's model, against values worked by hand on the skinned fixture model.
#include "level/models/model_frames.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "level/models/model_anim.h"
#include "level/models/model_draw.h"
#include "level/model_fakes.h"

#include "fixtures/figure_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory_resource>

namespace qm {
namespace {

using modelFrames::NodeMatrix;
using modelFrames::Position;

// Absolute, for values that come out of weighted sums and sines of a rounded pi/2.
constexpr float kTolerance = 1e-5f;

void expectNear(const Position& got, const Position& expected, std::string_view what)
{
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], kTolerance) << what << " axis " << i;
}

// The twelve numbers are three rows of a 3×3 matrix and then the translation. A point multiplies
// from the left as a row: (x, y, z) gives x·row0 + y·row1 + z·row2 + translation. Frame 0 is read
// because a blended pose has just one frame.
void expectMatrix(const Model& model, uint32_t node, const NodeMatrix& expected, std::string_view what)
{
    const NodeMatrix got = modelFrames::nodeMatrix(model, 0, node);
    for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(got[i], expected[i], kTolerance) << what << " node " << node << " " << i;
}

// The position lists are allocated from the arena and freed with it when the test ends, so they
// must not be used beyond it.
class SkinnedModelTest : public ::testing::Test {
protected:
    CachedModel model = testing::preparedModel(fixtures::skinnedModel());
    std::pmr::monotonic_buffer_resource arena;
};

// At frame 1, node 0 moves a point by (1, 0, 0) and node 1 maps (x, y, z) to (-y, x, z + 2).
// Vertex 1 follows node 1 fully: (1, 2, 3) becomes (-2, 1, 5). Vertex 2 has half that weight and
// keeps half its rest position: (-0.5, 1.5, 4). Vertex 3 is shared equally: (1, 10, 0) and (-10,
// 0, 2) average to (-4.5, 5, 1).
TEST_F(SkinnedModelTest, FramePositions)
{
    struct Row {
        uint32_t frame;
        std::vector<Position> positions;
    };
    const Row rows[] = {
        {0, {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {0, 10, 0}, {0, 0, 0}}},
        // Weights summing to 1 lose the rest position; 0.5 keeps half of it.
        {1, {{0, 0, 0}, {-2, 1, 5}, {-0.5f, 1.5f, 4}, {-4.5f, 5, 1}, {0, 0, 0}}},
    };
    for (const Row& row : rows) {
        const auto lists = modelFrames::framePositions(arena, model, row.frame);
        ASSERT_TRUE(lists.ok());
        // One list for each part of the model, and this model has one part.
        ASSERT_EQ(lists->size(), 1u);
        ASSERT_EQ((*lists)[0].size(), row.positions.size());
        for (size_t v = 0; v < row.positions.size(); ++v)
            expectNear((*lists)[0][v], row.positions[v], "frame " + std::to_string(row.frame) + " vertex " + std::to_string(v));
    }
}

// A model without nodes has nothing to skin by, so its rest positions are returned and this is no
// error.
TEST_F(SkinnedModelTest, WithoutNodesVerticesStayPut)
{
    const CachedModel ring = testing::preparedModel(fixtures::ringModel());
    const auto lists = modelFrames::framePositions(arena, ring, 0);
    ASSERT_TRUE(lists.ok());
    ASSERT_EQ((*lists)[0].size(), 4u);
    expectNear((*lists)[0][2], {1, 1, 0}, "corner");
}

TEST_F(SkinnedModelTest, FramePositionsRunOutOfMemory)
{
    // The null resource refuses every request, so the first allocation throws std::bad_alloc. The
    // caller must see that as an OutOfMemory result and not as an exception.
    std::pmr::monotonic_buffer_resource none(std::pmr::null_memory_resource());
    EXPECT_EQ(modelFrames::framePositions(none, model, 0).error(), Error::OutOfMemory);
}

// The hand sits at (1, 10, 0) and hangs on node 1, so frame 1 takes it to (-10, 1, 2); the offset
// then shows as z = 3. Names match without regard to case, and an unknown or empty name gives no
// point.
TEST_F(SkinnedModelTest, NamedPoints)
{
    struct Row {
        std::string_view name;
        uint32_t frame;
        Position offset;
        std::optional<Position> point;
    };
    const Row rows[] = {
        {"hand", 0, {0, 0, 0}, Position{1, 10, 0}},
        {"HAND", 1, {0, 0, 0}, Position{-10, 1, 2}},
        {"hand", 1, {0, 0, 1}, Position{-10, 1, 3}},
        {"foot", 1, {0, 0, 0}, std::nullopt},
        {"", 1, {0, 0, 0}, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto point = modelFrames::namedPoint(model, row.frame, row.name, row.offset);
        // Asserted first, so that the row's point is dereferenced below only when both sides have
        // one.
        ASSERT_EQ(point.has_value(), row.point.has_value()) << row.name;
        if (point) expectNear(*point, *row.point, row.name);
    }
}

TEST_F(SkinnedModelTest, PointPastTheNodesIsNotFound)
{
    CachedModel broken = model;
    // Value 6 of a marker is its node index. The model has two nodes, so 2 is the first index out
    // of range and 1 the last that works.
    broken.model.markers[0].values[6] = 2;
    EXPECT_FALSE(modelFrames::namedPoint(broken, 0, "hand", {}).has_value());
    broken.model.markers[0].values[6] = 1;
    EXPECT_TRUE(modelFrames::namedPoint(broken, 0, "hand", {}).has_value());
    const CachedModel ring = testing::preparedModel(fixtures::ringModel());
    CachedModel pointed = ring;
    // The zeroed values name node 0, which is already out of range in a model without nodes.
    pointed.model.markers.push_back({"hand", {}});
    EXPECT_FALSE(modelFrames::namedPoint(pointed, 0, "hand", {}).has_value()) << "a model without nodes";
}

// The source is frame 0, since the pose is empty, and the target is frame 1. Each matrix element
// is mixed linearly: halfway, node 1 is the plain average of the identity and a quarter turn, with
// entries of 0.5, and its translation of 2 is at 1. Such a matrix is not a pure rotation any more,
// and the test expects it that way.
TEST_F(SkinnedModelTest, BlendPoseWeights)
{
    struct Row {
        float weight;
        NodeMatrix node0;
        NodeMatrix node1;
    };
    const Row rows[] = {
        {0.0f, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
        {0.5f, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0}, {0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0, 0, 1, 0, 0, 1}},
        {1.0f, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 2}},
    };
    for (const Row& row : rows) {
        const Result<CachedModel> blended = modelFrames::blendPose(model, 0, {}, row.weight, {}, 1);
        ASSERT_TRUE(blended.ok());
        // The result holds a single frame whatever the number of frames in the model, so it is
        // drawn with frame 0.
        EXPECT_EQ(blended->model.frameCount32, 1u);
        EXPECT_EQ(blended->model.jointCount, 2u);
        EXPECT_EQ(blended->model.parts.size(), 1u) << "the meshes are the model's";
        const std::string what = "weight " + std::to_string(row.weight);
        expectMatrix(blended->model, 0, row.node0, what);
        expectMatrix(blended->model, 1, row.node1, what);
    }
}

TEST_F(SkinnedModelTest, BlendPoseMovesTheSourceByTheOffset)
{
    // Frame 0 moved by (1, 0, 0) and turned a quarter: (x, y, z) -> (z, y, -x).
    const modelFrames::PoseOffset offset{1, 0, 0, 1.5707964f};
    // Weight 0 leaves the target frame out of the result, so the matrix shows the source pose and
    // its offset alone.
    const Result<CachedModel> blended = modelFrames::blendPose(model, 0, {}, 0.0f, offset, 1);
    ASSERT_TRUE(blended.ok());
    expectMatrix(blended->model, 0, {0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 1}, "moved");

    // A pose of the model's node count stands in for the frame; another does not.
    const NodeMatrix pose[] = {{2, 0, 0, 0, 2, 0, 0, 0, 2, 4, 0, 0}, {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}};
    // The pose is the source and frame 0, the identity for node 0, the target: halfway between 2
    // and 1 is 1.5, and the translation of 4 is halved to 2.
    const Result<CachedModel> fromPose = modelFrames::blendPose(model, 0, pose, 0.5f, {}, 0);
    ASSERT_TRUE(fromPose.ok());
    expectMatrix(fromPose->model, 0, {1.5f, 0, 0, 0, 1.5f, 0, 0, 0, 1.5f, 2, 0, 0}, "pose");
    // One matrix for two nodes does not fit, so the pose is ignored and the source falls back to
    // frame 1, whose node 0 is moved by (1, 0, 0).
    const Result<CachedModel> shortPose = modelFrames::blendPose(model, 1, std::span(pose, 1), 0.0f, {}, 0);
    ASSERT_TRUE(shortPose.ok());
    expectMatrix(shortPose->model, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0}, "frame 1 for a short pose");
}

// Carries just animation ranges and a frame count, without meshes or nodes, which is enough for
// picking a frame number.
Model animated(std::vector<ModelAnimation> animations)
{
    Model model;
    model.animations = std::move(animations);
    model.frameCount = model.frameCount32 = 60;
    return model;
}

// Both ends belong to the range: 10 to 14 is five frames.
ModelAnimation range(std::string name, uint32_t first, uint32_t last)
{
    ModelAnimation animation;
    animation.name = std::move(name);
    animation.firstFrame = first;
    animation.lastFrame = last;
    return animation;
}

// The time is cut to whole frames, then wrapped or clamped to the range. For "run", 7.9 becomes 7:
// looping gives 7 mod 5 = 2 and frame 12, not looping stops at 14. Backwards counts from the last
// frame, so 14 - 2 = 12. For a missing name, the last animation found goes on with its own flags
// from its stored time: 3.5 + 2.2 = 5.7 gives 20 + 5 = 25, and -3 + 1 = -2 wraps to 8 and gives
// 28.
TEST(AnimationFrames, FromTheActorsAnimationState)
{
    const Model model = animated({range("run", 10, 14), range("walk", 20, 29), range("", 30, 31)});
    struct Row {
        std::string_view what;
        std::string_view current;
        float time;
        bool looping, backwards;
        LastModelAnimation last;
        uint32_t frame;
    };
    const Row rows[] = {
        {"looping", "run", 7.9f, true, false, {}, 12},
        {"not looping", "RUN", 7.9f, false, false, {}, 14},
        {"not looping, backwards", "run", 7.9f, false, true, {}, 10},
        {"looping, backwards", "run", 7.9f, true, true, {}, 12},
        {"negative time", "run", -3.0f, false, false, {}, 10},
        {"empty name", "", 1.0f, false, false, {}, 31},
        {"missing: last-found looping", "jump", 2.2f, false, false, {"walk", 3.5f, 1, 0}, 25},
        {"missing: clamped at the last frame", "jump", 5.0f, false, false, {"walk", 8.0f, 0, 0}, 29},
        {"missing: negative stored time wraps", "jump", 1.0f, false, false, {"walk", -3.0f, 1, 0}, 28},
        {"missing: last-found backwards", "jump", 1.0f, false, false, {"Walk", 2.0f, 0, 1}, 26},
        {"missing: last-found missing too", "jump", 1.0f, false, false, {"swim", 2.0f, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        ActorState state;
        state.animationName = row.current;
        state.animationTime = row.time;
        state.animationLooping = row.looping;
        state.animationBackwards = row.backwards;
        state.lastModelAnimation = row.last;
        EXPECT_EQ(modelFrames::animFrame(state, model), row.frame) << row.what;
        // With engine rules off, the choice of frame adds nothing to the animation state, so both
        // calls must agree in every row.
        EXPECT_EQ(modelFrames::modelFrame(state, model, false), row.frame) << row.what;
    }
    ActorState state;
    state.animationName = "run";
    state.animationTime = 3.0f;
    EXPECT_EQ(modelFrames::animFrame(state, Model{}), 0u) << "a model without animations";
}

// With engine rules on, a missing animation is replaced by the first idle of the actor's set that
// is switched on and present in the model, played in a loop. "BREATHE" has four frames, so time 6
// gives 50 + 2 = 52. A set without such an idle, or an index past the sets, falls back to set 0:
// "stand" has five frames, giving 40 + 1 = 41. An empty current name gets no idle and shows frame
// 0.
TEST(AnimationFrames, EngineRulesShowAnIdleForAMissingAnimation)
{
    const Model model = animated({range("stand", 40, 44), range("breathe", 50, 53), range("attack", 5, 6)});
    ActorState state;
    state.animationTime = 6.0f;
    state.animationSet = 1;
    state.look.idles[1].entries[0] = {"stand", 1, 1};  // off
    state.look.idles[1].entries[1] = {"sleep", 1, 0};  // not in the model
    // Third in the list and in capitals, so it is reached only if the two unusable entries are
    // skipped and the name is matched without regard to case.
    state.look.idles[1].entries[2] = {"BREATHE", 1, 0};
    state.look.idles[1].count = 3;
    state.look.idles[0].entries[0] = {"stand", 1, 0};
    state.look.idles[0].count = 1;
    struct Row {
        std::string_view what;
        std::string_view current;
        uint8_t set;
        bool engineRules;
        uint32_t frame;
    };
    const Row rows[] = {
        {"first enabled idle of the set, looping", "jump", 1, true, 52},
        {"set without a usable idle: set 0", "jump", 2, true, 41},
        {"set past the stances: set 0", "jump", 200, true, 41},
        {"classic rules", "jump", 1, false, 0},
        {"the model has the animation", "attack", 1, true, 6},
        {"no current name", "", 1, true, 0},
    };
    for (const Row& row : rows) {
        state.animationName = row.current;
        state.animationSet = row.set;
        EXPECT_EQ(modelFrames::modelFrame(state, model, row.engineRules), row.frame) << row.what;
    }
}

class ModelDrawTest : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    // Refers into the harness, so it has to be declared after it.
    World& world = harness.world;
    CachedModel knight = testing::preparedModel(fixtures::skinnedModel());

    // Makes an actor at (100, 50, 10) with the mesh "Knight". Without an angle it gets a class
    // that lacks the variable altogether, which is not the same as an angle of 0.
    Object* actor(std::optional<Value> angle)
    {
        // The angle is declared with kind Other because the tests store floats, integers, texts
        // and booleans in it.
        Class* cls = angle ? harness.makeClass("Walker", {{"x", TypeKind::Float},
                                                          {"y", TypeKind::Float},
                                                          {"z", TypeKind::Float},
                                                          {"angle", TypeKind::Other},
                                                          {"mesh", TypeKind::String}})
                           : harness.makeClass("Still", {{"x", TypeKind::Float}, {"mesh", TypeKind::String}});
        Object* object = harness.make(angle ? "Walker" : "Still", HostKind::Actor, cls);
        if (angle) objectVars::angle(*object)->value = *angle;
        objectVars::setPosition(*object, 100.0f, 50.0f, 10.0f);
        objectVars::mesh(*object)->value = Value::ofString("Knight");
        return object;
    }
};

// The yaw is the angle read as a number, plus the actor's model angle offset, minus pi/2. A text
// is parsed with the spaces around it ignored and counts as 0 when it is no number; true counts as
// 1. With an angle of 1 and an offset of 0.25 the yaw is 1.25 - pi/2.
TEST_F(ModelDrawTest, YawFromTheAngleVariable)
{
    struct Row {
        std::string_view what;
        Value angle;
        float modelAngleOffset;
        float yaw;
    };
    const float q = 1.5707964f;
    const Row rows[] = {
        {"float 0", Value::ofFloat(0.0f), 0.0f, -1.5707964f},
        {"int", Value::ofInt(2), 0.0f, 2.0f - q},
        {"text", Value::ofString(" 1.5 "), 0.0f, 1.5f - q},
        {"text that does not parse", Value::ofString("north"), 0.0f, -q},
        {"bool", Value::ofBool(true), 0.0f, 1.0f - q},
        {"model angle offset", Value::ofFloat(1.0f), 0.25f, 1.25f - q},
    };
    for (const Row& row : rows) {
        Object* object = actor(row.angle);
        object->host->actor.modelAngleOffset = row.modelAngleOffset;
        ModelDraw draw;
        modelFrames::drawForObject(draw, world, 1.0f, *object, knight);
        ASSERT_TRUE(draw.valid) << row.what;
        EXPECT_FLOAT_EQ(draw.yaw, row.yaw) << row.what;
    }
}

TEST_F(ModelDrawTest, RecordOfAnActor)
{
    Object* object = actor(Value::ofFloat(0.0f));
    ActorState& state = object->host->actor;
    state.modelOffset = {1.0f, 2.0f, 3.0f};
    state.scale = 2.0f;
    state.animationName = "wave";
    std::pmr::monotonic_buffer_resource arena;
    ModelDraw draw{.parts = std::pmr::vector<ModelAttachment>(&arena)};
    // The record is filled with leftovers first, as one reused from an earlier frame would be, to
    // show that drawForObject clears what it does not set.
    draw.parts.push_back({});
    draw.glow.on = true;
    draw.depthBias = 3.0f;
    modelFrames::drawForObject(draw, world, 0.5f, *object, knight);
    ASSERT_TRUE(draw.valid);
    // Position plus model offset, axis by axis: 100 + 1, 50 + 2 and 10 + 3.
    EXPECT_EQ(draw.x, 101.0f);
    EXPECT_EQ(draw.y, 52.0f);
    EXPECT_EQ(draw.baseZ, 13.0f);
    // The last factor is the scale passed to the call. The actor's scale and the knight's own
    // scale are both 2, and a single 2 enters the product.
    EXPECT_FLOAT_EQ(draw.scale, 0.15f * 2.0f * 0.5f);
    EXPECT_EQ(draw.frame, 1u);
    EXPECT_EQ(draw.alpha, 1.0f);
    EXPECT_TRUE(draw.writeDepth);
    EXPECT_FALSE(draw.overlaysOnly || draw.glow.on || draw.held.valid || draw.overlay1.on || draw.overlay2.on);
    EXPECT_EQ(draw.depthBias, 0.0f);
    EXPECT_TRUE(draw.parts.empty());
    // The list must be emptied in place or assigned to, as a pmr vector keeps the memory resource
    // it was constructed with.
    EXPECT_EQ(draw.parts.get_allocator().resource(), &arena) << "the parts list keeps the frame's memory";
}

TEST_F(ModelDrawTest, ObjectWithoutAngleGetsAnInvalidRecord)
{
    Object* object = actor(std::nullopt);
    ModelDraw draw;
    // Set beforehand, so the checks below prove that the record is reset and not merely left alone
    // when the object cannot be drawn.
    draw.valid = true;
    draw.alpha = 1.0f;
    modelFrames::drawForObject(draw, world, 1.0f, *object, knight);
    EXPECT_FALSE(draw.valid);
    EXPECT_EQ(draw.alpha, 0.0f);
}

TEST_F(ModelDrawTest, ObjectModelPoint)
{
    testing::MemoryModels memory;
    memory.models["Knight"] = fixtures::skinnedModel();
    ModelCache cache(memory.source());
    Object* object = actor(Value::ofFloat(0.0f));
    object->host->actor.animationName = "wave";
    // The hand at frame 1 is (-10, 1, 2); rotated (-2, 1, -10), offset (-1.5, 1, -11),
    // times 0.15 × 2 = (-0.45, 0.3, -3.3), turned by the yaw -pi/2.
    const auto point = modelFrames::objectModelPoint(world, &cache, 1.0f, *object, "hand");
    ASSERT_TRUE(point.has_value());
    // The model's y is the height and becomes the world's z: 10 + 0.3. The turn by -pi/2 takes the
    // ground pair (-0.45, -3.3) to (-3.3, 0.45), which is added to 100 and 50. The model's
    // rotation, unlike a node matrix, takes the point as a column: (x, y, z) gives (-z, y, x)
    // here.
    expectNear(*point, {100.0f - 3.3f, 50.45f, 10.3f}, "hand");

    EXPECT_FALSE(modelFrames::objectModelPoint(world, nullptr, 1.0f, *object, "hand")) << "no cache";
    EXPECT_FALSE(modelFrames::objectModelPoint(world, &cache, 1.0f, *object, "foot")) << "no point";
    EXPECT_FALSE(modelFrames::objectModelPoint(world, &cache, 1.0f, *actor(std::nullopt), "hand")) << "no angle";
    // Changes the actor used above, so this case has to stay the last one.
    objectVars::mesh(*object)->value = Value::ofInt(3);
    EXPECT_FALSE(modelFrames::objectModelPoint(world, &cache, 1.0f, *object, "hand")) << "mesh not a text";
}

TEST_F(ModelDrawTest, AttachmentAtPoint)
{
    const CachedModel ring = testing::preparedModel(fixtures::ringModel());
    CachedModel parent = knight;
    // A marker's seven values are the offset in 0 to 2, the angles in 3 to 5 and the node index in
    // 6. The first six are floats kept as bits, the last a plain integer.
    parent.model.markers[0].values = {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f),
                                      std::bit_cast<uint32_t>(3.0f), std::bit_cast<uint32_t>(0.5f),
                                      0, 0, 1};
    const ModelAttachment found = modelFrames::attachmentAtPoint(parent, ring, "Hand");
    ASSERT_TRUE(found.valid);
    // The attachment points to the model it was given and holds no copy, so that model has to
    // outlive it.
    EXPECT_EQ(found.model, &ring);
    // The name is the marker's own spelling, not "Hand" as it was asked.
    EXPECT_EQ(found.pointName, "hand");
    EXPECT_EQ(found.pointOffset, (Position{1, 2, 3}));
    EXPECT_EQ(found.pointAngles, (Position{0.5f, 0, 0}));
    EXPECT_EQ(found.pointNode, 1u);
    // What the marker does not supply starts neutral: no extra offset, no turn, scale 1 and frame
    // 0.
    EXPECT_EQ(found.extraOffset, (Position{}));
    EXPECT_EQ(found.rotation, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(found.scale, 1.0f);
    EXPECT_EQ(found.frame, 0u);
    const ModelAttachment missing = modelFrames::attachmentAtPoint(parent, ring, "foot");
    // An unknown point gives an invalid attachment that does not carry the model either, so
    // callers need to check it before use.
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(missing.model, nullptr);
}

// The fixture's box models, as the sample game's warden and lantern use
// them: standing on y = 0 at the size asked for, one world unit a model unit
// at the default actor scale, their named points where they were put.
TEST(SampleBoxModels, KeepTheirSizeScaleAndPoints)
{
    const fixtures::BoxPoint points[] = {{"current1", {-9, 22, 0}}, {"current4", {0, 22, 9}}};
    const CachedModel box = testing::preparedModel(fixtures::boxModel("crate", "crate.3df", {12, 44, 10}, points));
    EXPECT_FLOAT_EQ(box.scaleOr24() * 0.15f, 1.0f);
    std::pmr::monotonic_buffer_resource memory;
    const auto positions = modelFrames::framePositions(memory, box, 0);
    ASSERT_TRUE(positions.ok());
    ASSERT_EQ(positions->size(), 1u);
    // Starts inside out, so that the first corner replaces both bounds on each axis.
    Position low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const Position& p : positions->front())
        for (size_t i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], p[i]);
            high[i] = std::max(high[i], p[i]);
        }
    // A width of 12 and a depth of 10 are centred on the origin, giving ±6 and ±5, while the
    // height of 44 runs up from 0.
    expectNear(low, {-6, 0, -5}, "lowest corner");
    expectNear(high, {6, 44, 5}, "highest corner");
    // Six faces of two triangles each.
    EXPECT_EQ(box.model.parts.front().triangles.size(), 12u);
    for (const fixtures::BoxPoint& point : points) {
        const std::optional<Position> at = modelFrames::namedPoint(box, 0, point.name, {0, 0, 0});
        ASSERT_TRUE(at.has_value()) << point.name;
        expectNear(*at, point.at, point.name);
    }
    // Neither of the two points put in has this name, so similar names are not taken for a match.
    EXPECT_FALSE(modelFrames::namedPoint(box, 0, "current2", {0, 0, 0}).has_value());
}

} // namespace
} // namespace qm
