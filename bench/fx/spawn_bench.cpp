// The generator's jump ahead beside the naive loop of 64 draws, and spawning
// a row that holds every part kind beside copying ready records of those
// parts into the effect lists: what the effects cost over the work they
// cannot skip.
#include "bench_rounds.h"
#include "core/classes/world_objects.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "fx/spawn/spawn_items.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

// A namespace of its own: the benchmark files are compiled in unity batches.
namespace qm::spawnBench {

// Times two pieces of work, each against a reference body, and reports the quotient as a counter
// beside the library's own timing. The random generator needs only a seed. The effects need a
// scene: a world with one attacker, into which a fixed row of parts is spawned once so that the
// resulting records can be copied out. Spawning the row is then compared with pushing those copies
// back. Both bodies work on the same world and empty its lists before filling them, so neither
// sees what the other left.
constexpr int kNaiveSteps = 64;

// The generator is seeded once and each jump starts from the state the last one left, so the jumps
// form a chain and none can be dropped as a repeat of another.
void BM_JumpAhead(benchmark::State& state)
{
    // The argument is an exponent: 6 gives 64 steps and 32 gives 4294967296, which needs the
    // 64-bit type.
    const uint64_t count = uint64_t{1} << state.range(0);
    crt_rand::Lcg rng;
    rng.seed(7);
    for (auto _ : state) {
        rng.jump(count);
        benchmark::DoNotOptimize(rng.state);
    }
    const double jump = bench::secondsPerRound([&] {
        rng.jump(count);
        benchmark::DoNotOptimize(rng.state);
    }, 200000);
    // The naive loop makes 64 draws whatever the argument is, so only Arg(6) compares equal
    // distances; the other ratios share that fixed yardstick.
    double naive = bench::secondsPerRound([&] {
        for (int i = 0; i < kNaiveSteps; ++i) benchmark::DoNotOptimize(rng.next());
    }, 200000);
    // Keeps the division below defined if the clock reports no time at all for the loop.
    naive = std::max(naive, 1e-12);
    state.counters["jump_ns"] = jump * 1e9;
    state.counters["naive64_ns"] = naive * 1e9;
    state.counters["ratio_to_naive64"] = jump / naive;
}
BENCHMARK(BM_JumpAhead)->Arg(0)->Arg(6)->Arg(16)->Arg(31)->Arg(32);

using rows::constantAdjust;
using rows::EffectPart;
using rows::EffectPartKind;

rows::Placement self() { return {rows::AdjustVec3{constantAdjust(0), constantAdjust(0), constantAdjust(100)}}; }

// One part of each kind, with only some fields set and the rest left at their defaults. The kind
// tag and the payload beside it are given separately, so a new entry must pair them correctly and
// raise the array's size here and in the benchmark.
std::array<EffectPart, 11> everyKind()
{
    rows::AttachPart attach;
    attach.effect = "chaingun";
    attach.link = "two_hands";
    rows::BitmapPart bitmap;
    bitmap.b.effect = "smoke2";
    rows::LightPart light;
    light.range = 350;
    light.ticks = 3;
    rows::BeamPart beam;
    beam.b.effect = "ion";
    beam.from = self();
    beam.to = rows::Placement{rows::TargetLift{250}};
    rows::EmitterPart emitter;
    emitter.at = self();
    emitter.link = "two_hands";
    rows::RibbonPart ribbon;
    ribbon.from = self();
    ribbon.to = rows::Placement{rows::TargetLift{0}};
    rows::MeshPart mesh;
    mesh.at = rows::Placement{rows::TargetLift{0}};
    rows::CloudPart cloud;
    cloud.at = rows::Placement{rows::TargetLift{130}};
    cloud.c.effect = "gas2";
    cloud.randDraws = 1;
    return {EffectPart{EffectPartKind::Attach, attach},
            EffectPart{EffectPartKind::Bitmap, bitmap},
            EffectPart{EffectPartKind::Explosion, constantAdjust(100)},
            EffectPart{EffectPartKind::Light, light},
            EffectPart{EffectPartKind::Beam, beam},
            EffectPart{EffectPartKind::Sound, rows::SoundPart{"boom", 3}},
            EffectPart{EffectPartKind::Shake, rows::IntSum{{}, 5}},
            EffectPart{EffectPartKind::Emitter, emitter},
            EffectPart{EffectPartKind::Ribbon, ribbon},
            EffectPart{EffectPartKind::Mesh, mesh},
            EffectPart{EffectPartKind::Cloud, cloud}};
}

struct Scene {
    // Declared before the world, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    Object* attacker = nullptr;

