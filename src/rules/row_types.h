// The 49 row records, each with its key fields and the fields read so far,
// and the slot of each kind in the lookup tables (23 kinds) or the style
// record (26 kinds). Records are plain and trivially copyable: storage copies
// them whole; their texts are slices of the parsed sources.
#pragma once

#include "rules/row_reader.h"
#include "rules/tunables_lookup.h"

#include <cstdint>
#include <optional>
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
struct ValueRow { QM_LOOKUP_ROW(Value); uint8_t name = 0; int32_t value = 0; };
struct AiProfileRow {
    QM_LOOKUP_ROW(AiProfile);
    RefKey fighter;
    std::string_view className;
    int32_t battleClass = 0;
};
struct CampaignRow {
    QM_LOOKUP_ROW(Campaign);
    std::string_view panelFirst;  // hero object names, separated by commas and blanks: the party order
};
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
struct PanelPlaceRow { QM_STYLE_ROW(PanelPlace); uint8_t button = 0; };
struct WindowsRow { QM_STYLE_ROW(Windows); };
struct MainMenuRow { QM_STYLE_ROW(MainMenu); };
struct ExeVideoRow { QM_STYLE_ROW(ExeVideo); std::string_view name; };
struct ExeMusicRow { QM_STYLE_ROW(ExeMusic); };
struct MaterialRow { QM_STYLE_ROW(Material); std::string_view name; };
struct PostChainRow { QM_STYLE_ROW(PostChain); std::string_view level; };
struct DistrictMusicRow {
    QM_STYLE_ROW(DistrictMusic);
    std::string_view prefix;
    std::string_view level;
    std::string_view track;
};
struct UiSoundsRow { QM_STYLE_ROW(UiSounds); };
struct ExeAnimsRow { QM_STYLE_ROW(ExeAnims); };
struct UiEffectsRow { QM_STYLE_ROW(UiEffects); };
struct UiAssetsRow { QM_STYLE_ROW(UiAssets); };
struct HoldPointsRow { QM_STYLE_ROW(HoldPoints); };
struct SpeakerRow { QM_STYLE_ROW(Speaker); std::string_view name; };
struct GridFloorRow { QM_STYLE_ROW(GridFloor); std::string_view level; };
struct TransformRow { QM_STYLE_ROW(Transform); int32_t mode = 0; };
struct MidDialogRow { QM_STYLE_ROW(MidDialog); int32_t mode = 0; int32_t turn = 0; };
struct DeviceRow { QM_STYLE_ROW(Device); uint8_t kind = 0; };
struct StateEffectRow { QM_STYLE_ROW(StateEffect); uint8_t effect = 0; };
struct RepeatTrimRow { QM_STYLE_ROW(RepeatTrim); std::string_view scene; std::string_view actor; };
struct CanvasRow {
    QM_STYLE_ROW(Canvas);
    int32_t width = 640;
    int32_t height = 480;
};

#undef QM_LOOKUP_ROW
#undef QM_STYLE_ROW

static_assert(std::is_trivially_copyable_v<SettingRow>);
static_assert(std::is_trivially_copyable_v<KillIconRow>);

} // namespace qm::rows
