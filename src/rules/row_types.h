// The 49 row records, each with its key fields and the fields read so far,
// and the slot of each kind in the lookup tables (23 kinds) or the style
// record (26 kinds). Records are plain and trivially copyable: storage copies
// them whole; their texts are slices of the parsed sources.
#pragma once

#include "rules/row_reader.h"
#include "rules/tunables_lookup.h"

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

struct MonsterAttackRow { QM_LOOKUP_ROW(MonsterAttack); RefKey fighter; RefKey weapon; };
struct HeroAttackRow { QM_LOOKUP_ROW(HeroAttack); RefKey weapon; RefKey hero; };
struct WdelayHeroRow { QM_LOOKUP_ROW(WdelayHero); RefKey hero; };
struct ResistRow { QM_LOOKUP_ROW(Resist); RefKey fighter; };
struct KillIconRow {
    QM_LOOKUP_ROW(KillIcon);
    RefKey fighter;
    std::string_view icon;
    std::string_view note;  // set by no field: kept from the row read over
};
struct GlowRow { QM_LOOKUP_ROW(Glow); RefKey fighter; };
struct SkillIconRow { QM_LOOKUP_ROW(SkillIcon); RefKey weapon; };
struct WeaponSoundRow { QM_LOOKUP_ROW(WeaponSound); RefKey weapon; };
struct FxAsRow { QM_LOOKUP_ROW(FxAs); RefKey weapon; };
struct WeaponClassRow { QM_LOOKUP_ROW(WeaponClass); std::string_view name; int32_t classicId = 0; };
struct WeaponFlagsRow { QM_LOOKUP_ROW(WeaponFlags); RefKey weapon; };
struct PatternRow { QM_LOOKUP_ROW(Pattern); std::string_view name; int32_t classicId = 0; };
struct MedicineRow { QM_LOOKUP_ROW(Medicine); RefKey item; };
struct HealBonusRow {
    QM_LOOKUP_ROW(HealBonus);
    RefKey healer;
    int32_t pct = 0;
    int32_t hit = 0;
    int32_t damage = 0;
    int32_t walk = 0;
};
struct ActionRow { QM_LOOKUP_ROW(Action); std::string_view name; int32_t classicId = 0; };
struct ExpLevelRow { QM_LOOKUP_ROW(ExpLevel); int32_t level = 0; };
struct IdleChatterRow { QM_LOOKUP_ROW(IdleChatter); RefKey hero; };
struct HiddenWeaponsRow { QM_LOOKUP_ROW(HiddenWeapons); RefKey hero; };
struct ValueRow { QM_LOOKUP_ROW(Value); uint8_t name = 0; };
struct AiProfileRow {
    QM_LOOKUP_ROW(AiProfile);
    RefKey fighter;
    std::string_view className;
    int32_t battleClass = 0;
};
struct CampaignRow { QM_LOOKUP_ROW(Campaign); };
struct CharacterRow { QM_LOOKUP_ROW(Character); RefKey fighter; };
struct SettingRow {
    QM_LOOKUP_ROW(Setting);
    std::string_view name;
    RefKey weapon;  // the weapon class name and the classic weapon id
    std::optional<int32_t> intValue;
    std::optional<float> floatValue;
    std::optional<tunables::Rgb> rgba;
};

// ---- style kinds

struct WeaponFxRow { QM_STYLE_ROW(WeaponFx); RefKey id; RefKey who; };
struct FighterFxRow { QM_STYLE_ROW(FighterFx); RefKey fighter; RefKey weapon; };
struct AbilitiesRow {
    QM_STYLE_ROW(Abilities);
    RefKey fighter;
    std::string_view className;
    int32_t battleClass = 0;
};
struct FighterStrikeRow { QM_STYLE_ROW(FighterStrike); RefKey special; };
struct AiScoringRow { QM_STYLE_ROW(AiScoring); std::string_view eval; };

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

// One animated channel of a material: starts at v, changes by rate a step,
// kept within [min, max], taken modulo wrap when that is not 0.
struct MaterialChannel {
    float v = 0.0f;
    float rate = 0.0f;
    float min = -std::numeric_limits<float>::infinity();
    float max = std::numeric_limits<float>::infinity();
    float wrap = 0.0f;
    uint32_t flipAt = 0;
    std::optional<float> killBelow;
};

constexpr MaterialChannel channelStartingAt(float v)
{
    MaterialChannel channel;
    channel.v = v;
    return channel;
}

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

// The animation an actor stops repeating while a scene runs (the scene's anim-wait row).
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

} // namespace qm::rows
