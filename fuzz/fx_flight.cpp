// Projectile flights on arbitrary input: the front of the input gives the
// target point, the attacker's place and facing and the launch tunables;
// the rest is a project's rule source. Every WeaponFx row's flight is built
// and launched as a first and a second shot (with and without a weapon's own
// settings), then the effect update flies them; nothing crashes, serials are
// never 0 and every bounded count stays in bounds.
#include "byte_reader.h"
#include "core/classes/world_objects.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/flight/projectile_launch.h"
#include "level/sim/effect_updates.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "rules/loading/loader.h"
#include "rules/tunables/tunable_table.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

namespace {

using namespace qm;

// Twelve four-byte reads: three floats for the target, three for the place and facing, five
// tunables and the trail length, so 12 * 4 = 48. A new read at the front has to raise this, or it
// would find no bytes left for it.
constexpr size_t kFlightHeader = 48;

// Matched by index with the floats read from the input, so the order decides which value each
// tunable gets.
constexpr std::array<std::string_view, 5> kFlightTunables = {
    "gravity", "attack_grenade_angle", "attack_ball_ms", "rocket1_trail_size", "rocket1_trail_disp",
};

// Makes an actor at height 0 with the given place and facing, or returns null if its class or the
// object cannot be made. The floats may be any bit pattern, NaN and infinities included.
Object* flightActor(World& world, float x, float y, float angle)
{
    Result<Class*> cls = world.runtime.makeClass("thrower", nullptr);
    if (!cls) return nullptr;
    // The class has no parent to inherit from, so it must declare the position and angle variables
    // itself before the object is created.
    for (const std::string_view var : {"x", "y", "z", "angle"})
        (void)(*cls)->declarations.push(world.runtime.worldArena(), ClassDeclaration{var, TypeKind::Float});
    ClassRecord record;
    record.initForExtension("");
    record.kind = HostKind::Actor;
    Result<Object*> made = world::createObject(world, "thrower", *cls, record);
    if (!made) return nullptr;
    objectVars::setPosition(**made, x, y, 0.0f);
    if (VarSlot* slot = objectVars::angle(**made)) slot->value = Value::ofFloat(angle);
    return *made;
}

// Holds after launching as well as after each update: a projectile has a non-zero serial, and a
// trail names a non-zero one, keeps within its slots and has an interval above zero, even though
// the trail tunables come straight from the input.
void checkFlights(const EffectLists& lists)
{
    for (const Projectile& projectile : lists.projectiles)
        if (projectile.id == 0) std::abort();
    for (const AfterImage& trail : lists.afterImages)
        if (trail.capacity > kTrailSlots || trail.interval == 0 || trail.projectileId == 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    log::setLevel(0);
    // Capped at the input's size: 20 bytes give a 20-byte front and an empty rule source, while 60
    // bytes leave 12 for the source.
    ByteReader front{{data, std::min(size, kFlightHeader)}};
    // Braces fix the reads in left-to-right order; as plain function arguments their order would
    // be unspecified and the same input could mean different things.
    const EffectPoint target{front.take<float>(), front.take<float>(), front.take<float>()};
    const float x = front.take<float>(), y = front.take<float>(), angle = front.take<float>();
    std::array<float, kFlightTunables.size()> values{};
    for (float& value : values) value = front.take<float>();
    const int32_t trailLength = front.take<int32_t>();
    const std::string_view source(reinterpret_cast<const char*>(data) + std::min(size, kFlightHeader),
                                  size - std::min(size, kFlightHeader));

    rules::RulesState state;
    state.resetToClassic();
    state.setProjectRules(true);
    const std::array sources = {rules::Source{"flight.qms", source}};
    // Arbitrary text must still load: a source full of errors may not turn into a failed load.
    if (!rules::load(state, sources).ok()) std::abort();
    // Set after the load, so that the input's values are the last ones written. The first float
    // serves twice, as gravity and, truncated to an integer, as the trail's update speed.
    for (size_t i = 0; i < values.size(); ++i)
        (void)state.tunables().put(kFlightTunables[i], tunables::Value::ofFloat(values[i]));
    (void)state.tunables().put("rocket1_trail_len", tunables::Value::ofInt(trailLength));
    (void)state.tunables().put("rocket1_trail_update_speed", tunables::Value::ofInt(checked::truncateLow32(values[0])));

    World world(state, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
    Object* attacker = flightActor(world, x, y, angle);
    if (attacker == nullptr) return 0;

    // Only the second shot passes this key; the first passes null, which covers a launch without a
    // weapon's own settings.
    const rules::RowKey weapon{"launcher", "tube", 57};
    for (const rows::WeaponFxRow& row : state.current().rows<rows::WeaponFxRow>()) {
        if (!row.hasFlight) continue;
        Projectile proto;
        // Assigns just the flight parameters, the base part of the projectile; the target is then
        // filled in from the input.
        static_cast<rows::FlightParams&>(proto) = row.launch.pr;
        proto.target = {target.x, target.y, target.z};
        for (const bool secondShot : {false, true}) {
            const rules::RowKey* key = secondShot ? &weapon : nullptr;
            const Projectile flight = effects::buildProjectile(world, *attacker, row.launch, proto, secondShot, key);
            if (effects::addProjectile(world, flight) == 0) std::abort();
        }
        // Checked before any update has run, so a bad launch is told apart from a bad update.
        // Flights of earlier rows are still in the lists.
        checkFlights(world.effects);
    }
    for (int tick = 0; tick < 4; ++tick) {
        level::effects::updateEffects(world);
        checkFlights(world.effects);
    }
    return 0;
}
