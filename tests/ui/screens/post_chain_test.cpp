// The post chain over the target: which row a level takes, and the steps
// drawn back over the whole target through the kept texture.
#include "ui/screens/post_chain.h"

#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qm::ui {
namespace {

// The result points into the caller's rows, so the checks compare addresses and the list has to
// outlive the pointer.
TEST(PostChain, ALevelTakesItsOwnRowThenItsStartsThenTheNamelessOne)
{
    const rows::PostStep grey[] = {{rows::PostProgram::Grade, 0.0f, {1, 1, 1}}};
    std::array<rows::PostChainRow, 3> list{};
    list[0].level = "Crypt";
    list[0].steps = grey;
    list[1].level = "";
    list[2].level = "town";
    // The first name is matched against the level asked for, the second names the row to take.
    // "den" appears twice with different rows, so the result shows which start won; "pit" names no
    // row and ends at the nameless one.
    const core::BattleStart starts[] = {{"pit", ""}, {"den", "TOWN"}, {"den", "crypt"}};
    // Names match without regard to case: "crypt" finds "Crypt", and further down "TOWN" finds
    // "town".
    EXPECT_EQ(choosePostChain(list, "crypt", starts), &list[0]);
    EXPECT_EQ(choosePostChain(list, "den", starts), &list[2]); // the first start with a row name
    EXPECT_EQ(choosePostChain(list, "pit", starts), &list[1]);
    EXPECT_EQ(choosePostChain(list, "", starts), &list[1]);
    // Only the "Crypt" row is passed, so there is no nameless row to fall back on and the answer
    // is null, which callers must handle.
    EXPECT_EQ(choosePostChain(std::span(list).first(1), "moor", starts), nullptr);
    EXPECT_EQ(choosePostChain({}, "crypt", starts), nullptr);
}

class PostChainDraw : public qm::testing::RendererTest {};

TEST_F(PostChainDraw, TheTargetIsDrawnBackThroughTheSteps)
{
    Result<platform::Texture> target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                                 platform::TextureAccess::Target, 8, 8);
    ASSERT_TRUE(target.ok());
    ASSERT_TRUE(renderer().setTarget(&*target).ok());
    ASSERT_TRUE(renderer().setDrawColour({200, 100, 50, 255}).ok());
    ASSERT_TRUE(renderer().clear().ok());
    std::optional<platform::Texture> slot;
    // The target stays bound from here to the last read, and the grade below works on what this
    // call leaves: a changed picture here would also spoil the 124 expected later.
    applyPostChain(renderer(), slot, {}); // an empty chain draws the picture back unchanged
    Result<platform::PixelRead> same = renderer().readPixels();
    ASSERT_TRUE(same.ok());
    EXPECT_EQ((std::array<uint8_t, 3>{same->rgba[0], same->rgba[1], same->rgba[2]}),
              (std::array<uint8_t, 3>{200, 100, 50}));
    const rows::PostStep grey[] = {{rows::PostProgram::Grade, 0.0f, {1, 1, 1}}};
    applyPostChain(renderer(), slot, grey);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->width(), 8);
    Result<platform::PixelRead> read = renderer().readPixels();
    // Unbound before the checks below can leave the test early, and before the local texture is
    // destroyed.
    ASSERT_TRUE(renderer().setTarget(nullptr).ok());
    ASSERT_TRUE(read.ok());
    // Four bytes a pixel, alpha left unchecked. Going through the whole picture shows that the
    // draw back reaches the edges too.
    for (size_t i = 0; i < read->rgba.size(); i += 4) {
        ASSERT_EQ(read->rgba[i], 124) << i;
        ASSERT_EQ(read->rgba[i + 1], 124) << i;
        ASSERT_EQ(read->rgba[i + 2], 124) << i;
    }
}

} // namespace
} // namespace qm::ui
