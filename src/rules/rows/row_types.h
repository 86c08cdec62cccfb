// The 49 row records, each with its key fields and the fields read so far,
// and the slot of each kind in the lookup tables (23 kinds) or the style
// record (26 kinds). Records are plain and trivially copyable: storage copies
// them whole; their texts are slices of the parsed sources.
#pragma once

#include "rules/rows/effect_parts.h"
#include "rules/rows/flight.h"
#include "rules/rows/material_channel.h"
#include "rules/reader/row_reader.h"
#include "rules/tunables/tunables_lookup.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace qm::rows {

enum class LookupSlot : uint8_t {
    MonsterAttack, HeroAttack, WdelayHero, Resist, KillIcon, Glow, SkillIcon, WeaponSound, FxAs, WeaponClass,
    WeaponFlags, Pattern, Medicine, HealBonus, Action, ExpLevel, IdleChatter, HiddenWeapons, Value, AiProfile,
    Campaign, Character, Setting,
};
inline constexpr uint8_t kLookupKindCount = 23;

enum class StyleSlot : uint8_t {
    WeaponFx, FighterFx, Abilities, FighterStrike, AiScoring, PanelPlace, Windows, MainMenu, ExeVideo, ExeMusic,
    Material, PostChain, DistrictMusic, UiSounds, ExeAnims, UiEffects, UiAssets, HoldPoints, Speaker, GridFloor,
    Transform, MidDialog, Device, StateEffect, RepeatTrim, Canvas,
};
inline constexpr uint8_t kStyleKindCount = 26;

#define QM_LOOKUP_ROW(Name) static constexpr LookupSlot kSlot = LookupSlot::Name
#define QM_STYLE_ROW(Name) static constexpr StyleSlot kSlot = StyleSlot::Name

// ---- lookup kinds

// An integer sum that may be absent: present once a block gives it.
struct OptionalIntSum {
    IntSum sum;
    bool present = false;
};

struct MonsterAttackRow {
    QM_LOOKUP_ROW(MonsterAttack);
    RefKey fighter;
    RefKey weapon;
    std::string_view anim;
    IntSum hitDelay;
    IntSum afterDelay;
    IntSum secondDelay;
    uint32_t reactDelay = 0;
    OptionalIntSum flashDelay;
    uint32_t vanishDelay = 0;
    uint32_t liftDelay = 0;
    uint32_t dropDelay = 0;
    RefKey strike;
    bool gas = false;
    std::string_view linkedAnim;
    bool give = false;
    RefKey effectsFrom;
    RefKey flashFrom;
    RefKey launchFrom;
    RefKey hitFrom;
    std::string_view sound;
    std::string_view attackZone;
    int32_t maxDamage = 0;
    uint32_t damageKind = 0;  // the foundation's WeaponKind number
    int32_t rechargeTurns = 0;
    int32_t range = 0;
    std::string_view note;
};
struct HeroAttackRow {
    QM_LOOKUP_ROW(HeroAttack);
    RefKey weapon;
    RefKey hero;
    std::string_view anim;
    IntSum wait;
    IntSum extra;
    bool untilEnd = false;
    std::string_view then;
    IntSum after;
    OptionalIntSum pre;
    std::string_view note;
};
struct WdelayHeroRow { QM_LOOKUP_ROW(WdelayHero); RefKey hero; std::string_view note; };

