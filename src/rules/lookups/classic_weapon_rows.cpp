// The classic weapon rows: the weapon classes with their attack zones, and
// per weapon its flags, sound and skill icon.
#include "rules/lookups/classic_table_parts.h"
#include "rules/reader/enum_words.h"

#include <array>
#include <span>

namespace qm::rules::classic_rows {
namespace {

using rows::kEffectWords;
using rows::kWeaponClassKindWords;
using rows::wordValue;

struct Zone {
    int32_t number = 0;
    std::string_view name;
    bool wide = false;
};

// Every attack zone by number. The monsters' zones are named after the
// monster, alone or followed by the attack's role; the names the classic
// data gives them are not known here, and placeholders stand in for those.
constexpr auto kZones = std::to_array<Zone>({
    {1, "pistol"}, {2, "rifle"}, {3, "dartgun"}, {4, "flame_thrower"}, {5, "rocket_launcher"}, {6, "ion_rifle"},
    {7, "blaster"}, {8, "satellite"}, {9, "time_bomb"}, {10, "melee"}, {11, "grenade"}, {12, "throwing_knife"},
    {13, "chaingun"}, {14, "shotgun"}, {15, "molotov"}, {16, "napalm_launcher"}, {17, "barrel_blast"},
    {18, "decoy"}, {19, "nitrogen_thrower"}, {20, "bottle"}, {21, "matches"}, {22, "stun_bomb"},
    {23, "gas_grenade"}, {24, "shocker"},
    {101, "placeholder_101"}, {102, "placeholder_102_long", true}, {103, "placeholder_103"},
    {104, "invisible"}, {105, "placeholder_105"}, {106, "placeholder_106", true}, {107, "placeholder_107"},
    {108, "placeholder_108"}, {109, "placeholder_109"}, {110, "placeholder_110"},
    {111, "placeholder_111", true}, {112, "placeholder_112"}, {113, "placeholder_113"},
    {114, "placeholder_114", true}, {115, "placeholder_115"}, {116, "placeholder_116"},
    {117, "placeholder_117"}, {118, "placeholder_118"}, {119, "placeholder_119"}, {120, "placeholder_120"},
    {121, "placeholder_121", true}, {122, "placeholder_122"}, {123, "placeholder_123_short"},
    {124, "placeholder_124"}, {125, "invisible_bite"}, {126, "ally_pistol"}, {127, "ally_rifle"},
    {1001, "placeholder_1001"}, {1002, "placeholder_1002"}, {1003, "placeholder_1003"},
    {1004, "placeholder_1004"}, {1005, "placeholder_1005_long"}, {1006, "placeholder_1006", true},
    {1007, "placeholder_1007", true}, {1008, "placeholder_1008"}, {1009, "placeholder_1009"},
    {1010, "placeholder_1010"}, {1011, "guard_short_right"}, {1012, "guard_short_left"},
    {1013, "guard_long"}, {1014, "placeholder_1014", true}, {1015, "placeholder_1015"},
    {1016, "placeholder_1016_first"}, {1017, "placeholder_1017"}, {1018, "placeholder_1018"},
    {1019, "placeholder_1019_left"}, {1020, "placeholder_1020_right"},
});
static_assert(kZones.size() == 71);

using Step = rows::PatternStep;
using Offset = rows::ZoneOffset;

// The four directions a ray runs in; a ray's zone is its direction.
constexpr std::array<std::array<int8_t, 2>, 4> kDirections{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// Straight rays along the four axes from a one-tile attacker, `Reach` tiles
// each: the chance to hit is `first` on the next tile and falls by `fall`
// a tile further. A ray stops at a wall (and, where the weapon asks, at the
// first fighter).
template <int Reach>
consteval std::array<Step, 4 * Reach> lines(int first, int fall)
{
    std::array<Step, 4 * Reach> steps{};
    size_t at = 0;
    for (uint8_t zone = 0; zone < 4; ++zone)
        for (int distance = 1; distance <= Reach; ++distance)
            steps[at++] = {static_cast<int8_t>(kDirections[zone][0] * distance),
                           static_cast<int8_t>(kDirections[zone][1] * distance),
                           distance == 1 ? Step::Start : Step::Continue, zone,
                           static_cast<uint8_t>(first - fall * (distance - 1))};
    return steps;
}

// The same from a two-by-two attacker: the rays leave its square along
// both of its rows (east and west) and both of its columns (south and
// north), each aimed tile taking its neighbour across the ray.
template <int Reach>
consteval std::array<Step, 4 * Reach + 2> wideLines(int first, int fall)
{
    std::array<Step, 4 * Reach + 2> steps{};
    size_t at = 0;
    // East and west take the tile below each aimed one, south and north the
    // tile to its right.
    for (const uint8_t zone : {uint8_t{0}, uint8_t{2}, uint8_t{1}, uint8_t{3}}) {
        if (zone == 0) steps[at++] = {0, 0, Step::WideDown, 0, 0};
        if (zone == 1) steps[at++] = {0, 0, Step::WideRight, 0, 0};
        const int start = kDirections[zone][0] + kDirections[zone][1] > 0 ? 2 : 1;
        for (int distance = 1; distance <= Reach; ++distance) {
            const int along = start + distance - 1;
            steps[at++] = {static_cast<int8_t>(kDirections[zone][0] * along),
                           static_cast<int8_t>(kDirections[zone][1] * along),
                           distance == 1 ? Step::Start : Step::Continue, zone,
                           static_cast<uint8_t>(first - fall * (distance - 1))};
        }
    }
    return steps;
}

constexpr auto kPistolRays = lines<5>(90, 8);
constexpr auto kRifleRays = lines<8>(95, 5);
constexpr auto kDartRays = lines<6>(90, 8);
constexpr auto kSprayRays = lines<3>(100, 10);
constexpr auto kRocketRays = lines<7>(90, 5);
constexpr auto kEnergyRays = lines<6>(95, 5);
constexpr auto kLobRays = lines<5>(90, 5);
constexpr auto kThrowRays = lines<4>(90, 10);
constexpr auto kShotgunRays = lines<3>(100, 15);
constexpr auto kCloseRays = lines<1>(100, 0);
constexpr auto kReachRays = lines<2>(100, 10);
constexpr auto kGuardRays = lines<3>(95, 10);
constexpr auto kWideCloseRays = wideLines<1>(100, 0);
constexpr auto kWideReachRays = wideLines<2>(100, 10);
// A blast aimed at the weapon's holder's own tile.
constexpr std::array<Step, 1> kSelfRays{{{0, 0, Step::Start, 0, 100}}};

// What a strike hits around its aimed tile, by the ray's zone.
enum class Hits : uint8_t { Tile, Blast, Cross, Beyond, Spread };

constexpr std::array<Offset, 1> kTile{{{0, 0}}};
constexpr std::array<Offset, 9> kBlast{{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
constexpr std::array<Offset, 5> kCross{{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
// The aimed tile and the one behind it, seen along the ray.
constexpr std::array<std::array<Offset, 2>, 4> kBeyond{{{{{0, 0}, {1, 0}}}, {{{0, 0}, {0, 1}}}, {{{0, 0}, {-1, 0}}},
                                                        {{{0, 0}, {0, -1}}}}};
// The aimed tile and its two neighbours across the ray.
constexpr std::array<std::array<Offset, 3>, 4> kSpread{{{{{0, 0}, {0, 1}, {0, -1}}}, {{{0, 0}, {1, 0}, {-1, 0}}},
                                                        {{{0, 0}, {0, 1}, {0, -1}}}, {{{0, 0}, {1, 0}, {-1, 0}}}}};

struct Shape {
    std::span<const Step> rays;
    Hits hits = Hits::Tile;
};

// The classic game's own rays and hit tiles are not known here: each zone
// gets a plain one of its kind. Guns shoot along the axes, their chance
// falling with the distance; thrown and lobbed weapons and rockets blast the
// tiles around where they land; sprays reach the tile behind; a shotgun
// spreads across; close weapons and the monsters' bites reach the next tile.
constexpr Shape shapeOf(const Zone& zone)
{
    switch (zone.number) {
    case 1: case 126: return {kPistolRays};
    case 2: case 127: return {kRifleRays};
    case 3: return {kDartRays};
    case 4: case 19: return {kSprayRays, Hits::Beyond};
    case 5: case 16: return {kRocketRays, Hits::Blast};
    case 6: case 7: return {kEnergyRays};
    case 8: case 9: return {{}, Hits::Blast};  // every free tile, or a free neighbour
    case 11: case 23: return {kLobRays, Hits::Blast};
    case 12: case 20: return {kThrowRays};
    case 13: return {kDartRays, Hits::Beyond};
    case 14: return {kShotgunRays, Hits::Spread};
    case 15: return {kThrowRays, Hits::Cross};
    case 17: return {kSelfRays, Hits::Blast};
    case 22: return {kThrowRays, Hits::Blast};
    case 1005: return {kThrowRays, Hits::Cross};
    case 1013: return {kGuardRays};
    default: break;
    }
    const bool reaches = zone.name.ends_with("_long");
    if (zone.wide) return {reaches ? std::span<const Step>(kWideReachRays) : std::span<const Step>(kWideCloseRays)};
    return {reaches ? std::span<const Step>(kReachRays) : std::span<const Step>(kCloseRays)};
}

constexpr auto kPatterns = [] {
    std::array<rows::PatternRow, kZones.size()> rows{};
    for (size_t i = 0; i < kZones.size(); ++i) {
        rows[i].name = kZones[i].name;
        rows[i].classicId = kZones[i].number;
        rows[i].wide = kZones[i].wide;
        const Shape shape = shapeOf(kZones[i]);
        rows[i].rays = shape.rays;
        for (size_t zone = 0; zone < rows::kPatternZoneCount; ++zone) {
            switch (shape.hits) {
            case Hits::Tile: rows[i].effects[zone] = kTile; break;
            case Hits::Blast: rows[i].effects[zone] = kBlast; break;
            case Hits::Cross: rows[i].effects[zone] = kCross; break;
            case Hits::Beyond: rows[i].effects[zone] = kBeyond[zone]; break;
            case Hits::Spread: rows[i].effects[zone] = kSpread[zone]; break;
            }
        }
    }
    return rows;
}();

// A weapon class and its zone share one name and number.
consteval std::string_view zoneName(int32_t number)
{
    for (const Zone& zone : kZones)
        if (zone.number == number) return zone.name;
    throw "no such zone";
}

struct ClassFields {
    std::string_view kind = "plain";
    std::string_view effect = {};  // empty: none
    bool rollsToHit = false;
    bool ignitesSoaked = false;
    int32_t recharge = 0;
};

consteval rows::WeaponClassRow weaponClass(int32_t number, ClassFields fields)
{
    rows::WeaponClassRow row;
    row.name = zoneName(number);
    row.classicId = number;
    row.kind = wordValue(kWeaponClassKindWords, fields.kind);
    if (!fields.effect.empty()) row.effect = wordValue(kEffectWords, fields.effect);
    row.rollsToHit = fields.rollsToHit;
    row.ignitesSoaked = fields.ignitesSoaked;
    row.recharge = fields.recharge;
    return row;
}

constexpr ClassFields kAimedFirearm{.rollsToHit = true, .ignitesSoaked = true};
constexpr ClassFields kIgnites{.ignitesSoaked = true};

constexpr auto kWeaponClasses = std::to_array<rows::WeaponClassRow>({
    weaponClass(1, kAimedFirearm),
    weaponClass(2, kAimedFirearm),
    weaponClass(3, {.effect = "sleep", .rollsToHit = true}),
    weaponClass(4, {.effect = "burn", .ignitesSoaked = true, .recharge = 3}),
    weaponClass(5, kIgnites),
    weaponClass(6, {.kind = "energy", .recharge = 4}),
    weaponClass(7, {.kind = "energy", .recharge = 3}),
    weaponClass(8, {.kind = "satellite"}),
    weaponClass(9, {.kind = "time_bomb", .ignitesSoaked = true}),
    weaponClass(11, kIgnites),
    weaponClass(12, {.rollsToHit = true}),
    weaponClass(13, kIgnites),
    weaponClass(14, kAimedFirearm),
    weaponClass(15, {.effect = "burn", .ignitesSoaked = true}),
    weaponClass(16, {.kind = "napalm", .effect = "burn", .ignitesSoaked = true}),
    weaponClass(17, {.kind = "barrel", .ignitesSoaked = true}),
    weaponClass(18, {.kind = "decoy"}),
    weaponClass(19, {.kind = "nitrogen", .effect = "freeze", .recharge = 3}),
    weaponClass(20, {.effect = "soak"}),
    weaponClass(21, kIgnites),
    weaponClass(22, {.effect = "sleep"}),
    weaponClass(23, {.effect = "gas"}),
    weaponClass(24, {.effect = "sleep", .recharge = 4}),
    weaponClass(102, kIgnites),
    weaponClass(104, {.effect = "gas"}),
    weaponClass(107, {.effect = "sleep"}),
    weaponClass(115, kIgnites),
    weaponClass(116, {.effect = "soak"}),
    weaponClass(121, {.effect = "freeze"}),
    weaponClass(123, {.effect = "sleep", .recharge = 4}),
    weaponClass(125, {.effect = "bite"}),
    weaponClass(126, kAimedFirearm),
    weaponClass(127, kAimedFirearm),
    weaponClass(1005, {.kind = "sleep_ball", .effect = "sleep"}),
    weaponClass(1013, {.effect = "sleep"}),
    weaponClass(1016, {.effect = "sleep"}),
    weaponClass(1019, {.kind = "boss_left"}),
    weaponClass(1020, {.kind = "boss_right"}),
});
static_assert(kWeaponClasses.size() == 38);

struct FlagFields {
    bool noCounter = false;
    bool silentFrames = false;
    bool shock = false;
    bool sparks = false;
};

constexpr rows::WeaponFlagsRow flags(uint32_t weapon, FlagFields fields)
{
    rows::WeaponFlagsRow row;
    row.weapon = id(weapon);
    row.noCounter = fields.noCounter;
    row.silentFrames = fields.silentFrames;
    row.shock = fields.shock;
    row.sparks = fields.sparks;
    return row;
}

constexpr FlagFields kNoCounter{.noCounter = true};

constexpr auto kWeaponFlags = std::to_array<rows::WeaponFlagsRow>({
    flags(1031, kNoCounter),
    flags(33, kNoCounter),
    flags(45, {.noCounter = true, .silentFrames = true}),
    flags(1025, kNoCounter),
    flags(52, {.noCounter = true, .shock = true}),
    flags(34, kNoCounter),
    flags(55, {.noCounter = true, .shock = true}),
    flags(92, {.shock = true}),
    flags(46, {.sparks = true}),
});
static_assert(kWeaponFlags.size() == 9);

// Keyed by id alone: the weapon lookup takes sounds only from rows keyed by name.
constexpr auto kWeaponSounds = std::to_array<rows::WeaponSoundRow>({
    {id(1037), "weapons\\energy_blaster", {}},
    {id(1028), "weapons\\napalm_launcher", {}},
    {id(1027), "weapons\\gas_grenade", {}},
    {id(86), "weapons\\molotov_expl", {}},
    {id(41), "weapons\\bottle", {}},
    {id(1030), "weapons\\bottle", {}},
    {id(1032), "weapons\\bottle", {}},
    {id(1025), "weapons\\zamrazacz", {}},
    {id(1038), "weapons\\satelite_laser", {}},
    {id(1039), "weapons\\satelite_lighting", {}},
    {id(1040), "weapons\\satelite_rocket", {}},
    {id(33), "grenade_deaf", {}},
    {id(45), "dartsgun", {}},
    {id(1070), "kula_explo", {}},
    {id(1072), "kula_explo", {}},
});
static_assert(kWeaponSounds.size() == 15);

// The last two are one monster's short and long attack, named after it
// (placeholders).
constexpr auto kSkillIcons = std::to_array<rows::SkillIconRow>({
    {id(49), "pistolet", {}},      {id(98), "riffle", {}},          {id(45), "dartgun", {}},
    {id(1022), "Chaingun", {}},    {id(1023), "shotgun", {}},       {id(1024), "RocketLuncher", {}},
    {id(1025), "LiquidThrower", {}}, {id(1026), "FlameThrower", {}}, {id(42), "axe", {}},
    {id(76), "bejsbol", {}},       {id(44), "crowbar", {}},         {id(52), "shocker", {}},
    {id(43), "bagnet", {}},        {id(70), "fist", {}},            {id(35), "grenade", {}},
    {id(1027), "grenade_teargas", {}}, {id(86), "Molotov", {}},     {id(33), "bomb_stun", {}},
    {id(40), "knife_throwing", {}}, {id(34), "bomb_time", {}},      {id(1037), "blaster", {}},
    {id(1028), "NapalmThrower", {}}, {id(1029), "IonRifle", {}},    {id(80), "matches", {}},
    {id(1030), "gasoline", {}},    {id(1031), "distractor", {}},    {id(1032), "vodka", {}},
    {id(1020), "placeholder_monsterShort", {}}, {id(1021), "placeholder_monsterLong", {}},
});
static_assert(kSkillIcons.size() == 29);

} // namespace

void putWeaponRows(rows::RowTables& tables)
{
    tables.set<rows::WeaponClassRow>(kWeaponClasses);
    tables.set<rows::PatternRow>(kPatterns);
    tables.set<rows::WeaponFlagsRow>(kWeaponFlags);
    tables.set<rows::WeaponSoundRow>(kWeaponSounds);
    tables.set<rows::SkillIconRow>(kSkillIcons);
}

} // namespace qm::rules::classic_rows
