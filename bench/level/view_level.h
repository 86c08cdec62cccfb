// The level of the view benchmarks: 40 anims' sprites over a 1,280 × 960
// background in a hidden window, drawn into a 640 × 480 target and read back
// by a pixel so that the renderer's queued work is counted too.
#pragma once

#include "bench_window.h"

#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "level/play/play_state.h"
#include "level/view/view_draw.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace qm::bench {

constexpr int kSprites = 40;
constexpr uint32_t kBackgroundWidth = 1280;
constexpr uint32_t kBackgroundHeight = 960;

// Each colour byte keeps only the low 8 bits, and alpha is 0 wherever x + y divides by 3, so about
// a third of the pixels are fully transparent and the rest opaque. At (300, 5) the bytes are 44,
// 5, 41 and 255: 300 − 256 = 44, 300 ^ 5 = 297 wraps to 41, and 305 leaves 2 over 3.
inline Result<RgbaImage> patterned(uint32_t width, uint32_t height)
{
    Result<RgbaImage> image = RgbaImage::blank(width, height);
    if (!image) return image;
    uint8_t* pixel = image->bytes().data();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x, pixel += 4) {
            pixel[0] = static_cast<uint8_t>(x);
            pixel[1] = static_cast<uint8_t>(y);
            pixel[2] = static_cast<uint8_t>(x ^ y);
            pixel[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 255);
        }
    return image;
}

// Construction does all the setup and leaves its outcome in `problem`; a benchmark then switches
// `state->showSprites` and calls drawFrame() again and again on the same level. `rules` stands
// before `world` because members are built in declaration order and `world` is built from it.
struct ViewLevel {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> frame;
    std::unique_ptr<level::PlayState> state;
    // Empty once the level is ready to draw. Check it before drawFrame(): when the window fails to
    // open, the constructor returns with `state` still null.
    std::string problem;

    ViewLevel()
    {
        problem = bench::openDrawing("view bench", window, renderer, frame);
        if (!problem.empty()) return;
        state = std::make_unique<level::PlayState>();
        state->world = &world;
        Result<RgbaImage> background = patterned(kBackgroundWidth, kBackgroundHeight);
        if (!background || !state->background.addImage(*renderer, *background)) {
            problem = "no background";
            return;
        }
        addSprites();
    }

    // Members would otherwise be destroyed only after this body, and so after quitVideo(). The
    // resets let go of the textures held by `state` and of the target `frame` first, then of the
    // renderer, then of the window.
    ~ViewLevel()
    {
        state.reset();
        frame.reset();
        renderer.reset();
        window.reset();
        platform::quitVideo();
    }

    void addSprites()
    {
        world.levelName = "bench";
        Class* anim = *world.runtime.makeClass("anim", nullptr);
        for (int i = 0; i < kSprites; ++i) {
            // Eight names serve 40 anims, five to a texture set: i = 3, 11, 19, 27 and 35 all use
            // "s3", and the first of them builds it, with frames 48, 56, 64 and 72 pixels wide.
            const std::string name = std::string("s").append(std::to_string(i % 8));
            if (!state->spriteMap.contains(name)) {
                TextureSet set;
                for (uint32_t f = 0; f < 4; ++f) {
                    Result<RgbaImage> picture = patterned(48 + 8 * f, 64);
                    if (!picture || !set.addImage(*renderer, *picture)) return;
                }
                state->spriteMap.emplace(name, std::move(set));
            }
            ClassRecord record;
            record.initForExtension(".anm");
            record.kind = HostKind::Anim;
            record.drawn = 1;
            Object* object = *world::createObject(world, std::string("a").append(std::to_string(i)), anim, record);
            std::pmr::memory_resource& arena = world.runtime.worldArena();
            // `name` ends with this pass of the loop, so the sprite variable gets a copy of the
            // text in the world's arena.
            const std::string_view sprite = *arena::copyText(arena, name);
            setVar(*object, "sprite", {Value::ofString(sprite), TypeKind::String});
            setVar(*object, "frame", {Value::ofInt(i % 4), TypeKind::Int});
            // The last anim, i = 39, lands at x = 100 + 897 = 997 and y = 120 + 429 = 549, still
            // within the background's size.
            setVar(*object, "pos_x", {Value::ofInt(100 + 23 * i), TypeKind::Int});
            setVar(*object, "pos_y", {Value::ofInt(120 + 11 * i), TypeKind::Int});
        }
    }

    void setVar(Object& object, std::string_view name, VarSlot slot)
    {
        if (Result<VarSlot*> made = object.putVar(world.runtime.worldArena(), name, slot)) **made = slot;
    }

    bool drawFrame()
    {
        if (!renderer->setTarget(&*frame)) return false;
        const bool drawn = view::drawLevel(*state, *renderer, {160.0f, 200.0f}, {320.0f, 240.0f}).ok();
        const platform::Rect corner{0, 0, 1, 1};
        const bool read = renderer->readPixels(&corner).ok();
        // Resetting the target comes first in the chain, so a failed draw or read cannot
        // short-circuit it and leave the renderer pointed at `frame`.
        return renderer->setTarget(nullptr).ok() && drawn && read;
    }
};

inline uint64_t steadyNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The full frame and the background-only frame, timed in turns: `full` and
// `background` set the level up for each. Counts the microseconds of each
// and their ratio; false after a failed frame (the state is told).
template <class Full, class Background>
bool timeInTurns(benchmark::State& state, ViewLevel& level, Full full, Background background)
{
    double fullNs = 0.0;
    double backgroundNs = 0.0;
    for (auto _ : state) {
        full();
        // The clock starts after the setup call, so switching the sprites is not counted. The
        // library's own time for a round spans both frames; these two sums tell them apart.
        uint64_t start = steadyNs();
        if (!level.drawFrame()) {
            state.SkipWithError("a frame failed");
            return false;
        }
        fullNs += static_cast<double>(steadyNs() - start);
        background();
        start = steadyNs();
        if (!level.drawFrame()) {
            state.SkipWithError("a frame failed");
            return false;
        }
        backgroundNs += static_cast<double>(steadyNs() - start);
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // Nanoseconds over rounds, then over 1,000: 6,000,000 ns in 3 rounds give 2,000 µs a frame.
    state.counters["frame_us"] = fullNs / rounds / 1000.0;
    state.counters["background_us"] = backgroundNs / rounds / 1000.0;
    state.counters["ratio_to_background"] = backgroundNs > 0.0 ? fullNs / backgroundNs : 0.0;
    return true;
}

} // namespace qm::bench
