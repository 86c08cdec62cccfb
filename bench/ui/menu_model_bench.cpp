// The main menu's frame with a model of 5,000 triangles in 8 materials,
// skinned over four nodes and animated: each frame picks the animation's
// frame, skins the meshes and builds their vertices in the screen's scratch
// memory. Beside it, the same frame and textures with the model's vertices
// built once, before the rounds (goal: x_prebuilt at most 1.3, the least
// round of each taken from interleaved batches). Every allocation of the
// program is counted: later_allocations, those the frame's drawing makes
// after the first frame, stays 0 (counted outside the sanitizer build). The
// renderer's queued work is counted by reading one pixel.
#include "ui/screens/menu_model.h"
#include "ui/screens/menu_screen.h"

#include "bench_rounds.h"
#include "counting_new.h"
#include "bench_window.h"
#include "fixtures/model_writer.h"
#include "level/models/model_frames.h"
#include "loaders/store/io.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <vector>


namespace {

using namespace qm;

constexpr uint32_t kMaterials = 8;
constexpr uint32_t kColumns = 25; // quads across a material, each with a tip above the top row
constexpr uint32_t kRows = 12;    // 25 × 12 quads and 25 tips: 625 triangles a material
constexpr uint32_t kNodes = 4;
constexpr uint32_t kFrames = 30;

uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

// Material m is a grid of 7 × 7 units, the eight in two rows of four about
// the origin, each under the node of its column; its vertices weigh 70 % on
// that node and 30 % on the next, the nodes swaying about the z axis
// through their rest points frame by frame.
fixtures::ModelFiles benchModel()
{
    std::vector<std::array<float, 3>> nodes;
    for (uint32_t n = 0; n < kNodes; ++n) nodes.push_back({-10.5f + 7.0f * static_cast<float>(n), 0.0f, 0.0f});
    fixtures::MeshWriter mesh;
    mesh.name("menu").joints(nodes).values(bits(0.0f), bits(0.0f), 0).value(bits(10.0f));
    for (uint32_t m = 0; m < kMaterials; ++m) {
        const float left = -14.0f + 7.0f * static_cast<float>(m % 4), top = 7.0f - 7.0f * static_cast<float>(m / 4);
        const float cell = 7.0f / kColumns, row = 6.0f / kRows;
        std::vector<fixtures::MeshVertex> vertices;
        std::vector<std::array<uint16_t, 3>> triangles;
        const auto vertex = [&](float x, float y, float u, float v) {
            vertices.push_back({{bits(x), bits(y), bits(0.0f), bits(u), bits(v)}, 0});
        };
        for (uint32_t r = 0; r <= kRows; ++r)
            for (uint32_t c = 0; c <= kColumns; ++c)
                vertex(left + cell * static_cast<float>(c), top - 1.0f - row * static_cast<float>(r),
                       static_cast<float>(c) / kColumns, static_cast<float>(r) / kRows);
        const auto at = [](uint32_t r, uint32_t c) { return static_cast<uint16_t>(r * (kColumns + 1) + c); };
        for (uint32_t r = 0; r < kRows; ++r)
            for (uint32_t c = 0; c < kColumns; ++c) {
                triangles.push_back({at(r, c), at(r, c + 1), at(r + 1, c + 1)});
                triangles.push_back({at(r, c), at(r + 1, c + 1), at(r + 1, c)});
            }
        for (uint32_t c = 0; c < kColumns; ++c) {
            const auto tip = static_cast<uint16_t>(vertices.size());
            vertex(left + cell * (static_cast<float>(c) + 0.5f), top, (static_cast<float>(c) + 0.5f) / kColumns, 0.0f);
            triangles.push_back({at(0, c), tip, at(0, c + 1)});
        }
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        std::vector<std::pair<uint32_t, float>> weights;
        for (uint32_t v = 0; v < vertices.size(); ++v) {
            ranges.push_back({2 * v, 2 * v + 2});
            weights.push_back({m % kNodes, 70.0f});
            weights.push_back({(m + 1) % kNodes, 30.0f});
        }
        mesh.part().partName("part").vertices(vertices).influences(ranges).weights(weights).triangles16(triangles);
        mesh.texture("menu" + std::to_string(m) + ".3df");
    }
    std::vector<std::array<float, 12>> matrices;
    for (uint32_t frame = 0; frame < kFrames; ++frame)
        for (uint32_t n = 0; n < kNodes; ++n) {
            const float angle = 0.2f * std::sin(0.2f * static_cast<float>(frame + n));
            const float c = std::cos(angle), s = std::sin(angle);
            const float px = nodes[n][0], py = nodes[n][1];
            matrices.push_back({c, s, 0, -s, c, 0, 0, 0, 1, px - (c * px - s * py), py - (s * px + c * py), 0});
        }
    const std::vector<fixtures::AnimationSpec> animations = {{"menu", 0, kFrames - 1, 0, {}}};
    return {mesh.take(), fixtures::aniFile(animations), fixtures::bfrMatrices(matrices, kNodes)};
}

// A 64 × 64 texture of two colours in squares of 8.
std::optional<platform::Texture> checkerTexture(platform::Renderer& renderer, uint32_t seed)
{
    std::vector<uint8_t> rgba(size_t{64} * 64 * 4);
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 64; ++x) {
            uint8_t* p = &rgba[(y * 64 + x) * 4];
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = static_cast<uint8_t>(light ? 200 : 40 + seed * 20);
            p[1] = static_cast<uint8_t>(light ? 180 - seed * 10 : 60);
            p[2] = static_cast<uint8_t>(light ? 90 + seed * 15 : 30);
            p[3] = 255;
        }
    Result<platform::Texture> made = platform::Texture::fromRgba(renderer, 64, 64, rgba);
    if (!made) return std::nullopt;
    return std::move(made).value();
}