    Scene()
    {
        // The class gets its four float variables before the object is created from it, and the
        // position and angle are written only after that.
        Class* cls = *world.runtime.makeClass("fighter", nullptr);
        for (const std::string_view var : {"x", "y", "z", "angle"})
            (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{var, TypeKind::Float});
        ClassRecord record;
        record.initForExtension("");
        record.kind = HostKind::Actor;
        attacker = *world::createObject(world, "attacker", cls, record);
        objectVars::setPosition(*attacker, 100.0f, 200.0f, 0.0f);
        objectVars::angle(*attacker)->value = Value::ofFloat(0.5f);
    }

    // Without this each round would append to the last one's records, and the lists would grow
    // with the number of rounds.
    void clear()
    {
        EffectLists& lists = world.effects;
        lists.attachments.clear();
        lists.sprites.clear();
        lists.flashes.clear();
        lists.beams.clear();
        lists.emitters.clear();
        lists.ribbons.clear();
        lists.meshEffects.clear();
        lists.clouds.clear();
        world.sound.delayed.clear();
    }
};

void BM_SpawnEveryKind(benchmark::State& state)
{
    Scene scene;
    World& world = scene.world;
    // Built once outside the lambda, so the cost of making the parts is not counted as spawning.
    const std::array<EffectPart, 11> parts = everyKind();
    const EffectPoint at{400.0f, 300.0f, 0.0f};
    const auto spawn = [&] {
        scene.clear();
        effects::spawnItems(world, *scene.attacker, parts, at, nullptr);
        benchmark::ClobberMemory();
    };
    // Fills the lists once, so that the records read below exist.
    spawn();
    // The records the row makes, ready: the reference copies them in.
    const EffectLists& made = world.effects;
    // These are copies by value, since the reference body clears the very lists they are read
    // from.
    const Attachment attachment = made.attachments.at(0);
    const SpriteEffect explosion = made.sprites.at(0), bitmap = made.sprites.at(1);
    const Flash flash = made.flashes.at(0);
    const Beam beam = made.beams.at(0);
    const Emitter emitter = made.emitters.at(0);
    const Ribbon ribbon = made.ribbons.at(0);
    const MeshEffect mesh = made.meshEffects.at(0);
    const CloudPuff cloud = made.clouds.at(0);
    const DelayedSound sound = world.sound.delayed.at(0);
    // Ten records stand against eleven parts: the shake has no record among those copied.
    const auto copy = [&] {
        scene.clear();
        EffectLists& lists = world.effects;
        lists.attachments.push_back(attachment);
        lists.sprites.push_back(bitmap);
        lists.sprites.push_back(explosion);
        lists.flashes.push_back(flash);
        lists.beams.push_back(beam);
        world.sound.delayed.push_back(sound);
        lists.emitters.push_back(emitter);
        lists.ribbons.push_back(ribbon);
        lists.meshEffects.push_back(mesh);
        lists.clouds.push_back(cloud);
        // Makes the compiler treat the written records as observed, as in the spawning body, so
        // the pushes cannot be removed.
        benchmark::ClobberMemory();
    };
    // This loop gives the library's own time; the counters come from the separate interleaved
    // rounds below.
    for (auto _ : state) spawn();
    // Batches of each body taken in turn, the least of each kept: other work
    // on a shared machine falls on both alike.
    const bench::RoundMinima least = bench::interleavedMinima(spawn, copy, 2000, 60);
    state.counters["spawn_ns"] = least.subject * 1e9;
    state.counters["copy_ns"] = least.reference * 1e9;
    state.counters["ratio_to_copy"] = least.ratio();
}
BENCHMARK(BM_SpawnEveryKind);

} // namespace qm::spawnBench
