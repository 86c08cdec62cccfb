/*
 * Sets up video, a window and a renderer once before the first test and hands the renderer to the
 * tests through sharedRenderer(). Tests thus share one renderer, and readBack() has to leave its
 * render target and the texture's blend mode as the next user expects them.
 */
#include "renderer_fixture.h"

#include "platform/sdl/subsystems.h"

#include <memory>

namespace qm::testing {
namespace {

class RendererEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Any failed step returns early and leaves renderer_ null, which RendererTest turns into a
        // failure of each test.
        if (!platform::initVideo().ok()) return;
        auto window = platform::Window::create({"textures test", 320, 240, false, false, true});
        if (!window) return;
        window_ = std::make_unique<platform::Window>(std::move(window).value());
        auto renderer = platform::Renderer::create(*window_);
        if (!renderer) return;
        renderer_ = std::make_unique<platform::Renderer>(std::move(renderer).value());
    }

    void TearDown() override
    {
        // The renderer draws to the window and both need the video system, so they go in reverse
        // order of creation.
        renderer_.reset();
        window_.reset();
        platform::quitVideo();
    }

    static std::unique_ptr<platform::Window> window_;
    static std::unique_ptr<platform::Renderer> renderer_;
};

std::unique_ptr<platform::Window> RendererEnvironment::window_;
std::unique_ptr<platform::Renderer> RendererEnvironment::renderer_;

// Registers the environment during static initialisation; gtest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new RendererEnvironment);

} // namespace

platform::Renderer* sharedRenderer() { return RendererEnvironment::renderer_.get(); }

std::vector<uint8_t> readBack(platform::Renderer& renderer, platform::Texture& texture)
{
    auto target = platform::Texture::create(renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Target,
                                            texture.width(), texture.height());
    EXPECT_TRUE(target.ok());
    if (!target) return {};
    const platform::BlendMode blend = texture.blendMode();
    EXPECT_TRUE(texture.setBlendMode(platform::BlendMode::None).ok());
    EXPECT_TRUE(renderer.setTarget(&*target).ok());
    EXPECT_TRUE(renderer.copy(texture, nullptr, nullptr).ok());
    // Has to run while the target is still set; after the reset it would read the window instead.
    auto read = renderer.readPixels();
    EXPECT_TRUE(renderer.setTarget(nullptr).ok());
    EXPECT_TRUE(texture.setBlendMode(blend).ok());
    EXPECT_TRUE(read.ok());
    return read ? read->rgba : std::vector<uint8_t>{};
}

} // namespace qm::testing
