/*
 * Picks the effect row for an attack's kind and attacker class and spawns its parts at a point. An
 * attack spawns its flash parts first, then queues its sound, then spawns its hit parts, and each
 * of the three is left out on its own when no row or sound is found. A start by kind takes the
 * same path with one kind for both rows, while the fixed arcs need no row at all.
 */
#include "fx/spawn/attack_effects.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/spawn/spawn_items.h"
#include "rules/loading/built_in_parts.h"
#include "rules/lookups/rules_state.h"

namespace qm::effects {
namespace {

// A row's key or attacker: the classic id the entity table gives its name
// (-1 for a name it lacks), else its number.
int64_t keyOf(const rules::RulesState& rules, const rows::RefKey& key)
{
    if (key.name.empty()) return static_cast<int32_t>(key.id);
    const std::optional<uint32_t> id = rules.catalogue().idByName(key.name);
    // The -1 keeps an unknown name apart from 0, which findRow reads as open to every attacker.
    return id ? int64_t{*id} : -1;
}

// The sound of a hit kind: the first WeaponSound row of that id.
std::string_view hitSound(const rules::RulesState& rules, int32_t hitKind)
{
    for (const rows::WeaponSoundRow& row : rules.lookupTables().rows<rows::WeaponSoundRow>())
        if (keyOf(rules, row.weapon) == hitKind) return row.sound;
    return {};
}

void queueSound(World& world, std::string_view sound, EffectPoint at)
{
    const ProjectedPoint picture = projection::project(world.camera, {at.x, at.y, at.z});
    (void)catchOutOfMemory([&] {
        // When memory runs out only the sound is lost; the caller goes on to the hit parts.
        world.sound.sounds.push_back({sound, picture.x, picture.y, 1, 0});
        return success();
    });
}

} // namespace

std::span<const rows::EffectPart> fixedParts() { return rules::built_in::kCurrent; }

const rows::WeaponFxRow* findRow(World& world, int32_t kind, int32_t attackerClassId)
{
    for (const rows::WeaponFxRow& row : world.rules.current().rows<rows::WeaponFxRow>()) {
        if (keyOf(world.rules, row.id) != kind) continue;
        const int64_t attacker = keyOf(world.rules, row.who);
        // Row order decides: an open row standing before one for class 7 is taken for class 7 too,
        // so the narrower row has to come first.
        if (attacker == 0 || attacker == attackerClassId) return &row;
    }
    return nullptr;
}

void startAttack(World& world, Object& attacker, const AttackFxRequest& request, EffectPoint point)
{
    const int32_t classicId = objectVars::classicIdInt(attacker);
    if (const rows::WeaponFxRow* row = findRow(world, request.flashKind, classicId))
        spawnItems(world, attacker, row->flash, point, request.target);
    // The request's own sound wins; the table is searched only when it is empty.
    const std::string_view sound = request.sound.empty() ? hitSound(world.rules, request.hitKind) : request.sound;
    if (!sound.empty()) queueSound(world, sound, point);
    if (const rows::WeaponFxRow* row = findRow(world, request.hitKind, classicId))
        spawnItems(world, attacker, row->hit, point, request.target);
}

void startForKind(World& world, Object& object, int32_t kind, EffectPoint point)
{
    // The empty sound is no silence: startAttack then takes the hit kind's sound, if the table has
    // one.
    startAttack(world, object, {.sound = {}, .target = nullptr, .flashKind = kind, .hitKind = kind}, point);
}

void startFixed(World& world, Object& object)
{
    const objectVars::Position at = objectVars::position(object);
    spawnItems(world, object, fixedParts(), {at.x, at.y, at.z}, nullptr);
}

} // namespace qm::effects
