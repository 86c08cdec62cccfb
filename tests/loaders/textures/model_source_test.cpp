// The model source reads the sample game's knight and fire effect out of the
// classic archives; missing and broken files give their codes.
#include "loaders/textures/model_source.h"

#include "fixtures/figure_model.h"
#include "fixtures/model_writer.h"
#include "fixtures/sample_archives.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// There is no SetUp here: each test calls open() itself, because extra entries have to be in the
// archive before it is written and the context opened on it.
class ModelSourceLoad : public ::testing::Test {
protected:
    // The sample game's common/other.dat with the extra entries.
    void open(const std::vector<fixtures::ArchiveFile>& extra = {})
    {
        std::vector<fixtures::ArchiveFile> files = fixtures::sampleArchives().at("common/other.dat");
        files.insert(files.end(), extra.begin(), extra.end());
        folder.archive("dat/common/other.dat", files);
        auto context = ModelSourceContext::open(systemIo(), folder.dir("dat"));
        ASSERT_TRUE(context.ok()) << errorName(context.error());
        context_ = std::move(context).value();
    }

    testing::StoreFolder folder;
    // Empty until open() has run, and empty again once a test has moved it into an asset source
    // record.
    std::unique_ptr<ModelSourceContext> context_;
};

TEST_F(ModelSourceLoad, SampleKnightLoadsWhole)
{
    open();
    const fixtures::ModelFiles files = fixtures::figureModel("knight", "figure.3df");
    const auto model = ModelSource::load(*context_, "knight");
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->parts.size(), 7u);
    EXPECT_EQ(model->jointCount, 6u);
    EXPECT_EQ(model->frameCount, 12u);
    // One transform for each joint in each frame: 12 frames of 6 joints make 72.
    EXPECT_EQ(model->jointTransforms.size(), 12u * 6u);
    EXPECT_EQ(model->animations.size(), 2u);
    EXPECT_EQ(model->textureName, "knight.3df");
    EXPECT_FALSE(model->has2sFile);
    // The same files decoded without the store give the same record.
    const auto direct = model::decode(files.mesh, files.animations, files.boneFrames);
    ASSERT_TRUE(direct.ok());
    EXPECT_EQ(model->parts[0].vertices, direct->parts[0].vertices);
    // Parts 0 and 6 are the first and the last of the seven, so a shift anywhere in the part order
    // would probably show at one of the ends.
    EXPECT_EQ(model->parts[6].vertices, direct->parts[6].vertices);
    EXPECT_EQ(model->frameRecords, direct->frameRecords);
    EXPECT_EQ(model->jointTransforms, direct->jointTransforms);
}

TEST_F(ModelSourceLoad, TwoSFileIsNoticedWithoutBeingRead)
{
    // The entry has no bytes, so the flag can only come from its presence in the archive. The
    // upper-case name below must still find the lower-case entries.
    open({{"gfx_3d\\knight.2s", {}}});
    const auto model = ModelSource::load(*context_, "KNIGHT");
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_TRUE(model->has2sFile);
}

TEST_F(ModelSourceLoad, FailuresReturnTheirCodes)
{
    const fixtures::ModelFiles good = fixtures::sampleModel(8, 2, 3);
    std::vector<uint8_t> overlong = fixtures::MeshWriter().name("x").take();
    // Changing the first byte spoils the start of a mesh that is otherwise written normally.
    overlong[0] += 9;
    // Each group breaks one thing. "noanim" lacks its .ani file. "badchunk" has neither .ani nor
    // .bfr, yet must report the bad chunk, so the mesh error has to come before the missing files.
    // "badframes" has all three files, but its .bfr does not fit the animations.
    open({
        {"gfx_3d\\noanim.msh", good.mesh},
        {"gfx_3d\\noanim.bfr", good.boneFrames},
        {"gfx_3d\\badchunk.msh", overlong},
        {"gfx_3d\\badframes.msh", good.mesh},
        {"gfx_3d\\badframes.ani", good.animations},
        {"gfx_3d\\badframes.bfr", fixtures::bfrFile(0, 3)},
    });
    // "nobody" and the name of 250 characters both match no entry; the different codes show that
    // an overlong name is refused for its length and not just searched for in vain.
    const struct {
        std::string name;
        Error error;
    } cases[] = {
        {"nobody", Error::NotFound},
        {"noanim", Error::NotFound},
        {"badchunk", Error::BadChunk},
        {"badframes", Error::AnimOutOfRange},
        {std::string(250, 'm'), Error::NoSpaceLeft},
    };
    for (const auto& c : cases) {
        // Shortened so that the 250-character name does not flood the failure output.
        SCOPED_TRACE(c.name.substr(0, 20));
        const auto model = ModelSource::load(*context_, c.name);
        ASSERT_FALSE(model.ok());
        EXPECT_EQ(model.error(), c.error) << errorName(model.error());
    }
}

TEST_F(ModelSourceLoad, EffectDescriptionThroughTheAssetSourceRecord)
{
    open();
    // The record takes over the context, so context_ is null from here on and the calls below go
    // through source.context.
    const ModelAssetSource source = makeModelAssetSource(std::move(context_));
    auto dsc = source.readDsc(source.context, "fire");
    ASSERT_TRUE(dsc.ok()) << errorName(dsc.error());
    // The names point into the bytes, which move with the record.
    const DscFile moved = std::move(dsc).value();
    EXPECT_EQ(moved.list.names, (std::vector<std::string_view>{"fire.3df", "spark.3df"}));
    EXPECT_EQ(moved.list.blend, DscBlend::Additive);
    EXPECT_EQ(source.readDsc(source.context, "smoke").error(), Error::NotFound);
    EXPECT_EQ(source.readDsc(source.context, std::string(130, 'e')).error(), Error::NoSpaceLeft);
    EXPECT_TRUE(source.load(source.context, "knight").ok());
    // Must come last, since the functions above work on the context that is given up here.
    source.destroy(source.context);
}

} // namespace
} // namespace qm
