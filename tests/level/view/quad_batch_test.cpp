// Effect quads queued and handed to the renderer together: one call for a
// run of one texture in one blend mode, the order of the quads kept, each
// texture back in its own mode afterwards.
#include "level/view/quad_batch.h"

#include "loaders/textures/renderer_fixture.h"
#include "loaders/textures/texture_from_rgba.h"

#include <functional>
#include <vector>

namespace qm::level {
namespace {

using platform::BlendMode;

class QuadBatchTest : public testing::RendererTest {
protected:
    // A 2 × 2 texture of one colour, in the mode.
    platform::Texture solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a, BlendMode mode)
    {
        RgbaImage image = RgbaImage::blank(2, 2).value();
        for (size_t i = 0; i < image.bytes().size(); i += 4) {
            image.bytes()[i] = r;
            image.bytes()[i + 1] = g;
            image.bytes()[i + 2] = b;
            image.bytes()[i + 3] = a;
        }
        platform::Texture texture = texture::fromRgba(renderer(), image).value();
        EXPECT_TRUE(texture.setBlendMode(mode).ok());
        return texture;
    }

    // The quad over the 4 × 4 pixels at (x, 0), in white.
    static QuadVertices quadOverPixels(float x)
    {
        const platform::FColour white{1.0f, 1.0f, 1.0f, 1.0f};
        return {{{{x, 0.0f}, white, {0.0f, 0.0f}},
                 {{x + 4.0f, 0.0f}, white, {1.0f, 0.0f}},
                 {{x + 4.0f, 4.0f}, white, {1.0f, 1.0f}},
                 {{x, 4.0f}, white, {0.0f, 1.0f}}}};
    }

    // Runs the drawing on an 8 × 4 black target and reads it back.
    std::vector<uint8_t> drawn(const std::function<void()>& drawing)
    {
        platform::Texture target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                                             platform::TextureAccess::Target, 8, 4)
                                       .value();
        EXPECT_TRUE(renderer().setTarget(&target).ok());
        EXPECT_TRUE(renderer().setDrawColour({0, 0, 0, 255}).ok());
        EXPECT_TRUE(renderer().clear().ok());
        drawing();
        Result<platform::PixelRead> read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        return read.ok() ? read->rgba : std::vector<uint8_t>{};
    }

    RenderContext contextWith(QuadBatch* batch, SdlRefusals* refusals)
    {
        RenderContext context;
        context.renderer = &renderer();
        context.batch = batch;
        context.refusals = refusals;
        return context;
    }
};

TEST_F(QuadBatchTest, RunsOfOneTextureAndModeGoOutTogether)
{
    platform::Texture red = solidTexture(255, 0, 0, 255, BlendMode::None);
    platform::Texture green = solidTexture(0, 255, 0, 255, BlendMode::None);
    QuadBatch batch;
    SdlRefusals refusals;
    const RenderContext context = contextWith(&batch, &refusals);
    const struct {
        platform::Texture* texture;
        BlendMode mode;
    } quads[] = {
        {&red, BlendMode::Additive}, {&red, BlendMode::Additive}, {&red, BlendMode::Additive},
        {&red, BlendMode::Blend},    {&green, BlendMode::Blend},  {&green, BlendMode::Blend},
        {&red, BlendMode::Blend},
    };
    (void)drawn([&] {
        for (const auto& quad : quads) drawQuad(context, *quad.texture, quad.mode, quadOverPixels(0.0f));
        EXPECT_EQ(batch.calls(), 3u) << "a run is drawn when the next quad differs";
        flushQuads(context);
    });
    EXPECT_EQ(batch.calls(), 4u);
    EXPECT_EQ(batch.vertices(), 28u);
    EXPECT_EQ(refusals.count, 0u);
    EXPECT_EQ(red.blendMode(), BlendMode::None);
    EXPECT_EQ(green.blendMode(), BlendMode::None);
}

// Without a batch each quad is drawn at once; with one the picture is the
// same, the later quad over the earlier in both.
TEST_F(QuadBatchTest, TheOrderOfTheQuadsIsKept)
{
    platform::Texture red = solidTexture(255, 0, 0, 255, BlendMode::None);
    platform::Texture green = solidTexture(0, 255, 0, 128, BlendMode::None);
    for (const bool batched : {false, true}) {
        QuadBatch batch;
        const RenderContext context = contextWith(batched ? &batch : nullptr, nullptr);
        const std::vector<uint8_t> pixels = drawn([&] {
            drawQuad(context, red, BlendMode::None, quadOverPixels(0.0f));
            drawQuad(context, red, BlendMode::None, quadOverPixels(4.0f));
            drawQuad(context, green, BlendMode::Blend, quadOverPixels(2.0f));
            flushQuads(context);
        });
        ASSERT_EQ(pixels.size(), 8u * 4u * 4u);
        const auto at = [&](size_t x) { return std::vector<uint8_t>(pixels.begin() + x * 4, pixels.begin() + x * 4 + 3); };
        EXPECT_EQ(at(0), (std::vector<uint8_t>{255, 0, 0})) << batched;
        EXPECT_EQ(at(7), (std::vector<uint8_t>{255, 0, 0})) << batched;
        const std::vector<uint8_t> mixed = at(3);
        EXPECT_NEAR(mixed[0], 127, 2) << batched;
        EXPECT_NEAR(mixed[1], 128, 2) << batched;
        EXPECT_EQ(red.blendMode(), BlendMode::None);
        EXPECT_EQ(green.blendMode(), BlendMode::None);
    }
}

} // namespace
} // namespace qm::level
