/*
 * Starts an actor's morph by filling two places: the record and countdown in the actor's host, and
 * a glow appended to the World's effects. `start` does this for any actor with a host, and
 * `morphObject` wraps it with the lock release, sound and log line of a fight. The texts are first
 * copied into the World's arena, and record and glow share those copies. Tunables set the timing
 * and look of the glow, and the shared random generator scatters its sparks. `WorldMorphs` offers
 * both functions through the `ActorMorphs` interface.
 */
#include "level/actors/morph_start.h"

#include "core/battle/battle_log.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/schema/block_lookup.h"
#include "core/world/world.h"
#include "core/world/world_services.h"
#include "crt_rand/crt_rand.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <algorithm>
#include <array>
#include <memory_resource>

namespace qm::level::morph {
namespace {

constexpr float kQuarterTurn = 1.5707964f;
// A sixteenth of a half turn, so the 32 possible draws cover the full circle evenly.
constexpr float kSparkAngleStep = 0.0625f * 3.14159265f;
// With the base of 0.2, draws of 0 to 31 give angular speeds from 0.2 to about 0.307.
constexpr float kSparkSpeedStep = 0.0034482758f;
constexpr float kSparkSpeedBase = 0.2f;
constexpr size_t kSparkDraws = 2 * kMorphSparks;

// The glow's settings from the rules' tunables, read in this order.
struct GlowTunables {
    float pulse = 0.6f;
    float pulseStep = 0.03f;
    int32_t countdown = 30;
    uint32_t delay = 30;
    uint32_t intensity = 50;
};

// The defaults in `GlowTunables` serve as the fallback passed with each key.
GlowTunables readGlowTunables(tunables::Lookup& table)
{
    GlowTunables read;
    read.pulse = tunables::readFloat(table, "morf_gr", read.pulse);
    read.pulseStep = tunables::readFloat(table, "morf_dr", read.pulseStep);
    // Kept as it stands, below 0 too: a 32-bit countdown.
    read.countdown = static_cast<int32_t>(tunables::readInt(table, "morf_life", read.countdown));
    // Raised to 0 before the unsigned cast, as a negative delay would otherwise become a huge one.
    read.delay = static_cast<uint32_t>(std::max<int64_t>(0, tunables::readInt(table, "morf_delay", read.delay)));
    // Held to 0 to 255, so a setting of 300 gives 255.
    read.intensity =
        static_cast<uint32_t>(std::clamp<int64_t>(tunables::readInt(table, "morf_sint", read.intensity), 0, 255));
    return read;
}

// The "mesh" of the archetype's fighter block, when the World makes objects
// from blocks and the block gives it as a text.
std::string_view blockMesh(const World& world, std::string_view archetype)
{
    if (!world.archetypeResolver) return {};
    const Checker* const checker = blocks::checkerOf(world.runtime);
    if (!checker) return {};
    const std::optional<core::BlockRef> ref = blocks::findForClassicFile(*checker, archetype, blocks::kSpawnPrefixes);
    if (!ref || !ref->decl || !ref->block) return {};
    const std::optional<blocks::ItemRef> item = blocks::findItem(*checker, *ref->decl, *ref->block, "mesh", 0);
    // Only a literal string is accepted; a "mesh" given by another kind of expression yields an
    // empty name.
    if (!item || !item->value || item->value->kind != ExprKind::Literal || !item->value->literal.value.isString())
        return {};
    return item->value->literal.value.asString();
}

// The record and the glow outlive the call, so they must not point into the caller's text.
Result<std::string_view> keep(World& world, std::string_view text)
{
    return arena::copyText(world.runtime.worldArena(), text);
}

// Fills the glow's sparks from 20 draws of the shared generator, two a spark.
void lightSparks(MorphGlow& glow)
{
    std::array<int, kSparkDraws> draws{};
    // All numbers are drawn up front in a fixed order, angle then speed for each spark. Changing
    // the order or the number of draws would shift what later users of the shared generator get.
    for (int& draw : draws) draw = crt_rand::global.next();
    for (size_t k = 0; k < kMorphSparks; ++k) {
        MorphSpark& spark = glow.sparks[k];
        // A draw of 37 leaves 5, an angle of five sixteenths of a half turn.
        spark.angle = static_cast<float>(draws[2 * k] % 32) * kSparkAngleStep;
        spark.angularSpeed = static_cast<float>(draws[2 * k + 1] % 32) * kSparkSpeedStep + kSparkSpeedBase;
        spark.radius = 0.0f;
        // Reads the glow's acceleration, so that must be set before the sparks are lit.
        spark.radialSpeed = glow.radialAcceleration * 4.0f;
        spark.active = 0;
    }
}

// A stateless adapter. The calls need their `morph::` prefix: without it the names would resolve
// to these methods and recurse.
class WorldMorphs final : public ActorMorphs {
public:
    Status start(World& world, Object& actor, std::string_view archetype, std::string_view mesh,
                 std::string_view animation) override
    {
        return morph::start(world, actor, archetype, mesh, animation);
    }
    Status morphObject(BattleState& battle, World& world, Object& actor, std::string_view archetype,
                       std::string_view mesh, std::string_view animation, std::optional<std::string_view> sound,
                       bool keepHp) override
    {
        return morph::morphObject(battle, world, actor, archetype, mesh, animation, sound, keepHp);
    }
};

} // namespace

Status start(World& world, Object& actor, std::string_view archetype, std::string_view mesh,
             std::string_view animation)
{
    // An actor without a host has nowhere to keep the record; that counts as success, and no glow
    // is made or random number drawn.
    if (!actor.host) return success();
    if (mesh.empty()) mesh = blockMesh(world, archetype);
    MorphRecord& record = actor.host->actor.morph;
    record.present = 1;
    QM_TRY_ASSIGN(record.archetype, keep(world, archetype));
    QM_TRY_ASSIGN(record.mesh, keep(world, mesh));
    QM_TRY_ASSIGN(record.animation, keep(world, animation));
    // Cleared on each start, which is why `morphObject` can set its own value only after this
    // function returns.
    record.keepHp = 0;

    tunables::Lookup& table = world.rules.tunables();
    ActorState& state = actor.host->actor;
    // A negative setting becomes 0 before the cast; -5 would otherwise turn into a countdown of
    // over four billion.
    state.morphCountdown = static_cast<uint32_t>(std::max<int64_t>(0, tunables::readInt(table, "morf_life2", 50)));
    state.morphDone = 0;

    const objectVars::Position at = objectVars::position(actor);
    const VarSlot* const angleSlot = objectVars::angle(actor);
    // An actor without an angle variable counts as facing 0.
    const float facing = angleSlot ? angleSlot->value.toFloat() : 0.0f;
    const float scale = projection::actorScale(world.currentLevel);
    const GlowTunables settings = readGlowTunables(table);

    MorphGlow glow;
    glow.mesh = record.mesh;
    glow.animation = record.animation;
    glow.object = &actor;
    glow.x = at.x + state.modelOffset[0];
    glow.y = at.y + state.modelOffset[1];
    glow.z = at.z + state.modelOffset[2];
    // Takes a quarter turn off the facing and adds the model's own offset, so with no offset a
    // facing of a quarter turn gives a glow angle of 0.
    glow.angle = facing - kQuarterTurn + state.modelAngleOffset;
    glow.radialAcceleration = scale;
    glow.pulse = settings.pulse;
    glow.pulseStep = settings.pulseStep;
    glow.delay = settings.delay;
    glow.countdown = settings.countdown;
    glow.intensity = settings.intensity;
    // The glow is pushed as a copy, so its sparks have to be complete before the push below.
    lightSparks(glow);
    return catchOutOfMemory([&]() -> Status {
        world.effects.morphs.push_back(glow);
        return success();
    });
}

Status morphObject(BattleState& battle, World& world, Object& actor, std::string_view archetype,
                   std::string_view mesh, std::string_view animation, std::optional<std::string_view> sound,
                   bool keepHp)
{
    // The locks are released before anything can fail, so they stay released even when the morph
    // does not start.
    setVarInt<"move_locked">(actor, 0);
    setVarInt<"attack_locked">(actor, 0);
    QM_TRY(morph::start(world, actor, archetype, mesh, animation));
    // The host is tested again because `start` also succeeds without one.
    if (actor.host) actor.host->actor.morph.keepHp = keepHp ? 1 : 0;
    // No value means no sound request; a given name is copied first, because the queue holds it
    // after this call.
    if (sound) {
        QM_TRY_ASSIGN(const std::string_view name, arena::copyText(world.stringArena, *sound));
        QM_TRY(catchOutOfMemory([&]() -> Status {
            world.sound.sounds.push_back(SoundRequest{name, 0.0f, 0.0f, 0, 0});
            return success();
        }));
    }
    // Written last, so the log names only transformations whose earlier steps succeeded.
    battleLog::writeLine(battle.battleLog,
                         {battleLog::plain("  "), battleLog::name(actor.name), battleLog::plain(": transform\n")});
    return success();
}

// The object's storage comes from the given resource, which must outlive the returned pointer.
ActorMorphs* makeService(std::pmr::memory_resource& memory)
{
    std::pmr::polymorphic_allocator<> allocator(&memory);
    return allocator.new_object<WorldMorphs>();
}

} // namespace qm::level::morph
