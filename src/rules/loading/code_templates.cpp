// The parts each `code(word)` stands for. Values not written here are the
// part readers' defaults. A tuned value reads its tunable with the default
// given beside it; none of these tunables has a Setting default of its own.
#include "rules/loading/built_in_parts.h"
#include "rules/loading/effect_templates.h"

namespace qm::rules {
namespace built_in {
namespace {

using rows::EffectPart;
using rows::EffectPartKind;
using rows::IntSum;

// An Adjust divided by -1.
constexpr Adjust negated(std::string_view name, float fallback, std::span<const Adjust> terms = {})
{
    Adjust value = tuned(name, fallback);
    value.divisor = -1;
    // Only a pointer and a count are kept, so the terms must outlive the Adjust; callers pass
    // arrays of static storage. Without terms the count is 0.
    value.terms = terms.data();
    value.termCount = static_cast<uint32_t>(terms.size());
    return value;
}

// The ion beam's two chained runs: the second also sums a constant and a
// second tunable.
constexpr std::array kIonSecondStartTerms = {constant(5500), negated("attack_ion_vk", 5922)};
// Dividing by -1 flips the tunable's sign: the default of -155 counts as 155. Both chains read the
// same tunable, so tuning it shifts the two together, and their sideways values mirror each other
// at 220 and -220.
constexpr std::array kIonChains = {
    rows::BeamChain{negated("attack_ion_vs", -155), 220, 25},
    rows::BeamChain{negated("attack_ion_vs", -155, kIonSecondStartTerms), -220, 25},
};

// Runs from the attacker's own place, raised by a tunable level, to a point 250 above the target.
// Being constexpr, it may call only helpers that can run at compile time.
constexpr EffectPart ionPart()
{
    rows::BeamPart beam;
    beam.b.effect = "ion";
    beam.b.link = "two_hands";
    beam.b.kind = rows::BeamKind::Ion;
    beam.b.turn = -0.09f;
    beam.b.div = 2;
    beam.b.dir = {1, 0, 0};
    beam.from = self(constant(0), constant(0), tuned("attack_ion_start_level", 465));
    beam.to = target(250);
    beam.chains = kIonChains;
    beam.size = tuned("attack_ion_size", 30);
    // Adds one tunable to a constant, 27 + 0 by default. `present` marks the term as in use;
    // currentPart leaves its terms unset and gives a constant of 45 alone.
    beam.ticks = IntSum{.terms = {{.name = "attack_ion_life", .fallback = 27, .present = true}}, .constant = 0};
    beam.actor = true;
    return {EffectPartKind::Beam, beam};
}

// kCurrent calls this twice, and the two beams differ only in their links. They share the size
// tunable, so one setting rescales both.
constexpr EffectPart currentPart(std::string_view link, std::string_view link2)
{
    rows::BeamPart beam;
    beam.b.effect = "blaster";
    beam.b.kind = rows::BeamKind::Current;
    beam.b.div = 2;
    beam.b.link = link;
    beam.b.link2 = link2;
    beam.size = tuned("attack_luk_scale", 300);
    beam.ticks = IntSum{.constant = 45};
    beam.actor = true;
    return {EffectPartKind::Beam, beam};
}

// Every number is fixed here, so no tunable changes this cloud.
constexpr EffectPart cloudPart()
{
    rows::CloudPart cloud;
    cloud.at = target(130);
    cloud.c.effect = "gas2";
    cloud.c.size = 780;
    cloud.c.fadeIn = 15;
    cloud.c.fadeOut = 30;
    cloud.randDraws = 1;
    return {EffectPartKind::Cloud, cloud};
}

// Has no tunable either; a lift of 0 puts the mesh at the target's own height.
constexpr EffectPart spinPart()
{
    rows::MeshPart mesh;
    mesh.at = target(0);
    mesh.s.mesh = "beam";
    mesh.s.scale = 8;
    mesh.s.left = 200;
    return {EffectPartKind::Mesh, mesh};
}

// The start is given by two tunables, a distance of 120 and a level of 450 by default, while the
// end uses EachHitLift with 300 in place of the single target the beams aim at.
constexpr EffectPart blasterPart()
{
    rows::RibbonPart ribbon;
    ribbon.from = {rows::TowardSpec{tuned("attack_blaster_r", 120), tuned("attack_blaster_start_level", 450)}};
    ribbon.to = {rows::EachHitLift{300}};
    ribbon.look.effect = "blaster";
    ribbon.look.step = 60;
    ribbon.look.maxPoints = 100;
    ribbon.look.life = 120;
    ribbon.look.jitter = {10, 4, 4};
    ribbon.look.width = 80;
    ribbon.look.taperN = 6;
    ribbon.look.taper = 0.15f;
    ribbon.look.uvStep = 0.08f;
    return {EffectPartKind::Ribbon, ribbon};
}

// The tunables of the two words named after classic foes are this engine's
// own placeholders: the classic names were never given. Their defaults are
// the classic values.
constexpr std::string_view kBossOffsetTunable = "attack_boss_wrath_dx";
// These strings are the keys by which the tunables are found. After a rename, a value set under
// the old key no longer applies and the fallback is used.
constexpr std::string_view kBossSpeedTunable = "attack_boss_wrath_speed";
constexpr std::string_view kBossLifeTunable = "attack_boss_wrath_life";
constexpr std::string_view kHoundDistanceTunable = "attack_hound_flame_dist";
constexpr std::string_view kHoundTimeTunable = "attack_hound_flame_dt";

// Replaces the terms `value` already had, even when none are passed, so any terms must be given in
// this call and not attached beforehand.
constexpr Adjust readAsInt(Adjust value, std::span<const Adjust> terms = {})
{
    value.readAsInt = true;
    value.terms = terms.data();
    value.termCount = static_cast<uint32_t>(terms.size());
    return value;
}

// Shared by the flame and the light, so tuning the offset moves both and keeps the glow on the
// fire.
constexpr rows::AdjustVec3 kBossAt{constant(0), tuned(kBossOffsetTunable, 80), constant(600)};

constexpr EffectPart bossFlamePart()
{
    rows::EmitterPart emitter;
    emitter.at = {kBossAt};
    emitter.aim = target(300);
    emitter.ahead = constant(250);
    emitter.speed = tuned(kBossSpeedTunable, 35);
    emitter.timer = constant(31);
    emitter.max = constant(70);
    emitter.life = readAsInt(tuned(kBossLifeTunable, 10));
    return {EffectPartKind::Emitter, emitter};
}

// Aims at the same point as the flame, 300 above the target, but reaches 600 ahead where the flame
// has 250. `rgb` pairs a name with a fallback colour and is separate from `color`.
constexpr EffectPart bossLightPart()
{
    rows::LightPart light;
    light.at = kBossAt;
    light.rgb = {"shot_light_color", {255, 128, 64}};
    light.toward = target(300);
    light.color = rows::Vec3{1, 0.3f, 0.3f};
    light.ahead = 600;
    light.range = 700;
    light.ticks = 30;
    light.rangeAs = true;
    return {EffectPartKind::Light, light};
}

// Only sets a flag on a copy; the cut itself happens when the Adjust is evaluated.
constexpr Adjust truncated(Adjust value)
{
    value.truncate = true;
    return value;
}

// Has to stay at namespace scope, because the Adjusts in houndFlamePart keep a pointer to it; an
// array local to that function would be gone by the time they are used.
constexpr std::array kHoundTimeTerm = {truncated(tuned(kHoundTimeTunable, -55))};

constexpr EffectPart houndFlamePart()
{
    rows::EmitterPart emitter;
    emitter.at = self(constant(0), constant(0), constant(360));
    emitter.aim = target(130);
    emitter.ahead = tuned(kHoundDistanceTunable, 30);
    emitter.speed = constant(35);
    emitter.life = constant(16);
    emitter.link = "t1";
    emitter.link2 = "t2";
    // The term is added to both values: by default the timer is 90 - 55 = 35 and the maximum 74 -
    // 55 = 19.
    emitter.timer = readAsInt(tuned("attack_flame_time", 90), kHoundTimeTerm);
    emitter.max = readAsInt(tuned("attack_flame_tab", 74), kHoundTimeTerm);
    return {EffectPartKind::Emitter, emitter};
}

// Reads the same time and count tunables as the hound's flame but without the extra term, so the
// defaults stay 90 and 74. Tuning either one changes both effects. This is the only template here
// that sets `holdsAttack`.
constexpr EffectPart flamethrowerPart()
{
    rows::EmitterPart emitter;
    emitter.at = self(constant(0), constant(0), tuned("attack_flameth_start_level", 360));
    emitter.aim = target(130);
    emitter.ahead = constant(250);
    emitter.speed = tuned("attack_flame_speed", 35);
    emitter.timer = readAsInt(tuned("attack_flame_time", 90));
    emitter.max = readAsInt(tuned("attack_flame_tab", 74));
    emitter.life = constant(16);
    emitter.link = "two_hands";
    emitter.rot = -0.8f;
    emitter.holdsAttack = true;
    return {EffectPartKind::Emitter, emitter};
}

} // namespace

// The extern declarations in the included header give these constants external linkage, and the
// array sizes must match there. Being constexpr, they are ready before any run-time initialisation
// that reads them.
constexpr std::array<EffectPart, 1> kIon = {ionPart()};
constexpr std::array<EffectPart, 2> kCurrent = {currentPart("current1", "current3"),
                                                currentPart("current2", "current4")};
constexpr std::array<EffectPart, 1> kBlaster = {blasterPart()};
constexpr std::array<EffectPart, 1> kCloud = {cloudPart()};
// The order matters to readers of the list: expandParts copies a template as it stands, so the
// flame comes before the light.
constexpr std::array<EffectPart, 2> kBossWrath = {bossFlamePart(), bossLightPart()};
constexpr std::array<EffectPart, 1> kHoundFlame = {houndFlamePart()};
constexpr std::array<EffectPart, 1> kFlamethrower = {flamethrowerPart()};
constexpr std::array<EffectPart, 1> kSpin = {spinPart()};

} // namespace built_in

// The span views one of the constant arrays above, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const rows::EffectPart> codeTemplate(rows::EffectCode code)
{
    using namespace built_in;
    switch (code) {
    case rows::EffectCode::Ion: return kIon;
    case rows::EffectCode::Blaster: return kBlaster;
    case rows::EffectCode::Current: return kCurrent;
    case rows::EffectCode::Cloud: return kCloud;
    case rows::EffectCode::BossWrath: return kBossWrath;
    case rows::EffectCode::HoundFlame: return kHoundFlame;
    case rows::EffectCode::Flamethrower: return kFlamethrower;
    case rows::EffectCode::Spin: return kSpin;
    }
    // Reached only by a value outside the listed words. expandParts then drops the coded part,
    // since it is replaced by zero parts.
    return {};
}

} // namespace qm::rules
