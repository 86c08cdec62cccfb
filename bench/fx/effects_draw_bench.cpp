// One frame of the effects pass over a busy battle in a level that is not a
// classic battle level (bursts, sprite chains, ribbons, emitters, tracers,
// after-images, morph glows) into a 640 × 480 target, beside one geometry
// call of the chains' and tracers' 8,070 vertices (ratio), and beside one of
// as many vertices as the pass hands the renderer (ratio_same_vertices): the
// ratios say what the pass costs over the vertices it draws. The pass's
// geometry calls and vertices per frame are reported (the tracer models,
// drawn past the quad batch, add one call and 4 vertices each). Heap
// allocations inside the pass are counted through a replaced operator new.
#include "bench_rounds.h"
#include "bench_window.h"
#include "counting_new.h"
#include "core/world/world.h"
#include "fixtures/model_writer.h"
#include "fx/draw/effects_pass.h"
#include "level/models/model_cache.h"
#include "level/play/play_state.h"
#include "level/textures/image_textures.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "loaders/graphics/rgba_image.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>



namespace {

using namespace qm;

// Fills a World's effect lists by hand, draws them through the effects pass into an off-screen
// frame, and times that beside bare geometry calls. Sources answers the model and texture caches
// from memory; the caches feed the sprite and image textures, which the play state hands to the
// pass. One frame has to be drawn before anything is measured, because it loads the sprites and
// gives the vertex count from which the second reference list is built. The timed frames, of the
// pass and of both references, end with a pixel read-back, so they are compared on equal terms.
constexpr uint32_t kChains = 10;
constexpr uint32_t kChainSprites = 201;
constexpr uint32_t kTracers = 8;
constexpr uint32_t kRingVertices = 4;

// The sprites and the tracer model, held in memory.
struct Sources {
    fixtures::ModelFiles tracer = fixtures::ringModel();

    // The context is the Sources object that models() passed along. There is a single model; any
    // other name gets NotFound.
    static Result<Model> load(void* context, std::string_view name)
    {
        auto& self = *static_cast<Sources*>(context);
        if (name != "chaingun") return Error::NotFound;
        return model::decode(self.tracer.mesh, self.tracer.animations, self.tracer.boneFrames);
    }
    // No name fails here: two names get four frames under [alpha], and all others get two under
    // [add].
    static Result<DscFile> readDsc(void*, std::string_view name)
    {
        const std::string text = name == "redcircle" || name == "flare1" ? "[alpha]\nf0.3df\nf1.3df\nf2.3df\nf3.3df\n"
                                                                          : "[add]\nf0.3df\nf1.3df\n";
        DscFile file;
        file.bytes.assign(text.begin(), text.end());
        // Parsed from the bytes that `file` keeps rather than from `text`, which ends with this
        // call.
        file.list = model::parseDsc(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
        return file;
    }
    static std::optional<RgbaImage> picture(void*, std::string_view)
    {
        Result<RgbaImage> image = RgbaImage::blank(16, 16);
        if (!image) return std::nullopt;
        // The bytes run from 40 to 219 and then start again, so they fit a byte and no channel is
        // 0, alpha included.
        for (size_t i = 0; i < image->bytes().size(); ++i) image->bytes()[i] = static_cast<uint8_t>(40 + i % 180);
        return std::move(image).value();
    }
    // A chain of one level, the picture itself.
    static std::optional<std::vector<RgbaImage>> mips(void* context, std::string_view name)
    {
        std::optional<RgbaImage> level = picture(context, name);
        if (!level) return std::nullopt;
        std::vector<RgbaImage> levels;
        levels.push_back(std::move(*level));
        return levels;
    }
    // Both sources carry a pointer to this object, so it must neither move nor end while a cache
    // may still load from it.
    ModelAssetSource models() { return {this, &load, &readDsc, nullptr}; }
    TextureAssetSource textures() { return {this, &mips, &picture}; }
};

// Owns the whole drawing set-up. The play state and the caches hold plain pointers into it, so it
// is built in place and not moved.
struct BusyBattle {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    Sources sources;
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> frame;
    std::unique_ptr<ModelCache> models;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<SpriteTextures> sprites;
    std::unique_ptr<ImageTextures> images;
    level::PlayState state;
    effects::EffectsPass pass;
    std::vector<platform::Vertex> vertices;
    std::vector<platform::Vertex> drawnVertices;  // as many as the pass draws
    // Empty when the battle is ready to draw. Otherwise the constructor stopped early, and the
    // caches and textures are null.
    std::string problem;

