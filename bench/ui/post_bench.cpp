// The post-processing chain over a 2,560 × 1,920 picture: each step (a grade,
// a vignette, scanlines) beside copying the picture once with memcpy, the
// least times of interleaved batches of each compared (the
// ui tests hold each step to its formula rounded with std::round); and apart
// from the steps, reading such a target back and uploading and drawing the
// picture through a streaming texture.
#include "ui/screens/post_steps.h"

#include "bench_rounds.h"
#include "bench_window.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace qm;

constexpr uint32_t kPostWidth = 2560;
constexpr uint32_t kPostHeight = 1920;

// A picture of every byte value in every channel, in a scrambled order;
// made once, each benchmark taking a copy.
const std::vector<uint8_t>& postPicture()
{
    static const std::vector<uint8_t> picture = [] {
        std::vector<uint8_t> rgba(size_t{kPostWidth} * kPostHeight * 4);
        uint32_t seed = 12345;
        for (uint8_t& byte : rgba) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(seed >> 16);
        }
        return rgba;
    }();
    return picture;
}

rows::PostStep postStep(rows::PostProgram program, float k, float red, float green, float blue)
{
    rows::PostStep step;
    step.program = program;
    step.k = k;
    step.rgb = {red, green, blue};
    return step;
}

// The step at the width given (0: the widest), where the processor has it.
void postStepBench(benchmark::State& state, const rows::PostStep& step, uint32_t lanes = 0)
{
    ui::limitPostLanes(lanes == 0 ? 16 : lanes);
    if (lanes != 0 && ui::postLanes() != lanes) {
        ui::limitPostLanes(16);
        state.SkipWithError("the processor lacks these lanes");
        return;
    }
    std::vector<uint8_t> picture = postPicture();
    std::vector<uint8_t> copy(picture.size());
    const auto apply = [&] {
        ui::applyPostStep({picture, kPostWidth, kPostHeight}, step);
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    };
    const auto reference = [&] {
        std::memcpy(copy.data(), picture.data(), picture.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) apply();
    const bench::RoundMinima minima = bench::interleavedMinima(apply, reference, 2, 15);
    state.counters["step_ms"] = minima.subject * 1e3;
    state.counters["memcpy_ms"] = minima.reference * 1e3;
    state.counters["x_memcpy"] = minima.ratio();
    ui::limitPostLanes(16);
}

void BM_PostGrade(benchmark::State& state)
{
    postStepBench(state, postStep(rows::PostProgram::Grade, 0.6f, 1.1f, 0.95f, 0.85f),
                  static_cast<uint32_t>(state.range(0)));
}
void BM_PostVignette(benchmark::State& state)
{
    postStepBench(state, postStep(rows::PostProgram::Vignette, 0.8f, 1.0f, 1.0f, 1.0f),
                  static_cast<uint32_t>(state.range(0)));
}
void BM_PostScanlines(benchmark::State& state)
{
    postStepBench(state, postStep(rows::PostProgram::Scanlines, 0.5f, 1.0f, 1.0f, 1.0f));
}

// The reference alone, for its own times beside the steps' in a report.
void BM_PostMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& picture = postPicture();
    std::vector<uint8_t> copy(picture.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), picture.data(), picture.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

// A hidden window with a 2,560 × 1,920 target and a streaming texture of that size.
struct PostTarget {
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> frame;
    std::optional<platform::Texture> target;
    std::optional<platform::Texture> streaming;
    std::string problem;

    PostTarget()
    {
        problem = bench::openDrawing("post bench", window, renderer, frame);
        if (!problem.empty()) return;
        Result<platform::Texture> made = platform::Texture::create(
            *renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Target, kPostWidth, kPostHeight);
        Result<platform::Texture> stream = platform::Texture::create(
            *renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Streaming, kPostWidth, kPostHeight);
        if (!made || !stream) {
            problem = "no large textures";
            return;
        }
        target = std::move(made).value();
        streaming = std::move(stream).value();
        if (!renderer->setTarget(&*target)) problem = "no large target";
    }
    ~PostTarget()
    {
        if (renderer) static_cast<void>(renderer->setTarget(nullptr));
        streaming.reset();
        target.reset();
        frame.reset();
        renderer.reset();
        window.reset();
        platform::quitVideo();
    }
    PostTarget(const PostTarget&) = delete;
    PostTarget& operator=(const PostTarget&) = delete;
};

void BM_PostReadBack(benchmark::State& state)
{
    PostTarget post;
    if (!post.problem.empty()) {
        state.SkipWithError(post.problem.c_str());
        return;
    }
    for (auto _ : state) {
        Result<platform::PixelRead> read = post.renderer->readPixels();
        benchmark::DoNotOptimize(read.ok());
    }
}

void BM_PostUploadAndDraw(benchmark::State& state)
{
    PostTarget post;
    if (!post.problem.empty()) {
        state.SkipWithError(post.problem.c_str());
        return;
    }
    const std::vector<uint8_t>& picture = postPicture();
    const platform::Rect corner{0, 0, 1, 1};
    for (auto _ : state) {
        const bool drawn = post.streaming->update(nullptr, picture.data(), static_cast<int>(kPostWidth * 4)).ok() &&
                           post.renderer->copy(*post.streaming, nullptr, nullptr).ok() &&
                           post.renderer->readPixels(&corner).ok();
        benchmark::DoNotOptimize(drawn);
    }
}

} // namespace

BENCHMARK(BM_PostMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostGrade)->Unit(benchmark::kMillisecond)->ArgName("lanes")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_PostVignette)->Unit(benchmark::kMillisecond)->ArgName("lanes")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_PostScanlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostUploadAndDraw)->Unit(benchmark::kMillisecond);