// The eight resistances in the order of the foundation's Resistance numbers 1 to 8.
inline constexpr uint8_t kResistanceCount = 8;
struct ResistRow {
    QM_LOOKUP_ROW(Resist);
    RefKey fighter;
    std::string_view note;
    int32_t armor = 0;
    uint8_t resist[kResistanceCount] = {};  // each 0 or 1
};
struct KillIconRow {
    QM_LOOKUP_ROW(KillIcon);
    RefKey fighter;
    std::string_view icon;
    std::string_view note;  // set by no field: kept from the row read over
};
struct GlowRow {
    QM_LOOKUP_ROW(Glow);
    RefKey fighter;
    std::string_view effect = "poswiata";
    std::string_view links = "t1 t2 t3 t4 t5 t6";
    std::string_view note;
    float size = 46.0f;
    Vec3 rgb{0.5f, 0.4f, 1.0f};
};
struct SkillIconRow { QM_LOOKUP_ROW(SkillIcon); RefKey weapon; std::string_view icon; std::string_view note; };
struct WeaponSoundRow { QM_LOOKUP_ROW(WeaponSound); RefKey weapon; std::string_view sound; std::string_view note; };
struct FxAsRow {
    QM_LOOKUP_ROW(FxAs);
    RefKey weapon;
    int32_t as = 0;
    int32_t flash = 0;
    int32_t launch = 0;
    int32_t hit = 0;
    std::string_view sound;
    std::string_view note;
};
struct WeaponClassRow {
    QM_LOOKUP_ROW(WeaponClass);
    std::string_view name;
    int32_t classicId = 0;
    uint8_t kind = 0;
    std::optional<uint8_t> effect;        // the foundation's Effect number
    std::span<const uint8_t> effects;     // Effect numbers
    bool rollsToHit = false;
    int32_t recharge = 0;
    bool ignitesSoaked = false;
    std::string_view note;
};
struct WeaponFlagsRow {
    QM_LOOKUP_ROW(WeaponFlags);
    RefKey weapon;
    bool shock = false;
    bool noCounter = false;
    bool sparks = false;
    bool silentFrames = false;
    std::string_view note;
};

// One step of an attack zone's rays.
struct PatternStep {
    enum Op : uint8_t { Start = 0, Continue = 1, WideRight = 2, WideDown = 3 };
    int8_t dx = 0;
    int8_t dy = 0;
    uint8_t op = Start;
    uint8_t zone = 0;
    uint8_t pct = 0;
};
struct ZoneOffset {
    int8_t dx = 0;
    int8_t dy = 0;
};
inline constexpr uint8_t kPatternZoneCount = 4;
struct PatternRow {
    QM_LOOKUP_ROW(Pattern);
    std::string_view name;
    int32_t classicId = 0;
    bool wide = false;
    std::span<const PatternStep> rays;
    std::span<const ZoneOffset> effects[kPatternZoneCount];  // the tiles each zone hits
    std::string_view note;
};
struct MedicineRow {
    QM_LOOKUP_ROW(Medicine);
    RefKey item;
    uint8_t kind = 0;  // heal, rage, calm, ungas, wake
    std::span<const int32_t> randomIds;
    std::span<const std::string_view> randomNames;  // empty, or one per id
};
struct HealBonusRow {
    QM_LOOKUP_ROW(HealBonus);
    RefKey healer;
    int32_t pct = 0;
    int32_t hit = 0;
    int32_t damage = 0;
    int32_t walk = 0;
};
struct ActionRow {
    QM_LOOKUP_ROW(Action);
    std::string_view name;
    int32_t classicId = 0;
    int32_t text = 0;
    std::string_view label;
    uint8_t kind = 0;
    bool autoOpen = false;
    bool onExit = false;
    bool walkClick = false;
};
struct ExpLevelRow { QM_LOOKUP_ROW(ExpLevel); int32_t level = 0; int32_t exp = 0; };
struct IdleChatterRow { QM_LOOKUP_ROW(IdleChatter); RefKey hero; std::string_view dialog; std::string_view anim; };
struct HiddenWeaponsRow {
    QM_LOOKUP_ROW(HiddenWeapons);
    RefKey hero;
    std::span<const int32_t> weaponIds;
    std::span<const std::string_view> weaponNames;  // empty, or one per id
};
struct ValueRow { QM_LOOKUP_ROW(Value); uint8_t name = 0; int32_t value = 0; };  // name: a GameConstant code

