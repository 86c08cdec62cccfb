// A play state for driving the layer pass in tests: a hidden renderer, a
// World, a model cache, and a model-step double that submits the triangles
// it is given, with the pass over a small layer.
#pragma once

#include "level/layer/pass/layer_pass.h"
#include "level/models/model_cache.h"
#include "platform/frame_sections.h"

#include "../../../app/hidden_renderer.h"
#include "core/world_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::layer::scene {

// One triangle the double submits, in target pixels.
struct SubmittedTriangle {
    std::array<ScreenVertex, 3> vertices;
    LayerBuffer layer = LayerBuffer::Main;
};

// Submits its triangles from the model step (and, when `shadowRan`, says the
// shadow raster ran, 12 pixels shadowed and 3 of them cut); counts its calls.
class StepDouble final : public LayerSteps {
public:
    std::vector<SubmittedTriangle> triangles;
    std::function<Result<bool>(LayerFrame&)> modelStep;  // replaces the submission when set
    bool shadowRan = false;
    int modelCalls = 0;
    int shadowCalls = 0;

    Result<bool> models(LayerFrame& frame) override
    {
        ++modelCalls;
        if (modelStep) return modelStep(frame);
        static const uint8_t red[4] = {230, 20, 10, 255};
        const Texels texels{red, 1, 1};
        for (const SubmittedTriangle& triangle : triangles) {
            TriangleStyle style;
            style.layer = triangle.layer;
            QM_TRY(frame.target.addTriangle(texels, style, triangle.vertices, {}, {}));
            if (triangle.layer == LayerBuffer::Additive) frame.target.additiveUsed = true;
        }
        return !triangles.empty();
    }
    Result<bool> shadowRaster(LayerFrame& frame) override
    {
        ++shadowCalls;
        if (shadowRan) {
            frame.target.shadowTested = 12;
            frame.target.shadowHidden = 3;
        }
        return shadowRan;
    }
};

class RecordingSink final : public frameTime::SectionSink {
public:
    std::array<int, frameTime::kSectionCount> calls{};
    void addSection(frameTime::Section section, uint64_t) override { ++calls[static_cast<size_t>(section)]; }
    int count(frameTime::Section section) const { return calls[static_cast<size_t>(section)]; }
};

// A triangle covering the pixels of rows y0..y1 between columns x0 and x1 (at least).
inline SubmittedTriangle coveringTriangle(float x0, float y0, float x1, float y1, float depth = 10.0f)
{
    const float w = x1 - x0;
    const float h = y1 - y0;
    return {{ScreenVertex{x0, y0, depth}, ScreenVertex{x0 + 2.0f * w + 1.0f, y0, depth},
             ScreenVertex{x0, y0 + 2.0f * h + 1.0f, depth}}};
}

class PassScene : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!screen.open("layer pass").ok()) GTEST_SKIP() << "no display";
        state.renderer = screen.renderer.get();
        state.world = &harness.world;
        state.modelCache = &models;
        pass.setSteps(steps);
    }
    void TearDown() override
    {
        shown.reset();
        state.deinit();
        screen.close();
    }

    LayerState& make(uint32_t scale, uint32_t width = 64, uint32_t height = 48)
    {
        EXPECT_TRUE(pass.createTextures(state, scale, width, height).ok());
        auto made = platform::Texture::create(*screen.renderer, platform::TextureFormat::Rgba,
                                              platform::TextureAccess::Target, static_cast<int>(width),
                                              static_cast<int>(height));
        EXPECT_TRUE(made.ok());
        shown.emplace(std::move(made).value());
        return *layerOf(state);
    }

    // Renders one frame into a target cleared blue; the pixels that came out.
    Result<platform::PixelRead> frame(platform::FPoint scroll = {0.0f, 0.0f})
    {
        QM_TRY(screen.renderer->setTarget(&*shown));
        QM_TRY(screen.renderer->setDrawColour({0, 0, 255, 255}));
        QM_TRY(screen.renderer->clear());
        lastStatus = pass.render(state, *screen.renderer, scroll);
        Result<platform::PixelRead> read = screen.renderer->readPixels();
        (void)screen.renderer->setTarget(nullptr);
        return read;
    }

    static bool blue(const platform::PixelRead& read, int x, int y)
    {
        const uint8_t* p = read.rgba.data() + (size_t(y) * size_t(read.width) + size_t(x)) * 4;
        return p[0] == 0 && p[1] == 0 && p[2] == 255;
    }
    static bool allBlue(const platform::PixelRead& read)
    {
        for (int y = 0; y < read.height; ++y)
            for (int x = 0; x < read.width; ++x)
                if (!blue(read, x, y)) return false;
        return true;
    }

    qm::testing::HiddenRenderer screen;
    qm::testing::WorldHarness harness;
    ModelCache models;
    StepDouble steps;
    RecordingSink sections;
    LayerPass pass{RasterPool(nullptr), &sections};
    level::PlayState state;
    std::optional<platform::Texture> shown;
    Status lastStatus;
};

} // namespace qm::layer::scene
