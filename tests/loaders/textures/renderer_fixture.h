// One hidden window and its renderer for every test of this program, and the
// read-back of a texture's pixels through a render target.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qm::testing {

// The shared renderer; null when the video set-up failed (the test then fails).
platform::Renderer* sharedRenderer();

// Tests that draw: they fail at once without a renderer.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(sharedRenderer(), nullptr) << "no renderer"; }
    platform::Renderer& renderer() { return *sharedRenderer(); }
};

// The texture's pixels exactly as uploaded: copied without blending onto a
// target of its size and read back. The texture's blend mode is restored.
std::vector<uint8_t> readBack(platform::Renderer& renderer, platform::Texture& texture);

inline std::vector<uint8_t> pixelsOf(const RgbaImage& image) { return {image.bytes().begin(), image.bytes().end()}; }

} // namespace qm::testing
