// The per-level lists that battle, world and effect code add to and step:
// effect records, timed records and pending pairs. Their owners give the
// records their fields; the World owns the lists and empties them on reset.
#pragma once

#include "core/world/effect_records.h"
#include "platform/result.h"
#include "rules/tunables/kept_read.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm {

struct Object;

struct TimedRecord {
    Object* subject = nullptr;
    int32_t ticksLeft = 0;
    uint8_t kind = 0;
};

struct PendingPair {
    Object* first = nullptr;
    Object* second = nullptr;
};

// A blast that goes off once the projectile carrying it has landed or gone.
struct ExplosionRequest {
    int32_t id = 0;  // the carrying projectile's id
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Where a floating text is in its motion: it appears (grows in, white),
// tints (its colour comes in), holds (rises) and fades (rises and goes).
enum class TextState : uint8_t { Appear = 0, Tint = 1, Hold = 2, Fade = 3 };

// A floating text of the battle or the level: damage numbers, "Miss", the
// refusals, the turn banners. It floats over the point it was made at (it
// does not follow the object), waits out `delay`, then moves through its
// states one tick at a time; the effects give it its kind's look.
struct TextEffect {
    static constexpr size_t kTextCapacity = 32;

    float x = 0.0f, y = 0.0f, z = 0.0f;
    float scale = 1.0f;
    int32_t delay = 0;        // ticks before it moves or is drawn
    float phase = 0.0f;       // progress in the state, 0..1
    int32_t holdTicks = 0;    // ticks spent holding
    float rise = 0.0f;        // pixels risen: one a tick while it holds and fades
    std::array<char, kTextCapacity> text{};
    uint8_t textLen = 0;
    std::array<uint8_t, 3> color{};  // red, green, blue
    TextState state = TextState::Appear;

    std::string_view shown() const { return {text.data(), textLen}; }
    // Errors: NameTooLong past 32 bytes, the text then unchanged.
    Status setText(std::string_view value)
    {
        if (value.size() > kTextCapacity) return Error::NameTooLong;
        std::copy(value.begin(), value.end(), text.begin());
        textLen = static_cast<uint8_t>(value.size());
        return success();
    }
};

// The explosions and floating texts the tick steps.
struct TickEffects {
    explicit TickEffects(std::pmr::memory_resource& allocator) : explosions(&allocator), texts(&allocator) {}

    std::pmr::vector<ExplosionRequest> explosions;
    std::pmr::vector<TextEffect> texts;
};

// The running visual effects of the level, each in its own list, and the
// clock they age by. Producers append; the effect update ages them once per
// tick and compacts each list in place, keeping the survivors' order.
struct EffectLists {
    explicit EffectLists(std::pmr::memory_resource& allocator)
        : emitters(&allocator), projectiles(&allocator), flashes(&allocator), timedSprites(&allocator),
          clouds(&allocator), morphs(&allocator), animatedValues(&allocator), afterImages(&allocator),
          sprites(&allocator), attachments(&allocator), particleBursts(&allocator), timers(&allocator),
          beams(&allocator), ribbons(&allocator), meshEffects(&allocator)
    {
    }

    std::pmr::vector<Emitter> emitters;
    std::pmr::vector<Projectile> projectiles;
    std::pmr::vector<Flash> flashes;
    std::pmr::vector<TimedSprite> timedSprites;
    std::pmr::vector<CloudPuff> clouds;
    std::pmr::vector<MorphGlow> morphs;
    std::pmr::vector<AnimatedValue> animatedValues;
    std::pmr::vector<AfterImage> afterImages;  // the trails behind projectiles
    std::pmr::vector<SpriteEffect> sprites;    // explosion sprites
    std::pmr::vector<Attachment> attachments;  // timed markers on objects
    std::pmr::vector<ParticleBurst> particleBursts;
    std::pmr::vector<Timer> timers;
    std::pmr::vector<Beam> beams;
    std::pmr::vector<Ribbon> ribbons;
    std::pmr::vector<MeshEffect> meshEffects;
    // The tunables every explosion and light reads, kept while the table
    // stays the same.
    tunables::KeptRead explosionScale, explosionSpeed, lightColour;
    uint64_t effectTick = 0;  // effect updates run so far
    uint32_t projectileSerial = 1;  // the next projectile's serial; never 0
    ShakeOffset shake;        // the view's jitter this tick; its countdown is the camera's
};

namespace effectLists {

inline constexpr size_t kFlashes = 16;
inline constexpr size_t kEngineRuleFlashes = 64;

// Appends the flash unless the list holds 16 already (64 under the engine's
// own rules) or cannot grow; a flash that does not fit is dropped silently.
void addFlash(std::pmr::vector<Flash>& flashes, const Flash& flash, bool engineRules);

// The projectile with the serial, none when it has gone.
const Projectile* findProjectile(const EffectLists& lists, uint32_t serial);
// Whether the projectile with the serial is still in flight: neither landed
// nor ended nor gone.
bool projectileFlying(const EffectLists& lists, uint32_t serial);

// Whether an object no longer takes part: its host deleted, or an actor
// that has faded away.
bool isGone(const Object& object);

// Forgets the objects that are gone: a timed sprite is removed when it asks
// to go with its object, else let go of it; markers and morph glows of gone
// objects are removed; emitters and projectiles keep flying without their
// owner. The survivors keep their order.
void dropGoneObjects(EffectLists& lists);

} // namespace effectLists

} // namespace qm
