// The model cache over a model source in memory: names, warnings, sprites,
// and the fields computed at load (rotation, height bounds, smoothing groups).
#include "level/models/model_cache.h"

#include "level/model_fakes.h"
#include "level/models/smoothing_groups.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace qm {
namespace {

using testing::MemoryModels;

// The source is a member and the caches are locals of the tests, so it outlives them. Each test
// gets a new fixture object and so starts with no names asked.
class ModelCacheTest : public ::testing::Test {
protected:
    MemoryModels memory;

    void SetUp() override
    {
        memory.models["Knight"] = fixtures::skinnedModel();
        memory.models["kwadrat"] = fixtures::ringModel();
    }
};

// The three spellings must give the same pointer, not just equal models: the entry is found by the
// folded name and the source is not asked again.
TEST_F(ModelCacheTest, NameInCapitalsHitsTheModelLoadedOnce)
{
    ModelCache cache(memory.source());
    const CachedModel* first = cache.get("Knight");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.get("KNIGHT"), first);
    EXPECT_EQ(cache.get("knight"), first);
    EXPECT_EQ(memory.asked, std::vector<std::string>{"Knight"}) << "loaded once, by the name as first spelled";
}

// A failure is kept like a model: three asks make one load and one warning, which carries the name
// as first spelled.
TEST_F(ModelCacheTest, FailingNameWarnsOnceAndStaysNone)
{
    log::Capture capture;
    ModelCache cache(memory.source());
    EXPECT_EQ(cache.get("knight2"), nullptr);
    EXPECT_EQ(cache.get("Knight2"), nullptr);
    EXPECT_EQ(cache.get("knight2"), nullptr);
    EXPECT_EQ(memory.asked.size(), 1u);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: model knight2: NotFound"});
}

// Names of 1 to 112 bytes reach the source. An empty name and one of 113 bytes give null without
// an ask and without a warning.
TEST_F(ModelCacheTest, NameLengthLimits)
{
    struct Row {
        size_t length;
        bool asked;
    };
    for (const Row row : {Row{0, false}, Row{1, true}, Row{112, true}, Row{113, false}}) {
        // A new, empty source for each row keeps the count per row. No length finds a model here,
        // so the ask and the warning are what tell a refused name from a missing one.
        MemoryModels fresh;
        ModelCache cache(fresh.source());
        log::Capture capture;
        EXPECT_EQ(cache.get(std::string(row.length, 'k')), nullptr);
        EXPECT_EQ(fresh.asked.size(), row.asked ? 1u : 0u) << row.length;
        EXPECT_EQ(capture.lines().size(), row.asked ? 1u : 0u) << row.length;
    }
}

// A default-constructed cache has no source to call, yet it answers as if the model were missing,
// with the same error and warning.
TEST_F(ModelCacheTest, WithoutLoaderEveryNameIsNotFound)
{
    log::Capture capture;
    ModelCache cache;
    EXPECT_EQ(cache.load("Knight").error(), Error::NotFound);
    EXPECT_EQ(cache.get("Knight"), nullptr);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: model Knight: NotFound"});
    EXPECT_EQ(cache.sprite("fire"), nullptr);
}

TEST_F(ModelCacheTest, LoaderErrorsPassThroughLoad)
{
    // The animation and bone files come from the fixture writers, so it is the mesh bytes that
    // make decoding fail.
    memory.models["broken"] = {std::vector<uint8_t>{20, 0, 0, 0, 0, 0, 0, 0}, fixtures::aniFile({}),
                               fixtures::bfrFile(1, 0)};
    log::Capture capture;
    ModelCache cache(memory.source());
    EXPECT_EQ(cache.load("broken").error(), Error::BadChunk);
    EXPECT_EQ(cache.get("Broken"), nullptr);
    // The single line spells the name "Broken", as get was asked, not "broken", as load was. So
    // load hands its error to the caller without logging, and get is the one that warns.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"warning: model Broken: BadChunk"});
}

