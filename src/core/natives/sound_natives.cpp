/*
 * Turns script arguments into sound requests or ambient-sound objects. The two playing natives
 * meet in one helper that copies the name and appends a request to the World's list, while the
 * ambient one creates an object whose host record carries the sound. Arguments that do not fit end
 * in success with nothing done, so errors come only from the steps that allocate or create.
 */
#include "core/natives/sound_natives.h"

#include "core/camera/object_anchor.h"
#include "core/classes/world_objects.h"
#include "core/natives/native_args.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "script/values/arena.h"

#include <array>

namespace qm::natives::sounds {
namespace {

constexpr size_t kMostRandomNames = 10;
constexpr std::string_view kAmbientClass = "ambient";

Status queueSound(World& world, std::string_view name, float x, float y, uint8_t positional, uint8_t loop)
{
    // The request outlives the script call, so it needs its own copy of the name. Copying first
    // means a failed copy queues nothing.
    QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, name));
    return catchOutOfMemory([&] {
        world.sound.sounds.push_back(SoundRequest{kept, x, y, positional, loop});
        return success();
    });
}

Status playAtCaller(World& world, Runtime&, Object* caller, std::span<const Value> args)
{
    const std::string_view name = textArg(args, 0);
    if (name.empty()) return success();
    // Only an int tag counts: a float 1.0 does not loop.
    const uint8_t loop = args.size() > 1 && args[1].isInt() && args[1].asInt() != 0 ? 1 : 0;
    const std::optional<PicturePoint> anchor =
        caller != nullptr ? camera::objectAnchor(world, *caller) : std::nullopt;
    const PicturePoint at = anchor.value_or(PicturePoint{});
    return queueSound(world, name, at.x, at.y, anchor ? 1 : 0, loop);
}

Status playRandomAt(World& world, Runtime&, Object*, std::span<const Value> args)
{
    if (args.size() < 3 || !args[0].isInt() || !args[1].isInt() || !args[2].isString()) return success();
    if (args.size() > 3) {
        const int32_t chance = args[3].toInt();
        // Drawn before the reseed below, so this roll follows the generator's earlier state. With
        // a chance of 4 it goes on only when the draw divides by 4; a missed roll leaves without
        // reseeding.
        if (chance > 0 && crt_rand::global.next() % chance != 0) return success();
    }
    // The pick depends on the tick alone, so two calls in one tick choose the
    // same name. This also resets the shared generator: every later draw of
    // the tick (a hit roll, an AI choice) follows from the tick count too.
    crt_rand::global.seed(crt_rand::globalTicks);
    std::array<std::string_view, kMostRandomNames> names;
    size_t count = 0;
    std::string_view rest = args[2].asString();
    // Splits at commas without trimming, so "a, b" gives "a" and " b". Names after the tenth are
    // ignored. Even an empty text yields one entry, which keeps `count` above 0 for the modulo
    // below.
    while (count < kMostRandomNames) {
        const size_t comma = rest.find(',');
        names[count++] = rest.substr(0, comma);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    const std::string_view chosen = names[static_cast<size_t>(crt_rand::global.next()) % count];
    return queueSound(world, chosen, static_cast<float>(args[0].asInt()), static_cast<float>(args[1].asInt()), 1, 0);
}

Status makeAmbient(World& world, Runtime& runtime, Object*, std::span<const Value> args)
{
    const std::string_view name = textArg(args, 0);
    if (args.size() < 4 || name.empty() || runtime.findObject(name) != nullptr) return success();
    // The class is made on first use and kept in the World for later ambient objects.
    if (world.ambientClass == nullptr) {
        QM_TRY_ASSIGN(world.ambientClass, runtime.makeClass(kAmbientClass, nullptr));
    }
    // The host record holds only a view of the sound name, so the text must live in the world
    // arena.
    QM_TRY_ASSIGN(const std::string_view sound, arena::copyText(runtime.worldArena(), textArg(args, 3)));
    ClassRecord record = Host::blank();
    record.kind = HostKind::Ambient;
    record.ambient = AmbientSound{sound, args[1].toFloat(), args[2].toFloat(), 1};
    QM_TRY(world::createObject(world, name, world.ambientClass, record));
    return success();
}

} // namespace

QM_NATIVE_IN_WORLD(play, playAtCaller)
QM_NATIVE_IN_WORLD(playRandom2D, playRandomAt)
QM_NATIVE_IN_WORLD(newAmbient, makeAmbient)

} // namespace qm::natives::sounds