// The model's vertices and indices at one frame, as the screen lays them out.
struct PrebuiltMesh {
    std::vector<platform::Vertex> vertices;
    std::vector<int> indices;
};

std::vector<PrebuiltMesh> prebuild(const CachedModel& model, uint32_t frame)
{
    std::pmr::monotonic_buffer_resource memory;
    const auto meshes = modelFrames::framePositions(memory, model, frame);
    std::vector<PrebuiltMesh> out;
    if (!meshes) return out;
    const float s = ui::menuModelScale(model);
    const std::array<float, 3> offset = model.offset();
    for (size_t m = 0; m < meshes->size(); ++m) {
        const ModelPart& part = model.model.parts[m];
        PrebuiltMesh& mesh = out.emplace_back();
        for (size_t v = 0; v < (*meshes)[m].size(); ++v) {
            const modelFrames::Position& p = (*meshes)[m][v];
            mesh.vertices.push_back({{320.0f + s * (p[0] + offset[0]), 240.0f - s * (p[1] + offset[1])},
                                     {1.0f, 1.0f, 1.0f, 1.0f},
                                     {std::bit_cast<float>(part.vertices[v][3]), std::bit_cast<float>(part.vertices[v][4])}});
        }
        for (const auto& triangle : part.triangles)
            for (const uint32_t corner : triangle) mesh.indices.push_back(static_cast<int>(corner));
    }
    return out;
}

void BM_MenuModelFrame(benchmark::State& state)
{
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> target;
    if (const std::string problem = bench::openDrawing("menu model bench", window, renderer, target);
        !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const fixtures::ModelFiles files = benchModel();
    Result<Model> decoded = model::decode(files.mesh, files.animations, files.boneFrames);
    Result<CachedModel> prepared = decoded ? modelCache::prepare(std::move(decoded).value()) : decoded.error();
    if (!prepared) {
        state.SkipWithError("no model");
        return;
    }
    const CachedModel model = std::move(prepared).value();
    size_t triangles = 0;
    for (const ModelPart& part : model.model.parts) triangles += part.triangles.size();

    // The menu's assets: the light, glow plate, flare and lenses as flat
    // pictures, the model's materials already loaded.
    {
        auto assets = std::make_unique<ui::GameAssets>(systemIo());
        assets->blendModes = platform::kCustomBlendModes;
        for (size_t picture = 1; picture <= 5; ++picture) assets->pictures[picture] = checkerTexture(*renderer, 9);
        for (uint32_t m = 0; m < kMaterials; ++m) assets->runtime.sceneTextures[m] = checkerTexture(*renderer, m);
        assets->runtime.modelShown = true;
        ui::MenuState& menuState = assets->menu;
        menuState.open = true;
        ui::Menu menu(menuState, nullptr, nullptr, {});
        const ui::MenuMotion motion;
        effects::ScratchArena scratch;
        ui::MenuScreenParts parts{.pointer = {300.0f, 200.0f}, .model = &model, .animation = "menu", .scratch = &scratch};
        ui::MenuScreenParts bare = parts;
        bare.model = nullptr;
        const std::vector<PrebuiltMesh> prebuilt = prebuild(model, 7);

        const auto finish = [&] {
            const platform::Rect corner{0, 0, 1, 1};
            return renderer->readPixels(&corner).ok();
        };
        uint64_t drawingAllocations = 0; // of the frame's drawing, not of the pixel read
        const auto frame = [&] {
            parts.nowMs += 33;
            const uint64_t before = bench::heapAllocations.load();
            const bool drawn = ui::drawMenuScreen(*renderer, *assets, menu, menuState, motion, parts).ok();
            drawingAllocations += bench::heapAllocations.load() - before;
            return drawn && finish();
        };
        const auto reference = [&] {
            bool drawn = ui::drawMenuScreen(*renderer, *assets, menu, menuState, motion, bare).ok();
            for (size_t m = 0; m < prebuilt.size(); ++m) {
                platform::Texture& texture = *assets->runtime.sceneTextures[m];
                static_cast<void>(texture.setBlendMode(assets->blendModes[3]));
                static_cast<void>(texture.setColourMod(1.0f, 1.0f, 1.0f));
                drawn = drawn && renderer->geometry(&texture, prebuilt[m].vertices, prebuilt[m].indices).ok();
            }
            return drawn && finish();
        };
        if (prebuilt.size() != kMaterials || !renderer->setTarget(&*target) || !frame() || !reference()) {
            state.SkipWithError("the drawing failed");
        } else {
            drawingAllocations = 0;
            for (auto _ : state) benchmark::DoNotOptimize(frame());
            const bench::RoundMinima least = bench::interleavedMinima(frame, reference, 10, 20);
            state.counters["later_allocations"] = static_cast<double>(drawingAllocations);
            state.counters["triangles"] = static_cast<double>(triangles);
            state.counters["x_prebuilt"] = least.ratio();
            state.counters["frame_us"] = least.subject * 1e6;
            state.counters["prebuilt_us"] = least.reference * 1e6;
        }
        static_cast<void>(renderer->setTarget(nullptr));
    }
    target.reset();
    renderer.reset();
    window.reset();
    platform::quitVideo();
}

} // namespace

BENCHMARK(BM_MenuModelFrame)->Unit(benchmark::kMicrosecond);