// An optional number or switch of a profile: the value and whether it was given.
struct OptionalInt {
    int32_t value = 0;
    bool given = false;
};
struct OptionalBool {
    bool value = false;
    bool given = false;
};
struct AiProfileRow {
    QM_LOOKUP_ROW(AiProfile);
    RefKey fighter;
    std::string_view className;
    int32_t battleClass = 0;
    std::string_view genericAi;
    std::string_view profile;
    std::string_view scoring;  // the eval name of an AiScoring row
    std::string_view note;
    OptionalInt attackWeight;
    OptionalInt threatWeight;
    OptionalInt opponentDistanceWeight;
    OptionalInt guardDistanceWeight;
    OptionalInt mode;  // the foundation's AiMode
    OptionalInt damageBonus;
    OptionalInt allyPenalty;
    OptionalInt lock;
    OptionalInt monitor;
    OptionalInt decoyPull;
    OptionalBool decoys;
    OptionalBool stepAway;
    OptionalBool threat;
};
struct CampaignRow {
    QM_LOOKUP_ROW(Campaign);
    std::string_view level;
    std::string_view leader;
    std::string_view party;
    std::string_view panelFirst;  // hero object names, separated by commas and blanks: the party order
    std::string_view area;
    int32_t point = 0;
    std::string_view scene;
    std::string_view intro;
    std::string_view menuLogo;
    std::string_view startup;
    std::string_view menuMusic;
    std::string_view creditsMusic;
    std::string_view credits;
    std::string_view creditsVideo;
};
struct CharacterRow { QM_LOOKUP_ROW(Character); RefKey fighter; bool asHero = false; bool asEnemy = false; };
struct SettingRow {
    QM_LOOKUP_ROW(Setting);
    std::string_view name;
    RefKey weapon;  // the weapon class name and the classic weapon id
    std::optional<int32_t> intValue;
    std::optional<float> floatValue;
    std::optional<tunables::Rgb> rgba;
};

// ---- style kinds

struct WeaponFxRow {
    QM_STYLE_ROW(WeaponFx);
    RefKey id;
    RefKey who;
    EffectParts pre;
    EffectParts shot;
    EffectParts flash;
    EffectParts hit;
    Flight launch;
    bool hasFlight = false;
};
struct FighterFxRow {
    QM_STYLE_ROW(FighterFx);
    RefKey fighter;
    RefKey weapon;
    EffectParts pre;
    EffectParts hit;
    EffectParts second;
};
// Two tiles of a fighter: to its right and ahead of it.
struct TileOffset {
    int32_t right = 0;
    int32_t ahead = 0;
};
struct GuardSpec {
    int32_t div = 0;
    int32_t min = 0;
    float cone = 0;  // radians
};
struct ArmsSpec {
    TileOffset left;
    std::string_view blocked;
    TileOffset right;
};
struct WeaponPair {
    uint32_t first = 0;
    uint32_t second = 0;
};
// One setting of a scripted ability.
struct ScriptSetting {
    enum Kind : uint8_t { Int = 0, Float = 1, Bool = 2, Text = 3 };
    std::string_view name;
    std::string_view text;
    int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    uint8_t kind = Int;
};
struct AbilityScript {
    std::string_view name;  // the script component's
    std::span<const ScriptSetting> settings;
};
struct AbilitiesRow {
    QM_STYLE_ROW(Abilities);
    RefKey fighter;
    std::string_view className;
    int32_t battleClass = 0;
    bool doubleTurn = false;
    int32_t firstInMode = 0;
    bool immobile = false;
    std::optional<float> stand;  // radians
    bool standAfterMove = false;
    std::optional<GuardSpec> guard;
    std::optional<TileOffset> openFrom;
    std::string_view dodge;
    std::optional<ArmsSpec> arms;
    bool monitor = false;
    bool killCredit = true;
    std::span<const WeaponPair> pairs;
    std::span<const std::string_view> pairNames;  // empty, or two per pair
    bool doubleStrike = false;
    std::string_view heals;
    std::string_view avenger;
    bool invisible = false;
    bool leaves = false;
    bool noPush = false;
    bool noHands = false;
    bool battleOnly = false;
    std::span<const AbilityScript> scripts;
};
// At the attack counter `at` + 1, the animation `link` is followed by `anim`.
struct SpinStep {
    std::string_view link;
    std::string_view anim;
    IntSum at;
};
struct FighterStrikeRow { QM_STYLE_ROW(FighterStrike); RefKey special; std::span<const SpinStep> spins; };
struct AiScoringRow {
    QM_STYLE_ROW(AiScoring);
    std::string_view eval;
    uint8_t keep = 0;      // ScoringKeep
    uint8_t occupant = 0;  // ScoringOccupant
    uint8_t tile = 0;      // ScoringTile
    bool wakeful = false;
    std::string_view near;
    std::string_view script;
};

