// Effect-part lists of the combat effect rows: the twelve part kinds, the
// payloads read here (explosion, shake, cloud, mesh, sound, code) and the list
// reader. Parts keep their texts as slices of the parsed sources and their
// arrays in the rules arena.
#pragma once

#include "rules/rows/attach_part.h"
#include "rules/rows/beam_part.h"
#include "rules/rows/emitter_part.h"
#include "rules/rows/flash_parts.h"
#include "rules/rows/material_channel.h"
#include "rules/rows/placement.h"
#include "rules/rows/ribbon_part.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace qm::rows {

struct CloudLook {
    std::string_view effect;
    std::string_view material;
    Vec3 pos;
    float size = 780.0f;
    uint32_t fadeIn = 15;
    uint32_t fadeOut = 30;
    uint32_t ticks = 0;
    uint32_t fading = 0;
};

struct CloudPart {
    Placement at;
    CloudLook c;
    uint32_t randDraws = 0;  // stored as read; the effect starter advances the generator by jump-ahead
};

inline constexpr float kTwoPi = 6.2831855f;

struct MeshLook {
    std::string_view mesh = "beam";
    std::string_view material;
    Vec3 pos;
    float scale = 8.0f;
    MaterialChannel spin{0.0f, 0.05f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                         kTwoPi, 0, std::nullopt};
    MaterialChannel alpha{0.0f, 0.2f, -std::numeric_limits<float>::infinity(), 1.0f, 0.0f, 60, 0.0f};
    uint32_t left = 200;
    uint32_t delay = 0;
    uint32_t ticks = 0;
    bool done = false;
};

struct MeshPart {
    Placement at;
    MeshLook s;
};

enum class EffectPartKind : uint8_t {
    Attach = 0, Bitmap = 1, Explosion = 2, Light = 3, Beam = 4, Sound = 5,
    Shake = 6, Emitter = 7, Ribbon = 8, Mesh = 9, Cloud = 10, Code = 11,
};
inline constexpr uint8_t kEffectPartKindCount = 12;

// The words of code(word), compared byte for byte. Values 4 and 5 are
// placeholders of this engine's own invention (a word after the final boss,
// a monster's name with "_flame"): any two distinct words serve.
enum class EffectCode : uint8_t {
    Ion = 0, Blaster = 1, Current = 2, Cloud = 3, BossWrath = 4, HoundFlame = 5, Flamethrower = 6, Spin = 7,
};
inline constexpr std::array kEffectCodeWords = {
    Word{"ion", 0},           Word{"blaster", 1}, Word{"current", 2},      Word{"cloud", 3},
    Word{"boss_wrath", 4},    Word{"hound_flame", 5}, Word{"flamethrower", 6}, Word{"spin", 7},
};

struct SoundPart {
    std::string_view name;
    uint32_t ticks = 0;
};

// One item of an effect-part list: the kind and its payload, the record of
// that kind (the alternatives in kind order: Adjust for explosion, IntSum for
// shake, EffectCode for code). Rows holding parts are copied as bytes and
// parts live in the rules arena, never destroyed one by one.
struct EffectPart {
    EffectPartKind kind = EffectPartKind::Code;
    std::variant<AttachPart, BitmapPart, tunables::Adjust, LightPart, BeamPart, SoundPart, IntSum, EmitterPart,
                 RibbonPart, MeshPart, CloudPart, EffectCode>
        payload{EffectCode::Ion};
};
static_assert(std::is_trivially_copyable_v<EffectPart> && std::is_trivially_destructible_v<EffectPart>);

using EffectParts = std::span<const EffectPart>;

// An effect-part list; the first bad item refuses the whole list. Errors:
// BadRow with its code, OutOfMemory for the array.
Result<EffectParts> readEffectParts(const Expr& value, ReadContext& context);

} // namespace qm::rows