    BusyBattle()
    {
        problem = bench::openDrawing("effects bench", window, renderer, frame);
        if (!problem.empty()) return;
        models = std::make_unique<ModelCache>(sources.models());
        textures = std::make_unique<TextureCache>(sources.textures());
        sprites = std::make_unique<SpriteTextures>(*renderer, *models, *textures);
        images = std::make_unique<ImageTextures>(*renderer, *textures);
        state.renderer = &*renderer;
        state.world = &world;
        state.modelCache = models.get();
        state.spriteTextures = sprites.get();
        state.imageTextures = images.get();
        fill();
    }

    ~BusyBattle()
    {
        // The order matters: textures go while their renderer lives, then the frame, the renderer
        // and the window, and the video system last. The tests are needed because the constructor
        // may have stopped before making these two.
        if (images) images->releaseTextures();
        if (sprites) sprites->releaseTextures();
        frame.reset();
        renderer.reset();
        window.reset();
        platform::quitVideo();
    }

    // Appends to the World's lists without clearing them, so it is called once only; a second call
    // would double the battle.
    void fill()
    {
        EffectLists& lists = world.effects;
        for (uint32_t b = 0; b < 20; ++b) {
            ParticleBurst burst;
            burst.origin = {100.0f + 20.0f * float(b), 300.0f, 0.0f};
            burst.count = kBurstParticles;
            // Every other burst is a flare, ten of the twenty.
            burst.isFlare = b & 1;
            for (uint32_t p = 0; p < kBurstParticles; ++p) {
                // Spreads the particles without a random generator, so each run draws the same
                // picture. Particle 20 stands at 1, 3, 0.
                burst.particles[p].position = {float(p % 13) - 6.0f, float(p % 7) - 3.0f, float(p % 5) * 10.0f};
                burst.particles[p].size = 20.0f;
            }
            lists.particleBursts.push_back(burst);
        }
        for (uint32_t c = 0; c < kChains; ++c) {
            Beam beam;
            beam.sprite = effectName("blaster");
            beam.start = {0.0f, 40.0f * float(c), 0.0f};
            beam.end = {10000.0f, 40.0f * float(c), 0.0f};
            // About 66.7, which times 0.15 is 10 again.
            beam.size = 10.0f / 0.15f;  // width 10 at the level scale
            lists.beams.push_back(beam);
        }
        for (uint32_t r = 0; r < 4; ++r) {
            Ribbon ribbon;
            ribbon.sprite = effectName("ribbon");
            ribbon.width = 12.0f;
            ribbon.pointCount = kRibbonPoints;
            for (uint32_t p = 0; p < kRibbonPoints; ++p) ribbon.points[p] = {float(p), 100.0f * float(r), 20.0f};
            lists.ribbons.push_back(ribbon);
        }
        for (uint32_t e = 0; e < 6; ++e) {
            Emitter emitter;
            emitter.fixedPoint = {200.0f + 50.0f * float(e), 200.0f, 0.0f};
            emitter.ownChannels = 1;
            for (uint32_t p = 0; p < 60; ++p) emitter.particles.push_back({{float(p), float(e), 10.0f}, {}, p});
            lists.emitters.push_back(std::move(emitter));
        }
        for (uint32_t t = 0; t < kTracers; ++t) {
            Projectile tracer;
            tracer.spriteName = effectName("tracer");
            tracer.bullet = true;
            tracer.pos = {300.0f + 10.0f * float(t), 100.0f, 40.0f};
            // A direction of length 1, since 0.36 and 0.64 add up to 1, so the speed alone says
            // how far the tracer goes.
            tracer.dir = {0.6f, 0.8f, 0.0f};
            tracer.speed = 30.0f;
            lists.projectiles.push_back(tracer);
            AfterImage trail;
            trail.sprite = effectName("trail");
            trail.size = 30.0f;
            trail.alphaFactor = 0.8f;
            trail.count = kTrailSlots;
            lists.afterImages.push_back(trail);
        }
        for (uint32_t m = 0; m < 4; ++m) {
            MorphGlow glow;
            glow.x = 150.0f * float(m);
            glow.intensity = 200;
            lists.morphs.push_back(glow);
        }
        // The reference: as many vertices as the pass draws now, in one call.
        const size_t count = size_t{kChains} * kChainSprites * 4 + size_t{kTracers} * kRingVertices;
        // Points scattered over the 640 by 480 target: vertex 100 lies at 100, 220, because 700
        // wraps round at 480.
        for (size_t i = 0; i < count; ++i)
            vertices.push_back({{float(i % 640), float((i * 7) % 480)}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f}});
        // The geometry call takes whole triangles, so the count must divide by three: 10 × 201 × 4
        // + 8 × 4 is 8,072, and two are dropped.
        vertices.resize(count - count % 3);
    }