// ---- interface rows

// A panel button's rectangle by its corners; y is measured from the top of the HUD panel.
struct PanelRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// How a panel button looks while pressed.
struct PressedLook {
    uint32_t frame = 0;
    float dx = 0;
};

// `PanelButton` values: the ten buttons, and the party portrait slots 0..63 as 16..79.
namespace panel_button {
inline constexpr uint8_t kInventory = 0, kGive = 1, kHand = 2, kShortList = 3, kPush = 4, kDefend = 5, kTurn = 6,
                         kEndTurn = 7, kSkills = 8, kStats = 9;
inline constexpr uint8_t kFirstPortrait = 16;
inline constexpr uint8_t kPortraitSlots = 64;
} // namespace panel_button

struct PanelPlaceRow {
    QM_STYLE_ROW(PanelPlace);
    uint8_t button = 0;
    PanelRect rect;
    std::string_view hint;
    std::optional<PressedLook> pressed;
    // The HUD reads x as the shutter's open frame and y as its closed frame.
    std::optional<Vec2> shutter;
};

// Where an interface window sits, where it slides in from, and its size.
struct WindowPlace {
    Vec2 at;
    Vec2 from;
    Vec2 size;
};

struct WindowsRow {
    QM_STYLE_ROW(Windows);
    WindowPlace skills;
    Vec2 skillsInventory;
    WindowPlace stats;
    Vec2 statsInventory;
    Vec2 levelUp;
};

// The parts of the three-dimensional main menu.
struct MainMenuRow {
    QM_STYLE_ROW(MainMenu);
    std::string_view model;
    std::string_view anim;
    std::string_view light;
    std::string_view circle;
    std::string_view flare;
    std::string_view lens;
    std::string_view lens2;
    std::string_view arrow;
    std::string_view cursor;
    std::string_view font;
    std::string_view glow;
    TunedInt startY;
    TunedInt hSpace;
};

// The sound of each interface event; an empty name plays nothing.
struct UiSoundsRow {
    QM_STYLE_ROW(UiSounds);
    std::string_view selectHero, give, itemChoose, itemPut, itemSelect, weaponsTab, itemsTab, keysTab, explosion,
        noAmmo, setPoints, takeItems, safeKey, heal, menuSlideIn, menuSlideOut, pushBarrel, pushBox, click, keyboard,
        menuOpen, keyAccept, miss, walkOk, walkBad, inventoryOpen, inventoryClose, silence, blood;
};

// The pictures and fonts of the interface.
struct UiAssetsRow {
    QM_STYLE_ROW(UiAssets);
    std::string_view panel, cursor, fighterInfo, border, spinner, atlas, skills, intro, heroStats, dialogBox, report,
        itemList, scrollbar, inventory, giveMan, examine, examineBox, safe, save, credits, hpFont, safeFont, msgFont,
        creditsFont, dialogFont, smallFont, systemFont;
};

// Markers and small effects drawn on the level.
struct UiEffectsRow {
    QM_STYLE_ROW(UiEffects);
    std::string_view morphSparks;
    float morphSparksSize = 80.0f;
    Vec3 morphSparksRgb{1.0f, 1.0f, 1.0f};
    std::string_view effectMesh, explosion, selectMarker, facingArrow, clickMarker, areaMarker, shock, grid;
};

// The portrait a dialog speaker shows.
struct SpeakerRow {
    QM_STYLE_ROW(Speaker);
    std::string_view name;
    std::string_view portrait;
    bool prefix = false;
};

// ---- music, video and picture rows

// The music of game events.
struct ExeMusicRow {
    QM_STYLE_ROW(ExeMusic);
    std::string_view levelUp;
    std::string_view battleEnter;  // also the level-transition sound
    std::string_view victory, gameOver, statistics, battle, boss, enemySuffix;
};

struct ExeVideoRow {
    QM_STYLE_ROW(ExeVideo);
    std::string_view name;
    int32_t x = 0;
    int32_t y = 0;
    bool doubleSize = false;  // `double`
    bool caption = false;
};