TEST_F(ModelCacheTest, WarningsFollowTheLogLevel)
{
    log::Capture capture;
    // At level 0 the failing name still gives null, but the line is not logged.
    log::setLevel(0);
    ModelCache cache(memory.source());
    EXPECT_EQ(cache.get("gone"), nullptr);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ModelCacheTest, SourceIsReleasedOnceAtTeardown)
{
    {
        // The inner block ends the cache's life before the last check, since the release is
        // expected from its destructor and not from a load.
        ModelCache cache(memory.source());
        (void)cache.get("Knight");
        EXPECT_EQ(memory.destroyed, 0);
    }
    EXPECT_EQ(memory.destroyed, 1);
}

// An entry made by put answers without the source: "square" never appears among the names asked.
// Putting null replaces the model with a kept "none", so the get after it does not go looking
// either.
TEST_F(ModelCacheTest, PutEntersAndReplacesUnderTheLoweredName)
{
    ModelCache cache(memory.source());
    const Result<const CachedModel*> ring = cache.load("kwadrat");
    ASSERT_TRUE(ring.ok());
    cache.put("square", *ring);
    EXPECT_EQ(cache.get("SQUARE"), *ring);
    cache.put("square", nullptr);
    EXPECT_EQ(cache.get("square"), nullptr);
    EXPECT_EQ(memory.asked, std::vector<std::string>{"kwadrat"});
}

// Guards against a shortcut that knows a repeated ask by the address or length of its text: the
// contents have to be compared as well.
TEST_F(ModelCacheTest, ATextAskedAgainInPlaceIsReadAgainWhenItChanged)
{
    memory.models["knigh2"] = fixtures::ringModel();
    ModelCache cache(memory.source());
    // One buffer holds the mesh name, as an object's variable does, and is
    // written over between the asks.
    std::string mesh = "Knight";
    const CachedModel* knight = cache.get(mesh);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(cache.get(mesh), knight);
    // Turns "Knight" into "Knigh2" in the same buffer and at the same length, which matches the
    // other model entered above.
    mesh[5] = '2';
    const CachedModel* other = cache.get(mesh);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, knight);
    mesh = "Knight";
    EXPECT_EQ(cache.get(mesh), knight);
    // A replaced entry is seen at once, even for a name asked just before.
    cache.put("knight", other);
    EXPECT_EQ(cache.get(mesh), other);
}

// Unlike get, preload does not keep a failure and reports success for a missing model. Hence
// "gone" is asked twice, once by the preload and once by get, while "kwadrat" is loaded once for
// two preloads and a get.
TEST_F(ModelCacheTest, PreloadKeepsModelsAndLetsFailuresBeAskedAgain)
{
    log::Capture capture;
    ModelCache cache(memory.source());
    ModelPreload& preload = cache;
    ASSERT_TRUE(preload.preload("kwadrat").ok());
    ASSERT_TRUE(preload.preload("kwadrat").ok());
    ASSERT_TRUE(preload.preload("gone").ok());
    // Has to come before the get of "gone" below, because that one warns.
    EXPECT_TRUE(capture.lines().empty()) << "a preload that fails is silent";
    EXPECT_NE(cache.get("Kwadrat"), nullptr);
    EXPECT_EQ(cache.get("gone"), nullptr);
    EXPECT_EQ(memory.asked, (std::vector<std::string>{"kwadrat", "gone", "gone"}));
}

