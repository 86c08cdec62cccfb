// Effect rows on arbitrary input: the front of the input gives the point,
// the attacker's place and facing and a few tunables; the rest is a
// project's rule source. Every WeaponFx and FighterFx list of the loaded
// rows is spawned for an attacker, then the effect update
// ages the lists; nothing crashes and every bounded count stays in bounds.
#include "byte_reader.h"
#include "core/classes/world_objects.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/spawn/attack_effects.h"
#include "fx/spawn/spawn_items.h"
#include "level/sim/effect_updates.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "rules/loading/loader.h"
#include "rules/tunables/tunable_table.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

namespace {

using namespace qm;

// Ten floats of four bytes: three for the point, three for the place and facing and four for
// tunables.
constexpr size_t kHeader = 40;

// The first four names take the input's floats by index, and the fifth takes the first float again
// as an integer, so moving a name changes the type it is given.
constexpr std::array<std::string_view, 6> kTunables = {
    "shot_light_displacement", "attack_luk_scale", "attack_ion_life", "attack_flame_tab", "attack_blaster_r",
    "attack_flame_time",
};

// Uses the one name for both the class and its object, and returns null if either cannot be made.
// The variables are declared before creation, as the position and angle are written into the
// object's slots afterwards.
Object* actor(World& world, std::string_view name, float x, float y, float angle)
{
    Result<Class*> cls = world.runtime.makeClass(name, nullptr);
    if (!cls) return nullptr;
    for (const std::string_view var : {"x", "y", "z", "angle"})
        (void)(*cls)->declarations.push(world.runtime.worldArena(), ClassDeclaration{var, TypeKind::Float});
    ClassRecord record;
    record.initForExtension("");
    record.kind = HostKind::Actor;
    Result<Object*> made = world::createObject(world, name, *cls, record);
    if (!made) return nullptr;
    objectVars::setPosition(**made, x, y, 0.0f);
    if (VarSlot* slot = objectVars::angle(**made)) slot->value = Value::ofFloat(angle);
    return *made;
}

// The limits are checked along with the current counts, so a ribbon or emitter allowed to grow too
// far is caught even while it is still small.
void checkBounds(const EffectLists& lists)
{
    if (lists.flashes.size() > effectLists::kEngineRuleFlashes) std::abort();
    for (const Ribbon& ribbon : lists.ribbons)
        if (ribbon.pointCount > kRibbonPoints || ribbon.pointLimit > kRibbonPoints) std::abort();
    for (const Emitter& emitter : lists.emitters)
        if (emitter.spawnLimit > 180 || emitter.particles.size() > 180) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    log::setLevel(0);
    ByteReader front{{data, std::min(size, kHeader)}};
    const EffectPoint point{front.take<float>(), front.take<float>(), front.take<float>()};
    const float x = front.take<float>(), y = front.take<float>(), angle = front.take<float>();
    // The braces keep these four reads in order, so they stay bytes 24 to 39 of the input.
    const std::array<float, 4> values{front.take<float>(), front.take<float>(), front.take<float>(),
                                      front.take<float>()};
    // Starts where the front ended; an input of 40 bytes or fewer gives an empty source, and the
    // run goes on with the classic rules alone.
    const std::string_view source(reinterpret_cast<const char*>(data) + std::min(size, kHeader),
                                  size - std::min(size, kHeader));

    rules::RulesState state;
    state.resetToClassic();
    state.setProjectRules(true);
    const std::array sources = {rules::Source{"fx.qms", source}};
    // Whatever the source holds, loading has to report success; rows it could not make are no
    // reason to fail.
    if (!rules::load(state, sources).ok()) std::abort();
    // Runs over the four values, not the longer list of names. The results are dropped, so a value
    // that is not accepted does not end the run.
    for (size_t i = 0; i < values.size(); ++i) (void)state.tunables().put(kTunables[i], tunables::Value::ofFloat(values[i]));
    (void)state.tunables().put(kTunables[4], tunables::Value::ofInt(checked::truncateLow32(values[0])));

    World world(state, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
    Object* attacker = actor(world, "attacker", x, y, angle);
    if (attacker == nullptr) return 0;

    // No update runs between rows, so effects pile up from row to row and the caps are met with
    // full lists, not just with one row's effects.
    for (const rows::WeaponFxRow& row : state.current().rows<rows::WeaponFxRow>()) {
        // Each of a row's four lists is spawned at the same point by the same attacker, whether or
        // not the row fills it.
        for (const rows::EffectParts parts : {row.pre, row.shot, row.flash, row.hit})
            effects::spawnItems(world, *attacker, parts, point, nullptr);
        checkBounds(world.effects);
    }
    // These rows add to what the weapon rows left behind; the bounds are checked once for them and
    // the two starts below together.
    for (const rows::FighterFxRow& row : state.current().rows<rows::FighterFxRow>())
        for (const rows::EffectParts parts : {row.pre, row.hit, row.second})
            effects::spawnItems(world, *attacker, parts, point, nullptr);
    // Called once with a fixed kind, outside the row loops, so this path and the next run even
    // when the source adds nothing.
    effects::startForKind(world, *attacker, 5, point);
    effects::startFixed(world, *attacker);
    checkBounds(world.effects);
    // Four updates let the effects age and emitters spawn on top of the full lists, with the
    // bounds checked after each one, so a breach shows at the tick that caused it.
    for (int tick = 0; tick < 4; ++tick) {
        level::effects::updateEffects(world);
        checkBounds(world.effects);
    }
    return 0;
}