struct DistrictMusicRow {
    QM_STYLE_ROW(DistrictMusic);
    std::string_view prefix;
    std::string_view level;
    std::string_view track;
};

enum class MaterialProgram : uint8_t { None = 0, Dissolve = 1, Heat = 2, Tint = 3 };
enum class BlendMode : uint8_t { Add = 0, Alpha = 1, Screen = 2 };


struct MaterialRow {
    QM_STYLE_ROW(Material);
    std::string_view name;
    MaterialProgram program = MaterialProgram::None;
    BlendMode blend = BlendMode::Add;
    std::array<MaterialChannel, 3> rgb{channelStartingAt(1.0f), channelStartingAt(1.0f), channelStartingAt(1.0f)};
    MaterialChannel alpha = channelStartingAt(1.0f);
    MaterialChannel k = channelStartingAt(0.0f);
};

enum class PostProgram : uint8_t { Grade = 0, Vignette = 1, Scanlines = 2 };

struct PostStep {
    PostProgram program = PostProgram::Grade;
    float k = 1.0f;
    Vec3 rgb{1.0f, 1.0f, 1.0f};
};

struct PostChainRow {
    QM_STYLE_ROW(PostChain);
    std::string_view level;
    std::span<const PostStep> steps;  // in the rules arena
};

// The fighting animations shared by all fighters.
struct ExeAnimsRow {
    QM_STYLE_ROW(ExeAnims);
    std::string_view fightLook, fightLookTwoHanded, hideBack;
};

// The points of a fighter's model where carried weapons are held.
struct HoldPointsRow {
    QM_STYLE_ROW(HoldPoints);
    std::string_view oneHand, twoHands, back;
};

// ---- scene and battle set-up rows

struct GridFloorRow {
    QM_STYLE_ROW(GridFloor);
    std::string_view level;
    float z = 0.0f;
};

// A battle transformation: after the first hero hit and `delay` ticks, `who`
// morphs into `into`; `dialog_delay` ticks later `dialog` may start.
struct TransformRow {
    QM_STYLE_ROW(Transform);
    int32_t mode = 0;
    std::string_view who, into, anim, idle, sound;
    int32_t delay = 0;
    std::string_view dialog, dialogFile;
    int32_t dialogDelay = 0;
};

// A dialog played when the enemy's turn `turn` of battle mode `mode` ends.
struct MidDialogRow {
    QM_STYLE_ROW(MidDialog);
    int32_t mode = 0;
    int32_t turn = 0;
    std::string_view dialog, dialogFile;
};

enum class DeviceKind : uint8_t { TimeBomb = 0, LargeBomb = 1, Decoy = 2, Blast = 3 };

struct DeviceRow {
    QM_STYLE_ROW(Device);
    DeviceKind kind = DeviceKind::TimeBomb;
    std::string_view archetype;
    std::string_view prefix;  // spawned objects are named prefix and a running number
    int32_t timer = 0;
};

// A fighter state: `effect` holds the foundation's `Effect` number.
struct StateEffectRow {
    QM_STYLE_ROW(StateEffect);
    uint8_t effect = 0;
    int32_t turns = 0;
    std::span<const int32_t> damage;  // per turn, in the rules arena
};

// The animation an actor stops repeating while a scene runs; the world tick knows
// the row as its `AnimWaitRow`.
struct RepeatTrimRow {
    QM_STYLE_ROW(RepeatTrim);
    std::string_view scene;
    std::string_view actor;
    std::string_view anim;
};
struct CanvasRow {
    QM_STYLE_ROW(Canvas);
    int32_t width = 640;
    int32_t height = 480;
};

#undef QM_LOOKUP_ROW
#undef QM_STYLE_ROW

static_assert(std::is_trivially_copyable_v<SettingRow>);
static_assert(std::is_trivially_copyable_v<KillIconRow>);
static_assert(std::is_trivially_copyable_v<MaterialRow>);
static_assert(std::is_trivially_copyable_v<PanelPlaceRow>);
static_assert(std::is_trivially_copyable_v<MonsterAttackRow>);
static_assert(std::is_trivially_copyable_v<PatternRow>);
static_assert(std::is_trivially_copyable_v<AiProfileRow>);

} // namespace qm::rows