    // The reference of the pass's own vertex count, known after a frame.
    void countDrawn(size_t count)
    {
        // The same pattern as in fill(), so that the two references differ only in their number of
        // vertices.
        for (size_t i = 0; i < count; ++i)
            drawnVertices.push_back({{float(i % 640), float((i * 7) % 480)}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f}});
        drawnVertices.resize(count - count % 3);
    }

    bool drawEffects()
    {
        if (!renderer->setTarget(&*frame)) return false;
        const bool drawn = pass.draw(state, *renderer, {0.0f, 0.0f}).ok();
        // flush() stands first so that it runs even after a failed draw; it also takes the
        // renderer off the frame.
        return flush() && drawn;
    }

    bool drawReference(const std::vector<platform::Vertex>& list)
    {
        if (!renderer->setTarget(&*frame)) return false;
        // Without the sprite the vertices are drawn untextured rather than not at all.
        const platform::Texture* texture = sprites->get("blaster").ok ? sprites->get("blaster").textures.front() : nullptr;
        const bool drawn = renderer->geometry(texture, list).ok();
        return flush() && drawn;
    }

    // Reads a pixel back so that the renderer's queued work is counted too.
    bool flush()
    {
        const platform::Rect corner{0, 0, 1, 1};
        // Has to come before the target is changed, since it reads from the current one.
        const bool read = renderer->readPixels(&corner).ok();
        // The target is reset first in the expression, so a failed read does not leave the frame
        // set.
        return renderer->setTarget(nullptr).ok() && read;
    }
};

void BM_EffectsDraw(benchmark::State& state)
{
    BusyBattle battle;
    if (!battle.problem.empty()) {
        state.SkipWithError(battle.problem.c_str());
        return;
    }
    // The first frame loads the sprites and grows the scratch arena.
    if (!battle.drawEffects()) {
        state.SkipWithError("effects pass failed");
        return;
    }
    const uint32_t quadCalls = battle.pass.quads().calls();
    const uint32_t quadVertices = battle.pass.quads().vertices();
    // The tracer models do not pass through the quad batch, so their 8 × 4 vertices are added to
    // its count.
    battle.countDrawn(size_t{quadVertices} + size_t{kTracers} * kRingVertices);
    const double reference = bench::secondsPerRound([&] { (void)battle.drawReference(battle.vertices); }, 30);
    const double sameVertices = bench::secondsPerRound([&] { (void)battle.drawReference(battle.drawnVertices); }, 30);
    uint64_t allocations = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        (void)battle.renderer->setTarget(&*battle.frame);
        // Read after the target is set and again before the flush, so only allocations made during
        // the pass itself are counted.
        const uint64_t before = bench::heapAllocations.load(std::memory_order_relaxed);
        (void)battle.pass.draw(battle.state, *battle.renderer, {0.0f, 0.0f});
        allocations += bench::heapAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
        (void)battle.flush();
    }
    // Timed again through the same helper as the references, with target change and flush
    // included, because the loop above also carries the allocation counting.
    const double effects = bench::secondsPerRound([&] { (void)battle.drawEffects(); }, 30);
    state.counters["vertices"] = double(battle.vertices.size());
    // Stays at 0 when no frame ran, instead of dividing by zero.
    state.counters["heap_allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    state.counters["reference_us"] = reference * 1e6;
    state.counters["effects_us"] = effects * 1e6;
    // A pass of 300 µs beside a reference of 150 µs gives 2.
    state.counters["ratio"] = reference > 0 ? effects / reference : 0.0;
    state.counters["same_vertices_us"] = sameVertices * 1e6;
    state.counters["ratio_same_vertices"] = sameVertices > 0 ? effects / sameVertices : 0.0;
    // One call for each tracer model comes on top of the batch's own calls.
    state.counters["calls_per_frame"] = double(quadCalls + kTracers);
    state.counters["vertices_per_frame"] = double(quadVertices + kTracers * kRingVertices);
}

BENCHMARK(BM_EffectsDraw)->Unit(benchmark::kMicrosecond);

} // namespace
