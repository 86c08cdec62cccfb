// The classic effect rows: the WeaponFx rows of the classic weapons (keyed by
// classic weapon ids, a few for one attacker) and the FighterFx rows of the
// classic fighters.
//
// Of the WeaponFx rows the classic game gives the keys, the kinds of their
// parts and some of their values; every other value is a placeholder: the
// part reader's default, or 0 for a value the reader requires. The flights
// of the launching rows are placeholders too. Of the nine FighterFx rows
// nothing is known: they carry placeholder keys that no entity has, so they
// match no attack, and empty lists.
#include "rules/loading/built_in_parts.h"
#include "rules/classic/classic_record.h"

#include <array>
#include <optional>

namespace qm::rules::classic {
namespace {

using built_in::constant;
using built_in::tuned;
using rows::EffectPart;
using rows::EffectPartKind;
using rows::EffectParts;
using tunables::Adjust;

constexpr EffectPart light(Adjust forward, Adjust height, float range, uint32_t ticks)
{
    rows::LightPart part;
    part.at = {forward, constant(0), height};
    part.range = range;
    part.ticks = ticks;
    return {EffectPartKind::Light, part};
}

// The light of a shot: ahead of the muzzle, in the shot colour.
constexpr EffectPart kShotLight =
    light(tuned("shot_light_displacement", 200), tuned("shot_light_level", 400), 350, 3);
// A light that gives only its colour setting (the reader's).
constexpr EffectPart kColourLight = light(constant(0), constant(0), 0, 0);

constexpr EffectPart attach(std::string_view model, std::string_view holdPoint, rows::IntSum ticks = {{}, 5})
{
    rows::AttachPart part;
    part.effect = model;
    part.link = holdPoint;
    part.ticks = ticks;
    return {EffectPartKind::Attach, part};
}

// A flash time read from a tunable; the classic defaults were not given, so
// the term falls back on the attach reader's 5 ticks.
constexpr rows::IntSum flashTime(std::string_view tunable)
{
    return {.terms = {{.name = tunable, .fallback = 5, .present = true}}, .constant = 0};
}

constexpr EffectPart bitmap(std::string_view sprite, std::optional<Adjust> size = std::nullopt,
                            std::optional<tunables::ColorAdjust> rgb = std::nullopt)
{
    rows::BitmapPart part;
    part.b.effect = sprite;
    part.size = size;
    part.rgb = rgb;
    return {EffectPartKind::Bitmap, part};
}

constexpr EffectPart kSmoke = bitmap("smoke2", tuned("attack_dartgun_smoke_scale", 200));

constexpr EffectPart explosion(Adjust raise) { return {EffectPartKind::Explosion, raise}; }

constexpr EffectPart mesh(std::string_view model)
{
    rows::MeshPart part;
    part.at = built_in::target(0);
    part.s.mesh = model;
    return {EffectPartKind::Mesh, part};
}

constexpr EffectPart beam(std::string_view effect)
{
    rows::BeamPart part;
    part.b.effect = effect;
    return {EffectPartKind::Beam, part};
}

// Tunables of two monsters' shot flashes, named after them in the classic
// game: placeholders.
constexpr std::string_view kMonsterFlashTunable1 = "attack_monster_1_flash_timeout";
constexpr std::string_view kMonsterFlashTunable2 = "attack_monster_2_flash_timeout";
// The colour of the gas grenade's smoke: the setting is classic, its default a
// placeholder (white, as the picture's own colour).
constexpr tunables::ColorAdjust kGasColour{"attack_gasgr_col", {255, 255, 255}};

constexpr std::array kGunFlashOneHand = {kShotLight, attach("chaingun", "one_hand"), kSmoke};
constexpr std::array kGunFlashTwoHands = {kShotLight, attach("chaingun", "two_hands"), kSmoke};
constexpr std::array kTwoHandsFlash = {kShotLight, attach("chaingun", "two_hands")};
constexpr std::array kNitroFlash = {kShotLight, attach("nitro", "two_hands")};
constexpr std::array kRifleShot = {attach("chaingun", "chaingun", flashTime("attack_rifle_flash_timeout")), kSmoke,
                                   kShotLight};
constexpr std::array kSecondGunShot = {attach("chaingun", "chaingun1"), kSmoke, kShotLight};
constexpr std::array kMonsterShot1 = {attach("chaingun", "chaingun", flashTime(kMonsterFlashTunable1)), kSmoke,
                                      kShotLight};
constexpr std::array kMonsterShot2 = {attach("chaingun", "chaingun", flashTime(kMonsterFlashTunable2)), kSmoke,
                                      kShotLight};
constexpr std::array kChaingunPre = {attach("chaingun", "chaingun"), kColourLight};
constexpr std::array kGasPre = {attach("gas3", "dmuchawa")};
constexpr std::array kSmokeAndLight = {kSmoke, kShotLight};
constexpr std::array kSmokeOnly = {bitmap("smoke2")};
constexpr std::array kBallBurst = {bitmap("KulaExpl")};
constexpr std::array kGrenadeBlast = {explosion(tuned("attack_grenade_exp", 250))};
constexpr std::array kPlainBlast = {explosion(constant(0))};
constexpr std::array kStun = {bitmap("stun"), bitmap("smoke1")};
constexpr std::array kGasSmoke = {bitmap("smoke1", std::nullopt, kGasColour)};
constexpr std::array kMolotov = {bitmap("molotov", tuned("attack_molotov_scale", 800))};
constexpr std::array kLaserBeam = {mesh("beam")};
constexpr std::array kLightning = {beam("LStrike")};

enum class List : uint8_t { None, Pre, Shot, Flash, Hit };

constexpr rows::WeaponFxRow weaponFx(uint32_t weapon, uint32_t attacker, List list, EffectParts parts,
                                     bool launches)
{
    rows::WeaponFxRow row;
    row.id = {{}, weapon};
    row.who = {{}, attacker};
    switch (list) {
    case List::Pre: row.pre = parts; break;
    case List::Shot: row.shot = parts; break;
    case List::Flash: row.flash = parts; break;
    case List::Hit: row.hit = parts; break;
    case List::None: break;
    }
    // Placeholder flight: the classic flights were not given.
    row.hasFlight = launches;
    return row;
}

constexpr rows::WeaponFxRow launching(uint32_t weapon, List list = List::None, EffectParts parts = {})
{
    return weaponFx(weapon, 0, list, parts, true);
}

constexpr rows::WeaponFxRow showing(uint32_t weapon, List list, EffectParts parts, uint32_t attacker = 0)
{
    return weaponFx(weapon, attacker, list, parts, false);
}

constexpr std::array<rows::WeaponFxRow, 43> kWeaponFx = {
    showing(49, List::Flash, kGunFlashOneHand),
    showing(50, List::Flash, kGunFlashOneHand),
    showing(98, List::Flash, kGunFlashTwoHands),
    showing(1023, List::Flash, kGunFlashTwoHands),
    showing(1022, List::Flash, kTwoHandsFlash, 26),
    showing(1022, List::Flash, kTwoHandsFlash),
    showing(1025, List::Flash, kNitroFlash),
    showing(1076, List::Shot, kRifleShot),
    showing(1058, List::Shot, kRifleShot),
    showing(1065, List::Shot, kSecondGunShot),
    showing(1068, List::Shot, kMonsterShot1),
    showing(1079, List::Shot, kMonsterShot2),
    showing(1029, List::Pre, built_in::kIon, 26),
    showing(1029, List::Pre, built_in::kIon),
    showing(1037, List::Pre, built_in::kBlaster),
    showing(67, List::Pre, kChaingunPre),
    showing(1078, List::Pre, kGasPre),
    showing(45, List::Hit, kSmokeAndLight),
    launching(46, List::Hit, kSmokeOnly),
    launching(1070, List::Hit, kBallBurst),
    launching(1072, List::Hit, kBallBurst),
    launching(1051, List::Hit, kGrenadeBlast),
    launching(35, List::Hit, kGrenadeBlast),
    launching(57, List::Hit, kPlainBlast),
    launching(91, List::Hit, kPlainBlast),
    launching(1003, List::Hit, kPlainBlast),
    launching(1004, List::Hit, kPlainBlast),
    launching(1024, List::Hit, kPlainBlast),
    launching(33, List::Hit, kStun),
    launching(1027, List::Hit, kGasSmoke),
    launching(86, List::Hit, kMolotov),
    launching(1032),
    launching(1030),
    launching(41),
    launching(1028),
    launching(89),
    launching(40),
    launching(1005),
    launching(1006),
    showing(1038, List::Hit, kLaserBeam),
    showing(1039, List::Hit, kLightning),
    launching(1040, List::Hit, kPlainBlast),
    showing(1026, List::Hit, built_in::kFlamethrower),
};

constexpr rows::FighterFxRow placeholderFighterFx(std::string_view key) { return {.fighter = {key, 0}}; }

constexpr std::array<rows::FighterFxRow, 9> kFighterFx = {
    placeholderFighterFx("placeholder_fighter_fx_1"), placeholderFighterFx("placeholder_fighter_fx_2"),
    placeholderFighterFx("placeholder_fighter_fx_3"), placeholderFighterFx("placeholder_fighter_fx_4"),
    placeholderFighterFx("placeholder_fighter_fx_5"), placeholderFighterFx("placeholder_fighter_fx_6"),
    placeholderFighterFx("placeholder_fighter_fx_7"), placeholderFighterFx("placeholder_fighter_fx_8"),
    placeholderFighterFx("placeholder_fighter_fx_9"),
};

} // namespace

void putEffectRows(rows::RulesRecord& record)
{
    record.set<rows::WeaponFxRow>(kWeaponFx);
    record.set<rows::FighterFxRow>(kFighterFx);
}

} // namespace qm::rules::classic
