// The frame loop's own cost, with the world and the drawing faked: one pass
// as a share of a 60 fps frame; the pacer's period error over 600 frames at
// 60 fps on the real clock; the worst pass after a 2 s stall beside a plain
// pass; and the gamma pass over a read-back target at render scale 1 and 4
// beside a memcpy of the same pixels.
#include "bench_rounds.h"
#include "app/loop/frame_loop.h"
#include "app/loop/gamma.h"
#include "core/world/world.h"
#include "level/sim/world_tick.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace qm;
using namespace qm::app;

uint64_t steadyNs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// A platform with no window: the clock is either the real one or a fake that
// moves only when the loop waits or the benchmark stalls it.
class BenchPlatform final : public LoopPlatform {
public:
    explicit BenchPlatform(bool realClock) : real_(realClock) {}

    uint64_t fakeNs = 1'000'000'000;

    uint64_t ticksNs() override { return real_ ? steadyNs() : fakeNs; }
    uint64_t ticksMs() override { return ticksNs() / 1'000'000; }
    uint64_t performanceCounter() override { return ticksNs(); }
    uint64_t performanceFrequency() override { return 1'000'000'000; }
    void delayPreciseNs(uint64_t ns) override
    {
        if (!real_) {
            fakeNs += ns;
            return;
        }
        // Sleep most of it, then spin the last millisecond.
        const uint64_t end = steadyNs() + ns;
        if (ns > 2'000'000) std::this_thread::sleep_for(std::chrono::nanoseconds(ns - 1'500'000));
        while (steadyNs() < end) {
        }
    }
    WindowState windowState() override { return {}; }
    bool textInputActive() override { return false; }
    void setTextInput(bool) override {}
    bool cursorVisible() override { return false; }
    void hideCursor() override {}
    Result<EventPass> pumpEvents() override { return EventPass{true, false}; }
    void pushEvent(const ScriptEvent&) override {}
    uint32_t keyFromName(std::string_view) override { return 0; }
    platform::FPoint renderToWindow(platform::FPoint p) override { return p; }
    Status makePath(std::string_view) override { return success(); }

private:
    bool real_;
};

class BenchLevel final : public level::LevelSession {
public:
    level::PlayClock clock;
    uint64_t ticks = 0;
    World* world = nullptr;  // none: the tick is free
    bool inPlay() const override { return true; }
    level::PlayClock& playClock() override { return clock; }
    const void* worldIdentity() const override { return this; }
    uint64_t tickCount() const override { return ticks; }
    Status tick() override
    {
        ++ticks;
        return world ? level::tick(*world) : success();
    }
    void cameraStep() override {}
    Status idleChatter(uint32_t) override { return success(); }
    Status updateSounds(float, float) override { return success(); }
    void showExperienceGains() override {}
    bool scriptletRunning() const override { return false; }
    level::BattleView battle() const override { return {}; }
    bool safeKeypadShown() const override { return false; }
    std::vector<level::VideoRequest> takeRequestedVideos() override { return {}; }
    bool creditsRequested() const override { return false; }
    void clearCreditsRequest() override {}
    void appendSoundRequest(std::string_view) override {}
    void stopLevelSounds() override {}
    void restoreLevelSounds(bool) override {}
    void takeDefaultTarget() override {}
    std::string pendingSwitch() const override { return {}; }
    void clearPendingSwitch() override {}
    bool backLevel() override { return false; }
    bool usesTransition(std::string_view) const override { return false; }
    bool currentLevelIsCombat() const override { return false; }
    Status switchTo(std::string_view) override { return success(); }
    void unloadGame() override {}
};

class SilentMixer final : public audio::Mixer {
public:
    void mix(std::span<float> out) override { std::fill(out.begin(), out.end(), 0.0f); }
    Result<uint32_t> play(audio::VoiceGroup, const audio::Sound&, bool, float, float) override { return 1u; }
    bool hasVoice(uint32_t) const override { return false; }
    audio::Voice* findVoice(uint32_t) override { return nullptr; }
    uint32_t groupVoiceCount(audio::VoiceGroup) const override { return 0; }
    void removeVoice(uint32_t) override {}
    void removeGroup(audio::VoiceGroup) override {}
    float& groupVolume(audio::VoiceGroup) override { return volume_; }

private:
    float volume_ = 1.0f;
};

// The device plays 44,100 frames a second of the platform's clock.
class DrainingStream final : public AudioStream {
public:
    explicit DrainingStream(LoopPlatform& clock) : clock_(clock), lastNs_(clock.ticksNs()) {}
    int64_t queued = 0;
    int64_t queuedBytes() override
    {
        const uint64_t now = clock_.ticksNs();
        const int64_t played = static_cast<int64_t>((now - lastNs_) * 44'100 / 1'000'000'000) * 8;
        if (played > 0) {
            lastNs_ = now;
            queued = std::max<int64_t>(0, queued - played);
        }
        return queued;
    }
    bool put(std::span<const float> samples) override
    {
        queued += static_cast<int64_t>(samples.size() * sizeof(float));
        return true;
    }
    void pauseDevice() override {}
    void resumeDevice() override {}

private:
    LoopPlatform& clock_;
    uint64_t lastNs_;
};

class NullDrawing final : public ui::FrameDrawing {
public:
    void prepare() override {}
    Status drawFrame() override { return success(); }
    void drawDebugText(std::string_view, float, float) override {}
};

class NullPresenter final : public FramePresenter {
public:
    Result<TargetPixels> readTarget() override { return TargetPixels{}; }
    Status drawOverTarget(const TargetPixels&) override { return success(); }
    Status captureFrame(std::string_view) override { return success(); }
    Status presentTarget() override { return success(); }
    Status captureWindow(std::string_view) override { return success(); }
    Status presentToScreen() override { return success(); }
};

struct Rig {
    explicit Rig(bool realClock) : platform(realClock), stream(platform), stats(1'000'000'000)
    {
        app.platform = &platform;
        app.play.level = &level;
        app.presentation.drawing = &drawing;
        app.presentation.presenter = &presenter;
        app.sound.mixer = &mixer;
        app.sound.live = true;
        app.perf.stats = &stats;
        app.run.playMode = true;
        context.stream = &stream;
    }
    BenchPlatform platform;
    BenchLevel level;
    SilentMixer mixer;
    DrainingStream stream;
    NullDrawing drawing;
    NullPresenter presenter;
    perf::PerfStats stats;
    App app;
    FrameLoopContext context;
};

constexpr double kFrameBudgetNs = 1e9 / 60.0;

// One pass on a fake clock: events, one world step, audio top-up, a drawn and
// presented frame, statistics; the limiter's wait costs nothing here.
void BM_FramePass(benchmark::State& state)
{
    Rig rig(false);
    rig.app.settings.fpsLimit = 30; // one 33 ms step per pass
    FrameLoop loop(rig.app, rig.context, nullptr);
    const uint64_t start = steadyNs();
    for (auto _ : state) benchmark::DoNotOptimize(loop.runPass());
    const double perPassNs = static_cast<double>(steadyNs() - start) /
                             static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pass_ns"] = perPassNs;
    state.counters["share_of_60fps_frame"] = perPassNs / kFrameBudgetNs;
}
BENCHMARK(BM_FramePass);

// 600 frames at 60 fps on the real clock: the mean and worst distance of the
// frame interval from 1/60 s, and the whole run against 10 s.
void BM_PacerPeriodError(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig(true);
        rig.app.settings.fpsLimit = 60;
        FrameLoop loop(rig.app, rig.context, nullptr);
        const int frames = qm::bench::rounds(600);
        std::vector<uint64_t> starts;
        starts.reserve(static_cast<size_t>(frames) + 1);
        for (int i = 0; i <= frames; ++i) {
            starts.push_back(steadyNs());
            benchmark::DoNotOptimize(loop.runPass());
        }
        const double period = 1e9 / 60.0;
        double sumError = 0.0;
        double worstError = 0.0;
        for (size_t i = 1; i < starts.size(); ++i) {
            const double error = std::fabs(static_cast<double>(starts[i] - starts[i - 1]) - period);
            sumError += error;
            worstError = std::max(worstError, error);
        }
        state.counters["mean_error_us"] = sumError / frames / 1000.0;
        state.counters["worst_error_us"] = worstError / 1000.0;
        state.counters["run_vs_10s"] = static_cast<double>(starts.back() - starts.front()) / 1e10;
    }
}
BENCHMARK(BM_PacerPeriodError)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pass that follows a 2 s stall catches up 60 world steps (and at most 30
// camera steps) and refills the drained audio stream; shown against the plain
// pass after it, once with a free world tick (the loop's own share) and once
// with the real tick of an empty level beside it.
struct StallTimes {
    double stallNs = 0.0;
    double plainNs = 0.0;
};

void stallPass(Rig& rig, FrameLoop& loop, StallTimes& times)
{
    rig.platform.fakeNs += 2'000'000'000;
    uint64_t start = steadyNs();
    benchmark::DoNotOptimize(loop.runPass());
    times.stallNs += static_cast<double>(steadyNs() - start);
    start = steadyNs();
    benchmark::DoNotOptimize(loop.runPass());
    times.plainNs += static_cast<double>(steadyNs() - start);
}

void BM_WorstPassAfterStall(benchmark::State& state)
{
    Rig free(false);
    Rig real(false);
    rules::RulesState rules;
    World world(rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
    real.level.world = &world;
    free.app.settings.fpsLimit = real.app.settings.fpsLimit = 60;
    FrameLoop freeLoop(free.app, free.context, nullptr);
    FrameLoop realLoop(real.app, real.context, nullptr);
    for (int i = 0; i < 10; ++i) {
        (void)freeLoop.runPass();
        (void)realLoop.runPass();
    }
    StallTimes freeTimes;
    StallTimes realTimes;
    for (auto _ : state) {
        stallPass(free, freeLoop, freeTimes);
        stallPass(real, realLoop, realTimes);
    }
    const double passes = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["stall_pass_ns"] = freeTimes.stallNs / passes;
    state.counters["plain_pass_ns"] = freeTimes.plainNs / passes;
    state.counters["ratio"] = freeTimes.plainNs > 0.0 ? freeTimes.stallNs / freeTimes.plainNs : 0.0;
    state.counters["empty_level_stall_pass_ns"] = realTimes.stallNs / passes;
    state.counters["empty_level_vs_free_tick"] = freeTimes.stallNs > 0.0 ? realTimes.stallNs / freeTimes.stallNs : 0.0;
}
BENCHMARK(BM_WorstPassAfterStall);

// The gamma pass over a read-back target: render scale 1 is 640 × 480, 4 is
// 2560 × 1920. The reference is a memcpy of the pixels, as the read-back is.
void BM_GammaPass(benchmark::State& state)
{
    const size_t scale = static_cast<size_t>(state.range(0));
    const size_t bytes = 640 * scale * 480 * scale * 4;
    std::vector<uint8_t> target(bytes, 0x5A);
    std::vector<uint8_t> readBack(bytes);
    GammaState gamma;
    gamma.gamma = 140.0f;
    gamma.prepareTable();

    const uint64_t copyStart = steadyNs();
    constexpr int kCopies = 20;
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(readBack.data(), target.data(), bytes);
        benchmark::ClobberMemory();
    }
    const double memcpyNs = static_cast<double>(steadyNs() - copyStart) / kCopies;

    const uint64_t start = steadyNs();
    for (auto _ : state) {
        std::memcpy(readBack.data(), target.data(), bytes);
        applyGamma(gamma.table, readBack);
        benchmark::ClobberMemory();
    }
    const double passNs = static_cast<double>(steadyNs() - start) /
                          static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["memcpy_ns"] = memcpyNs;
    state.counters["ratio_to_memcpy"] = memcpyNs > 0.0 ? passNs / memcpyNs : 0.0;
}
BENCHMARK(BM_GammaPass)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