// Frames are read up to the first blank line, which is why "lost.3df" is dropped. The tag sets the
// blend index: 1 for [add], 2 for [alpha] or [ala], 4 without a tag. It may follow the frames or
// stand amid other text, and a carriage return does not end up in the frame name.
TEST_F(ModelCacheTest, SpritesFromDescriptions)
{
    memory.descriptions["add"] = "[add]\nflame.3df\nspark.3df\n\nlost.3df\n";
    memory.descriptions["alpha"] = "smoke.3df\n[alpha]\n";
    memory.descriptions["ala"] = "x [ala] y\nmist.3df\n";
    memory.descriptions["plain"] = "glow.3df\r\n";
    struct Row {
        std::string_view name;
        std::vector<std::string> frames;
        uint8_t blend;
    };
    const Row rows[] = {
        {"add", {"flame.3df", "spark.3df"}, 1},
        {"ALPHA", {"smoke.3df"}, 2},
        {"ala", {"mist.3df"}, 2},
        {"Plain", {"glow.3df"}, 4},
    };
    ModelCache cache(memory.source());
    for (const Row& row : rows) {
        const Sprite* sprite = cache.sprite(row.name);
        ASSERT_NE(sprite, nullptr) << row.name;
        EXPECT_EQ(sprite->frames, row.frames) << row.name;
        EXPECT_EQ(sprite->blendIndex, row.blend) << row.name;
    }
}

TEST_F(ModelCacheTest, SpriteNamesFoldCaseAndFailuresAreKeptSilently)
{
    memory.descriptions[std::string(64, 'f')] = "a.3df\n";
    log::Capture capture;
    ModelCache cache(memory.source());
    EXPECT_NE(cache.sprite(std::string(64, 'f')), nullptr) << "64 bytes are accepted";
    EXPECT_EQ(cache.sprite(std::string(64, 'F')), cache.sprite(std::string(64, 'f')));
    EXPECT_EQ(cache.sprite(std::string(65, 'f')), nullptr);
    EXPECT_EQ(cache.sprite(""), nullptr);
    EXPECT_EQ(cache.sprite("missing"), nullptr);
    EXPECT_EQ(cache.sprite("MISSING"), nullptr);
    // Two asks for the whole test: the 65-byte and the empty name are refused before the source,
    // and "MISSING" meets the failure kept for "missing".
    EXPECT_EQ(memory.askedDescriptions, (std::vector<std::string>{std::string(64, 'f'), "missing"}));
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ModelCacheTest, ModelFieldsCarriedAsBits)
{
    ModelCache cache(memory.source());
    const CachedModel* knight = cache.get("knight");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->offset(), (std::array<float, 3>{0.5f, 0.0f, -1.0f}));
    EXPECT_EQ(knight->ownScale(), 2.0f);
    EXPECT_EQ(knight->scaleOr24(), 2.0f);
    const CachedModel* ring = cache.get("kwadrat");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->ownScale(), 0.0f);
    // An own scale of 0 counts as unset, and 24 takes its place; the knight's 2 above is passed
    // through.
    EXPECT_EQ(ring->scaleOr24(), 24.0f);
}

