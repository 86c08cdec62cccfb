/*
 * Builds mesh, animation and bone frame files with the fixture writers and checks what the model
 * readers make of them. A mesh is a run of chunks that fill the model or its latest part, and the
 * lists refer to each other: ranges to weights, weights to joints, triangle corners to vertices.
 * Bone frames are attached to a model whose joints and animations are already set, because both
 * decide whether the frame file fits. The full decode takes all three files together; path
 * building and the small effect list format are checked last.
 */
#include "loaders/graphics/model.h"

#include "fixtures/model_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

#include <bit>

namespace qm {
namespace {

using fixtures::AnimationSpec;
using fixtures::MeshVertex;
using fixtures::MeshWriter;

// A well-formed animation file that lists zero animations. It is not the same as an empty file,
// which decode refuses as Truncated.
const std::vector<uint8_t> kNoAnimations = fixtures::aniFile({});

// Turns success into Error::None, so one expected value in a case table can stand for either
// outcome; error() is read only after a failure.
Error errorOf(const Result<Model>& r) { return r.ok() ? Error::None : r.error(); }

TEST(ModelWriter, ChunkSizeCountsItsHead)
{
    // 4 bytes of size, 4 of kind, 4 of string length and 2 letters make 14. Numbers are stored low
    // byte first.
    EXPECT_EQ(MeshWriter().name("ab").take(),
              (std::vector<uint8_t>{14, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}));
    // A part chunk is a bare head without data, so its size is 8, the smallest a chunk may claim.
    EXPECT_EQ(MeshWriter().part().take(), (std::vector<uint8_t>{8, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(ModelMesh, EveryChunkKindLandsInItsField)
{
    const std::vector<std::array<float, 3>> joints = {{1, 2, 3}, {4, 5, 6}};
    // The 16-bit member beside the five numbers has no place in the part's vertex, which holds
    // five words; the check on vertices[1] shows it does not spill into them.
    const std::vector<MeshVertex> vertices = {{{1, 2, 3, 4, 5}, 0xFFFF}, {{6, 7, 8, 9, 10}, 0}, {{0, 0, 0, 0, 0}, 1}};
    // Each pair is a half-open range into the weights. {2, 2} is empty and starts at the weight
    // count, which is still allowed.
    const std::vector<std::pair<uint32_t, uint32_t>> ranges = {{0, 1}, {1, 2}, {2, 2}};
    // The file holds weights in percent; the model keeps fractions, so 50 is expected as 0.5 and
    // 100 as 1.
    const std::vector<std::pair<uint32_t, float>> weights = {{0, 50.0f}, {1, 100.0f}};
    const std::vector<std::array<uint16_t, 3>> triangles = {{0, 1, 2}};
    // The explicit length 7 keeps the zero inside the string. The reader is expected to cut a
    // marker name at that zero, leaving "hand"; the second marker covers an empty name.
    const std::vector<fixtures::MeshMarker> markers = {{std::string("hand\0xx", 7), {1, 2, 3, 4, 5, 6, 7}},
                                                       {"", {}}};
    // Order matters: part name, lists and the second texture belong to the part opened before
    // them. The texture ahead of any part is accepted, and the later one replaces it in the model
    // as well as being set on the part. The two closing chunks, of kinds 99 and 8, must be passed
    // over without an error.
    const auto mesh = MeshWriter()
                          .name(std::string_view("knight\0junk", 11))
                          .joints(joints)
                          .texture("before part")
                          .part()
                          .partName("body")
                          .vertices(vertices)
                          .influences(ranges)
                          .weights(weights)
                          .triangles16(triangles)
                          .texture(std::string_view("skin.3df\0", 9))
                          .secondName("knight2")
                          .values(7, 8, 9)
                          .value(42)
                          .markers(markers)
                          .angles(0.5f, 90, -1)
                          .chunk(99, std::vector<uint8_t>(5, 0xEE))
                          .chunk(8, std::vector<uint8_t>(4, 0))
                          .take();
    auto model = model::parseMesh(mesh);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->name, "knight");
    ASSERT_EQ(model->joints.size(), 2u);
    EXPECT_EQ(model->joints[1].z, 6.0f);
    EXPECT_EQ(model->jointCount, 2u);
    EXPECT_EQ(model->textureName, std::string("skin.3df\0", 9));  // all n bytes kept
    EXPECT_EQ(model->secondName, "knight2");
    EXPECT_EQ(model->values, (std::array<uint32_t, 3>{7, 8, 9}));
    EXPECT_EQ(model->value, 42u);
    EXPECT_EQ(model->angles, (std::array<float, 3>{0.5f, 90, -1}));
    ASSERT_EQ(model->markers.size(), 2u);
    EXPECT_EQ(model->markers[0].name, "hand");
    EXPECT_EQ(model->markers[0].values[6], 7u);
    ASSERT_EQ(model->parts.size(), 1u);
    const ModelPart& part = model->parts[0];
    EXPECT_EQ(part.name, "body");
    EXPECT_EQ(part.textureName, std::string("skin.3df\0", 9));
    ASSERT_EQ(part.vertices.size(), 3u);
    EXPECT_EQ(part.vertices[1], (std::array<uint32_t, 5>{6, 7, 8, 9, 10}));
    EXPECT_EQ(part.influences[1].first, 1u);
    EXPECT_EQ(part.influences[1].end, 2u);
    EXPECT_EQ(part.weights[0].weight, 0.5f);
    EXPECT_EQ(part.weights[1].weight, 1.0f);
    // Corners stored in 16 bits are widened to 32, so both triangle chunk kinds end up in the same
    // list type.
    EXPECT_EQ(part.triangles, (RecordList<std::array<uint32_t, 3>>{{0, 1, 2}}));
}

TEST(ModelMesh, LaterChunksReplaceEarlierOnes)
{
    const std::vector<MeshVertex> vertices(5);
    // The reader wants one range per vertex, so five vertices need five ranges; {0, 0} is valid
    // even though the part has no weights.
    const std::vector<std::pair<uint32_t, uint32_t>> ranges(5, {0, 0});
    const std::vector<std::array<uint16_t, 3>> small = {{0, 1, 2}, {1, 2, 3}};
    const std::vector<std::array<uint32_t, 3>> wide = {{4, 3, 2}};
    const auto mesh = MeshWriter()
                          .name("first")
                          .name("second")
                          .part()
                          .vertices(vertices)
                          .influences(ranges)
                          .triangles16(small)
                          .triangles32(wide)
                          .part()
                          .take();
    auto model = model::parseMesh(mesh);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->name, "second");
    ASSERT_EQ(model->parts.size(), 2u);
    // The 32-bit list replaces the two 16-bit triangles instead of being added to them, so one
    // triangle is left.
    EXPECT_EQ(model->parts[0].triangles, (RecordList<std::array<uint32_t, 3>>{{4, 3, 2}}));
    // A new part starts empty; it takes over nothing from the part before it.
    EXPECT_TRUE(model->parts[1].vertices.empty());
}

// Writes the size as given, whatever dataBytes is, so a case can claim more or less than the chunk
// really holds. An honest size would be 8 + dataBytes.
std::vector<uint8_t> chunkOfSize(uint32_t size, uint32_t kind, size_t dataBytes)
{
    fixtures::Bytes out;
    out.u32(size).u32(kind).zeros(dataBytes);
    return out.take();
}

// One malformed or borderline mesh and the outcome it must give; Error::None marks input that has
// to be accepted.
struct MeshCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Error error;
};

TEST(ModelMesh, BrokenChunksAndReferencesAreRefused)
{
    const std::vector<MeshVertex> three(3);
    const std::vector<std::pair<uint32_t, uint32_t>> twoRanges(2, {0, 0});
    const std::vector<std::pair<uint32_t, uint32_t>> threeRanges(3, {0, 0});
    // With the four weights used below, the range 2 to 5 ends one past the last allowed end.
    const std::vector<std::pair<uint32_t, uint32_t>> pastWeights = {{0, 0}, {2, 5}, {0, 0}};
    // Both ends lie within the four weights, so the order alone makes this range wrong.
    const std::vector<std::pair<uint32_t, uint32_t>> backwards = {{0, 0}, {2, 1}, {0, 0}};
    const std::vector<std::pair<uint32_t, float>> fourWeights(4, {0, 25.0f});
    // With a single joint the only valid index is 0.
    const std::vector<std::pair<uint32_t, float>> badJoint = {{1, 100.0f}};
    // Three vertices allow corners 0 to 2, so 3 is the first bad one.
    const std::vector<std::array<uint16_t, 3>> pastVertices = {{0, 1, 3}};
    const std::vector<std::array<float, 3>> oneJoint = {{0, 0, 0}};

    std::vector<uint8_t> tail = MeshWriter().name("m").take();
    // Five bytes are fewer than the 8 of a chunk head, so the reader must stop there quietly,
    // although the first four would read as a size.
    tail.insert(tail.end(), {5, 0, 0, 0, 1});
    std::vector<uint8_t> overlong = MeshWriter().name("m").take();
    const auto claim = chunkOfSize(17, 12, 0);  // claims 9 bytes more than remain
    overlong.insert(overlong.end(), claim.begin(), claim.end());

    fixtures::Bytes longString;
    // Size 13 leaves one byte after the head and the string length, but the length asks for 2. The
    // reader has to measure against the chunk, not just the file.
    longString.u32(13).u32(0).u32(2).str("a");
    fixtures::Bytes longCount;
    // Size 24 leaves 12 bytes after the count, too few for the 2 records it announces.
    longCount.u32(24).u32(1).u32(2).zeros(12);
    fixtures::Bytes markerPastChunk;
    // Size 44 is the 8 byte head, the marker count, a name length of 5 and 28 bytes. Seven 4-byte
    // values already need those 28, so the name cannot fit as well.
    markerPastChunk.u32(44).u32(13).u32(1).u32(5).zeros(28);

    // The short chunks miss by one byte where they can: 19 leaves 11 of the 12 bytes three values
    // need, and 11 leaves 3 of 4. Kind 8 is ignored when it has 4 bytes of data, yet refused with
    // none, unlike the unknown kind 99, which may be empty. A damaged head is BadChunk, while data
    // that runs out inside a chunk is Truncated.
    const MeshCase cases[] = {
        {"no bytes", {}, Error::None},
        {"seven bytes", std::vector<uint8_t>(7, 0xFF), Error::None},
        {"last bytes not a whole chunk", tail, Error::None},
        {"chunk past the end", overlong, Error::BadChunk},
        {"chunk size under 8", chunkOfSize(7, 2, 0), Error::BadChunk},
        {"vertices before any part", MeshWriter().vertices(three).take(), Error::BadChunk},
        {"part name before any part", MeshWriter().partName("x").take(), Error::BadChunk},
        {"unknown kind skipped", chunkOfSize(8, 99, 0), Error::None},
        {"string longer than its chunk", longString.take(), Error::Truncated},
        {"count longer than its chunk", longCount.take(), Error::Truncated},
        {"marker name past its chunk", markerPastChunk.take(), Error::Truncated},
        {"values chunk short", chunkOfSize(19, 11, 11), Error::Truncated},
        {"angles chunk short", chunkOfSize(19, 14, 11), Error::Truncated},
        {"single value chunk short", chunkOfSize(11, 12, 3), Error::Truncated},
        {"ignored chunk short", chunkOfSize(8, 8, 0), Error::Truncated},
        {"counted chunk without its count", chunkOfSize(8, 4, 0), Error::Truncated},
        {"3 vertices, 2 ranges", MeshWriter().part().vertices(three).influences(twoRanges).take(), Error::BadChunk},
        {"range past the weights",
         MeshWriter().part().vertices(three).influences(pastWeights).weights(fourWeights).take(), Error::BadChunk},
        {"range backwards",
         MeshWriter().part().vertices(three).influences(backwards).weights(fourWeights).take(), Error::BadChunk},
        {"weight of a missing joint",
         MeshWriter().joints(oneJoint).part().vertices(three).influences(threeRanges).weights(badJoint).take(),
         Error::BadChunk},
        {"triangle past the vertices",
         MeshWriter().part().vertices(three).influences(threeRanges).triangles16(pastVertices).take(),
         Error::BadChunk},
    };
    for (const MeshCase& c : cases) {
        auto model = model::parseMesh(c.bytes);
        EXPECT_EQ(errorOf(model), c.error) << c.name;
        // None of the accepted inputs holds a part chunk, so a part appearing here would come from
        // misread bytes.
        if (model.ok()) {
            EXPECT_TRUE(model->parts.empty()) << c.name;
        }
    }
}

// Lists long enough to go through the readers' bulk loops, with lengths that
// leave a remainder after them: every value lands where it belongs.
TEST(ModelMesh, LongListsAreReadWhole)
{
    for (const uint32_t count : {1u, 7u, 8u, 9u, 17u, 403u}) {
        SCOPED_TRACE(count);
        std::vector<MeshVertex> vertices;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        std::vector<std::pair<uint32_t, float>> weights;
        std::vector<std::array<uint16_t, 3>> triangles;
        for (uint32_t v = 0; v < count; ++v) {
            // Each word follows its own pattern, so swapped or shifted words show up, and
            // 0xFFFFFFFF - v sets the top bit to catch a signed conversion. The changing 16-bit
            // member would reveal a wrong step between records.
            vertices.push_back({{v, v * 3 + 1, 0xFFFFFFFFu - v, v << 20, 7}, static_cast<uint16_t>(0xABCD + v)});
            // One weight per vertex. The last range ends exactly at the weight count, the highest
            // end that is valid.
            ranges.push_back({v, v + 1});
            // v % 5 stays within the five joints made below, and v % 101 runs through the whole
            // percentages from 0 to 100.
            weights.push_back({v % 5, static_cast<float>(v % 101)});
            // The three corners run up, jump about and run down, all below count; with count 1
            // each of them is 0.
            triangles.push_back({static_cast<uint16_t>(v), static_cast<uint16_t>((v * 7) % count),
                                 static_cast<uint16_t>(count - 1 - v)});
        }
        const std::vector<std::array<float, 3>> joints(5, {0, 0, 0});
        const auto mesh = MeshWriter()
                              .joints(joints)
                              .part()
                              .vertices(vertices)
                              .influences(ranges)
                              .weights(weights)
                              .triangles16(triangles)
                              .take();
        auto model = model::parseMesh(mesh);
        ASSERT_TRUE(model.ok()) << errorName(model.error());
        ASSERT_EQ(model->parts.size(), 1u);
        const ModelPart& part = model->parts[0];
        // The sizes are checked fatally first, because the loop below indexes all four lists up to
        // count.
        ASSERT_EQ(part.vertices.size(), count);
        ASSERT_EQ(part.influences.size(), count);
        ASSERT_EQ(part.weights.size(), count);
        ASSERT_EQ(part.triangles.size(), count);
        for (uint32_t v = 0; v < count; ++v) {
            EXPECT_EQ(part.vertices[v], vertices[v].values) << v;
            EXPECT_EQ(part.influences[v].first, v);
            EXPECT_EQ(part.influences[v].end, v + 1);
            EXPECT_EQ(part.weights[v].joint, v % 5);
            // The comparison is exact, so each path through the reader must give the result of one
            // multiplication by 0.01f. Dividing by 100 can differ in the last bit.
            EXPECT_EQ(part.weights[v].weight, static_cast<float>(v % 101) * 0.01f) << v;
            EXPECT_EQ(part.triangles[v], (std::array<uint32_t, 3>{triangles[v][0], triangles[v][1], triangles[v][2]}));
        }
    }
}

// A count of zero is valid for each list kind. The first part has no vertices and no ranges, which
// still satisfies the rule of one range per vertex; the second uses the 32-bit triangle chunk.
TEST(ModelMesh, EmptyListsAreReadAsEmpty)
{
    const auto mesh = MeshWriter()
                          .part()
                          .vertices({})
                          .influences({})
                          .weights({})
                          .triangles16({})
                          .part()
                          .triangles32({})
                          .take();
    auto model = model::parseMesh(mesh);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    ASSERT_EQ(model->parts.size(), 2u);
    for (const ModelPart& part : model->parts) {
        EXPECT_TRUE(part.vertices.empty());
        EXPECT_TRUE(part.influences.empty());
        EXPECT_TRUE(part.weights.empty());
        EXPECT_TRUE(part.triangles.empty());
    }
}

// A bad reference anywhere in a long list is found, in the bulk part of the
// loops as well as in their remainder.
TEST(ModelMesh, BadReferencesAnywhereInLongListsAreRefused)
{
    // 37 is prime, so any block size from 2 to 36 leaves a remainder. The positions below take in
    // the first entry, the middle and the last two.
    constexpr uint32_t kCount = 37;
    const std::vector<MeshVertex> vertices(kCount);
    const std::vector<std::array<float, 3>> joints(3, {0, 0, 0});
    for (const uint32_t at : {0u, 5u, 16u, 35u, 36u}) {
        SCOPED_TRACE(at);
        // The starting lists are valid but close to the limits: joint 2 is the last of three, and
        // each range stays well inside the 37 weights.
        std::vector<std::pair<uint32_t, uint32_t>> ranges(kCount, {0, 1});
        std::vector<std::pair<uint32_t, float>> weights(kCount, {2, 50.0f});
        std::vector<std::array<uint16_t, 3>> triangles(kCount, {0, 1, 2});
        // Takes all three lists, so each check below can swap in one damaged list and leave the
        // other two valid.
        const auto meshWith = [&](const auto& badRanges, const auto& badWeights, const auto& badTriangles) {
            return MeshWriter()
                .joints(joints)
                .part()
                .vertices(vertices)
                .influences(badRanges)
                .weights(badWeights)
                .triangles16(badTriangles)
                .take();
        };
        // The undamaged mesh has to pass first; otherwise the refusals below would not show that
        // the one changed entry caused them.
        EXPECT_TRUE(model::parseMesh(meshWith(ranges, weights, triangles)).ok());

        auto backwards = ranges;
        backwards[at] = {1, 0};
        EXPECT_EQ(errorOf(model::parseMesh(meshWith(backwards, weights, triangles))), Error::BadChunk);
        auto pastWeights = ranges;
        // 37 would be the highest valid end, so this is 38, the first one past it.
        pastWeights[at] = {0, kCount + 1};
        EXPECT_EQ(errorOf(model::parseMesh(meshWith(pastWeights, weights, triangles))), Error::BadChunk);
        auto wideRange = ranges;
        // Read as a signed number this end is -1, which would slip under an upper limit; the
        // comparison has to be unsigned.
        wideRange[at] = {0, 0xFFFFFFFFu};
        EXPECT_EQ(errorOf(model::parseMesh(meshWith(wideRange, weights, triangles))), Error::BadChunk);
        auto badJoint = weights;
        // Joint 3 is the first missing one; 0xFFFFFFFF below tests the same rule for a number that
        // looks negative when signed.
        badJoint[at] = {3, 50.0f};
        EXPECT_EQ(errorOf(model::parseMesh(meshWith(ranges, badJoint, triangles))), Error::BadChunk);
        auto hugeJoint = weights;
        hugeJoint[at] = {0xFFFFFFFFu, 50.0f};
        EXPECT_EQ(errorOf(model::parseMesh(meshWith(ranges, hugeJoint, triangles))), Error::BadChunk);
        auto pastVertices = triangles;
        // at % 3 moves the bad corner around: positions 0 and 36 damage corner 0, position 16
        // corner 1, positions 5 and 35 corner 2. So a check that skips one corner is noticed.
        pastVertices[at][at % 3] = kCount;
        EXPECT_EQ(errorOf(model::parseMesh(meshWith(ranges, weights, pastVertices))), Error::BadChunk);
        auto highCorner = triangles;
        // As a signed 16-bit number this corner would be -1, so it must be widened as unsigned
        // before it is compared.
        highCorner[at][2] = 0xFFFF;
        EXPECT_EQ(errorOf(model::parseMesh(meshWith(ranges, weights, highCorner))), Error::BadChunk);
    }
}

TEST(ModelAnimations, ListWithEventsIsRead)
{
    // The first animation has two events, one of them without a name, and the second has none. A
    // miscounted event would shift where "idle" is read.
    const std::vector<AnimationSpec> specs = {{"walk", 2, 5, 9, {{"step", 3, 1}, {"", 0, 0}}}, {"idle", 0, 0, 0, {}}};
    std::vector<uint8_t> bytes = fixtures::aniFile(specs);
    bytes.insert(bytes.end(), {1, 2, 3});  // after the last animation: ignored
    auto animations = model::parseAnimations(bytes);
    ASSERT_TRUE(animations.ok());
    ASSERT_EQ(animations->size(), 2u);
    const ModelAnimation& walk = (*animations)[0];
    EXPECT_EQ(walk.name, "walk");
    EXPECT_EQ(walk.firstFrame, 2u);
    EXPECT_EQ(walk.lastFrame, 5u);
    EXPECT_EQ(walk.thirdValue, 9u);
    ASSERT_EQ(walk.events.size(), 2u);
    EXPECT_EQ(walk.events[0].name, "step");
    EXPECT_EQ(walk.events[0].value, 3u);
    EXPECT_EQ(walk.events[0].flag, 1u);
    EXPECT_EQ((*animations)[1].name, "idle");
}

TEST(ModelAnimations, AnythingPastTheEndIsTruncated)
{
    const std::vector<AnimationSpec> one = {{"walk", 0, 1, 0, {{"step", 3, 1}}}};
    const std::vector<uint8_t> whole = fixtures::aniFile(one);
    // Tries each shorter length down to a single byte, so every field is cut at some point. The
    // empty file is covered by the decode test further down.
    for (size_t cut = 1; cut < whole.size(); ++cut)
        EXPECT_EQ(model::parseAnimations(std::span(whole).first(whole.size() - cut)).error(), Error::Truncated)
            << cut;

    fixtures::Bytes manyAnimations;
    // Announces 1000 animations with 20 bytes behind the count.
    manyAnimations.u32(1000).zeros(20);
    EXPECT_EQ(model::parseAnimations(manyAnimations.data()).error(), Error::Truncated);
    fixtures::Bytes manyEvents;
    // One animation whose fields are zero up to its event count, which is the largest 32-bit
    // number with nothing after it. A byte size worked out in 32 bits could wrap and look small
    // enough.
    manyEvents.u32(1).u32(0).u32(0).u32(0).u32(0).u32(0xFFFFFFFF);
    EXPECT_EQ(model::parseAnimations(manyEvents.data()).error(), Error::Truncated);
}

// Builds a model directly, without a mesh or animation file, holding just what the frame checks
// depend on: the number of joints and the first and last frame of each animation.
Model withJointsAndAnimations(uint32_t joints, std::vector<std::pair<uint32_t, uint32_t>> ranges)
{
    Model model;
    model.joints.resize(joints);
    for (const auto& [first, last] : ranges) model.animations.push_back({"a", {}, first, last, 0});
    return model;
}

// Ranges are pairs of first and last frame, with the last one included: {0, 3} fits 4 frames and
// {0, 4} does not.
struct FramesCase {
    const char* name;
    uint32_t joints;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::vector<uint8_t> bytes;
    Error error;
};

TEST(ModelBoneFrames, SizeFramesAndRangesAreChecked)
{
    // The length is 4 bytes of frame count plus 2 frames of 3 joints with 12 words and one record
    // of 6 words: 4 + 2 * (36 + 6) * 4 = 340. The copy is taken before the pop, so the two vectors
    // end up at 339 and 341 bytes; the size must match exactly.
    std::vector<uint8_t> short340 = fixtures::bfrFile(2, 3);
    std::vector<uint8_t> long340 = short340;
    short340.pop_back();
    long340.push_back(0);
    fixtures::Bytes huge;
    // With one joint a frame takes 72 bytes, so this count times 72 does not fit in 32 bits; a
    // wrapped product must not pass for the file's size.
    huge.u32(0xFFFFFFFF).zeros(52);

    // A file with zero frames is refused as AnimOutOfRange even when the model has no animations,
    // so decode needs at least one frame.
    const FramesCase cases[] = {
        {"3 bytes", 0, {}, {0, 0, 0}, Error::Truncated},
        {"no frames", 3, {}, fixtures::bfrFile(0, 3), Error::AnimOutOfRange},
        {"2 frames of 3 joints", 3, {}, fixtures::bfrFile(2, 3), Error::None},
        {"one byte short", 3, {}, short340, Error::Truncated},
        {"one byte long", 3, {}, long340, Error::Truncated},
        {"huge frame count over a few bytes", 1, {}, huge.take(), Error::Truncated},
        {"last frame is the last one", 0, {{0, 3}}, fixtures::bfrFile(4, 0), Error::None},
        {"last frame past the frames", 0, {{0, 4}}, fixtures::bfrFile(4, 0), Error::AnimOutOfRange},
        {"first after last", 0, {{2, 1}}, fixtures::bfrFile(4, 0), Error::AnimOutOfRange},
    };
    for (const FramesCase& c : cases) {
        // A fresh model for each case, because attaching frames writes into it.
        Model model = withJointsAndAnimations(c.joints, c.ranges);
        const Status status = model::attachBoneFrames(model, c.bytes);
        EXPECT_EQ(status.error(), c.error) << c.name;
    }
}

TEST(ModelBoneFrames, TransformsAndRecordsKeepFileOrder)
{
    Model model = withJointsAndAnimations(3, {});
    ASSERT_TRUE(model::attachBoneFrames(model, fixtures::bfrFile(2, 3)).ok());
    EXPECT_EQ(model.frameCount, 2u);
    EXPECT_EQ(model.frameCount32, 2u);
    EXPECT_EQ(model.jointCount, 3u);
    ASSERT_EQ(model.jointTransforms.size(), 6u);
    EXPECT_EQ(model.jointTransforms[0][0], 0u);
    // Six transforms of 12 words are numbered through from 0, so the last word is 5 * 12 + 11 =
    // 71.
    EXPECT_EQ(model.jointTransforms[5][11], 71u);
    ASSERT_EQ(model.frameRecords.size(), 2u);
    // Record words count up from 1000, six to a record, so the second record starts at 1006.
    EXPECT_EQ(model.frameRecords[1], (std::array<uint32_t, 6>{1006, 1007, 1008, 1009, 1010, 1011}));
}

TEST(ModelDecode, SampleModelLoadsWhole)
{
    // The checks follow from these counts: the second part holds 150 vertices, half of 300, and 10
    // joints over 4 frames give 40 transforms.
    const auto files = fixtures::sampleModel(300, 10, 4, 2);
    auto model = model::decode(files.mesh, files.animations, files.boneFrames);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->name, "sample");
    EXPECT_EQ(model->parts.size(), 2u);
    EXPECT_EQ(model->parts[1].vertices.size(), 150u);
    EXPECT_EQ(model->parts[1].weights[0].weight, 0.75f);
    EXPECT_EQ(model->animations.size(), 2u);
    EXPECT_EQ(model->jointTransforms.size(), 40u);
}

TEST(ModelDecode, EmptyMeshStillNeedsItsOtherFiles)
{
    // A mesh of no bytes is an empty model, but the other two files start with a count and cannot
    // be empty. The frame file has one frame because zero frames would be refused.
    EXPECT_EQ(errorOf(model::decode({}, kNoAnimations, fixtures::bfrFile(1, 0))), Error::None);
    EXPECT_EQ(errorOf(model::decode({}, {}, fixtures::bfrFile(1, 0))), Error::Truncated);
    EXPECT_EQ(errorOf(model::decode({}, kNoAnimations, {})), Error::Truncated);
}

TEST(ModelPaths, PathsFitIn256Bytes)
{
    EXPECT_EQ(*model::filePath("knight", ".msh"), "models/knight.msh");
    EXPECT_EQ(*model::dscPath("fire"), "effects/fire/fire.dsc");
    EXPECT_TRUE(model::filePath(std::string(245, 'a'), ".msh").ok());  // 7 + 245 + 4 = 256
    EXPECT_EQ(model::filePath(std::string(246, 'a'), ".msh").error(), Error::NoSpaceLeft);
    // The name occurs twice, so the length is 13 + 2n and odd: 121 gives 255, 122 gives 257, and
    // exactly 256 cannot occur.
    EXPECT_TRUE(model::dscPath(std::string(121, 'a')).ok());  // 8 + 121 + 1 + 121 + 4 = 255
    EXPECT_EQ(model::dscPath(std::string(122, 'a')).error(), Error::NoSpaceLeft);
}

// The expected names are views of string literals, which last for the whole program.
struct DscCase {
    const char* name;
    std::string text;
    std::vector<std::string_view> names;
    DscBlend blend;
};

TEST(ModelDsc, SectionLinesChooseTheBlendAndAnEmptyLineEndsTheList)
{
    // A marker counts anywhere in a line, and that line is not listed as a name. In the second
    // case "x[alpha]y" sets the blend, the carriage returns are dropped, and only "spark.3df" is
    // left. The last line is listed even without a newline, as "b" shows, and nothing after an
    // empty line is read.
    const DscCase cases[] = {
        {"additive, then the list ends", "[add]\nflame.3df\n\nlost.3df\n", {"flame.3df"}, DscBlend::Additive},
        {"marker inside a line", "x[alpha]y\r\nspark.3df\r\n", {"spark.3df"}, DscBlend::Alpha},
        {"short alpha marker", "[ala]\na\nb", {"a", "b"}, DscBlend::Alpha},
        {"no section", "a.3df\nb.3df\n", {"a.3df", "b.3df"}, DscBlend::None},
        {"last section wins", "[alpha]\n[add]\nc\n", {"c"}, DscBlend::Additive},
        {"alpha beats add on one line", "[add][alpha]\n", {}, DscBlend::Alpha},
        {"empty file", "", {}, DscBlend::None},
    };
    for (const DscCase& c : cases) {
        const DscList list = model::parseDsc(c.text);
        EXPECT_EQ(list.names, c.names) << c.name;
        EXPECT_EQ(list.blend, c.blend) << c.name;
    }
}

} // namespace
} // namespace qm
