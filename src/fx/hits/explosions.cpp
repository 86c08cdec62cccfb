/*
 * Appends sprite effects to the World's list and settles their frame counts. spawnExplosion builds
 * its sprite from the interface style and the tunables, addSprite stores a finished one, and both
 * end in takeFrameCount. Running out of memory is returned as a status.
 */
#include "fx/hits/explosions.h"

#include "core/camera/projection.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

namespace qm::effects {
namespace {

constexpr std::string_view kDefaultExplosion = "explosion1";
constexpr float kBattleLift = 700.0f;
constexpr float kOpenGroundWidening = 1.5f;

} // namespace

Status spawnExplosion(World& world, EffectPoint at)
{
    const float scale = projection::actorScale(world.currentLevel);
    const bool battle = battleLevel::isCombatLevel(world);
    tunables::Lookup& values = world.rules.tunables();
    std::string_view name = world.rules.style().interfaceEffects.explosion;
    if (name.empty()) name = kDefaultExplosion;
    // A name longer than any sprite's names no sprite: nothing to show.
    if (name.size() > EffectName::kCapacity) return success();
    float size = world.effects.explosionScale.readFloat(values, "explosion_scale", 1000.0f);
    // The default 1000 becomes 1500 outside battle levels.
    if (!battle) size *= kOpenGroundWidening;
    // The setting is halved, so the default 1.0 gives a speed of 0.5.
    const float speed = world.effects.explosionSpeed.readFloat(values, "explosion_speed", 1.0f) * 0.5f;
    return catchOutOfMemory([&]() -> Status {
        // The append comes first because it is what can run out of memory; the record is then
        // filled in place.
        SpriteEffect& sprite = world.effects.sprites.emplace_back();
        (void)sprite.sprite.set(name);
        sprite.point = at;
        if (battle) sprite.point.z += kBattleLift * scale;
        sprite.size = size;
        sprite.speed = speed;
        sprite.frame = 0.0f;
        sprite.intensity = 1.0f;
        sprite.startDelay = 1;
        sprite.pulse = 0.0f;
        // Must be set before takeFrameCount, which leaves the count alone when there are no sprite
        // textures.
        sprite.frameCount = kUnknownExplosionFrames;
        takeFrameCount(world, sprite);
        return success();
    });
}

Status addSprite(World& world, const SpriteEffect& sprite)
{
    return catchOutOfMemory([&]() -> Status {
        takeFrameCount(world, world.effects.sprites.emplace_back(sprite));
        return success();
    });
}

void takeFrameCount(const World& world, SpriteEffect& sprite)
{
    if (SpriteFrames* frames = world.services.spriteFrames) {
        const uint32_t count = frames->frameCount(sprite.sprite.view());
        // A count of 0 is stored as 1, so a sprite without frames still has a nonzero count.
        sprite.frameCount = count == 0 ? 1 : count;
    }
}

} // namespace qm::effects