TEST(ModelComputedFields, SkinnedModel)
{
    const CachedModel model = testing::preparedModel(fixtures::skinnedModel());
    // Rx(pi/2) · Ry(-pi/2) · Rz(pi/2), worked by hand.
    const std::array<float, 9> expected{0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(model.rotation[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(model.lowestY, 0.0f);
    EXPECT_EQ(model.highestY, 10.0f);
    ASSERT_EQ(model.smoothingGroups.size(), 1u);
    // Each value is the index of the first vertex at the same position, not a running group
    // number. Vertex 2 shares the place of vertex 1 and vertex 4 that of vertex 0, while vertex 3
    // stands alone and keeps its own index 3.
    EXPECT_EQ(model.smoothingGroups[0], (std::vector<uint32_t>{0, 1, 1, 3, 0}));
}

// The single-angle rows fix the sign of each turn; the last row fixes the order. Multiplied the
// other way round, it would give {0, -1, 0, 0, 0, -1, 1, 0, 0}.
TEST(ModelComputedFields, RotationOrder)
{
    struct Row {
        std::array<float, 3> angles;
        std::array<float, 9> rotation;
    };
    const float q = 1.5707964f;
    const Row rows[] = {
        {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{q, 0, 0}, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {{0, q, 0}, {0, 0, -1, 0, 1, 0, 1, 0, 0}},   // Ry(-b)
        {{0, 0, q}, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
        {{q, q, 0}, {0, 0, -1, -1, 0, 0, 0, 1, 0}},  // Rx first, then Ry
    };
    for (const Row& row : rows) {
        const std::array<float, 9> got = modelCache::rotation(row.angles);
        for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(got[i], row.rotation[i], 1e-6f) << row.angles[0] << " " << i;
    }
}

// The bounds keep the starting values of a minimum and maximum search, so the lowest lies above
// the highest when there is no vertex.
TEST(ModelComputedFields, ModelWithoutVerticesHasEmptyBounds)
{
    const CachedModel model = testing::preparedModel(
        {fixtures::MeshWriter().take(), fixtures::aniFile({}), fixtures::bfrFile(1, 0)});
    EXPECT_EQ(model.lowestY, std::numeric_limits<float>::infinity());
    EXPECT_EQ(model.highestY, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(model.smoothingGroups.empty());
}

// Packs a position as the bit patterns a vertex holds, with u and v zero.
smoothing::VertexBits at(float x, float y, float z)
{
    return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z), 0, 0};
}

// Positions are compared as floats although they are stored as bits: 0 and -0 differ in bits but
// meet, and two NaNs with equal bits do not.
TEST(SmoothingGroups, SharedPositions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        std::string_view what;
        std::vector<smoothing::VertexBits> vertices;
        std::vector<uint32_t> groups;
    };
    const Row rows[] = {
        {"empty", {}, {}},
        {"all apart", {at(0, 0, 0), at(1, 0, 0), at(0, 1, 0), at(0, 0, 1)}, {0, 1, 2, 3}},
        {"first earlier wins", {at(1, 2, 3), at(4, 5, 6), at(1, 2, 3), at(4, 5, 6), at(1, 2, 3)}, {0, 1, 0, 1, 0}},
        {"zero meets minus zero", {at(0, -0.0f, 0), at(-0.0f, 0, -0.0f)}, {0, 0}},
        {"a NaN meets nothing", {at(nan, 0, 0), at(nan, 0, 0), at(0, 0, nan)}, {0, 1, 2}},
        {"u and v do not count", {{0, 0, 0, 1, 2}, {0, 0, 0, 3, 4}}, {0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(smoothing::groups(row.vertices), row.groups) << row.what;
        EXPECT_EQ(smoothing::groupsByScan(row.vertices), row.groups) << row.what;
    }
}

// The plain scan serves as the reference for the hashed version. The seed is fixed, so a failure
// can be repeated.
TEST(SmoothingGroups, HashedGroupsEqualTheScan)
{
    std::mt19937 random(7);
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (const size_t size : {1u, 17u, 300u, 2000u}) {
        std::vector<smoothing::VertexBits> vertices;
        for (size_t i = 0; i < size; ++i) {
            // Few distinct coordinates, so that many vertices share a position.
            const auto pick = [&] { return values[random() % std::size(values)]; };
            vertices.push_back(at(pick(), pick(), pick()));
            // A random u makes vertices at one place differ elsewhere, so a hash that took in the
            // whole vertex would split their groups.
            vertices.back()[3] = static_cast<uint32_t>(random());
        }
        EXPECT_EQ(smoothing::groups(vertices), smoothing::groupsByScan(vertices)) << size;
    }
    const fixtures::ModelFiles grid = fixtures::sampleModel(3000, 2, 3);
    const Result<Model> decoded = model::decode(grid.mesh, grid.animations, grid.boneFrames);
    ASSERT_TRUE(decoded.ok());
    const auto& vertices = decoded->parts[0].vertices;
    EXPECT_EQ(smoothing::groups(vertices), smoothing::groupsByScan(vertices));
}

} // namespace
} // namespace qm
