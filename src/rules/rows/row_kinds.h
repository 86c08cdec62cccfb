// The 49 row kinds: each name, its group (lookup tables or style record), its
// slot and its record's shape; and the key tests storage runs on rows.
#pragma once

#include "rules/reader/row_reader.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm::rows {

enum class Group : uint8_t { Lookup, Style };

struct KindInfo {
    std::string_view name;
    Group group = Group::Lookup;
    uint8_t slot = 0;
    const RowShape* shape = nullptr;
};

// Every kind, lookup kinds first.
std::span<const KindInfo> allKinds();
// The kind of the group whose name equals `name` ignoring ASCII case, or null.
const KindInfo* findKind(std::string_view name, Group group);
bool isLookupKind(std::string_view name);
const KindInfo& kindAt(Group group, uint8_t slot);

// Equal keys by the kind's key parts (a kind without a key: always equal).
bool keysEqual(const RowShape& shape, const void* a, const void* b);
// A hash agreeing with keysEqual.
uint64_t keyHash(const RowShape& shape, const void* row);

// The field tables that have landed.
extern const RowShape kCanvasShape;
extern const RowShape kDistrictMusicShape;
extern const RowShape kHealBonusShape;
extern const RowShape kKillIconShape;
extern const RowShape kSettingShape;
extern const RowShape kAbilitiesShape;
extern const RowShape kFighterStrikeShape;
extern const RowShape kActionShape;
extern const RowShape kMedicineShape;
extern const RowShape kCharacterShape;
extern const RowShape kHiddenWeaponsShape;
extern const RowShape kIdleChatterShape;
extern const RowShape kResistShape;
extern const RowShape kGlowShape;
extern const RowShape kWeaponClassShape;
extern const RowShape kPatternShape;
extern const RowShape kWeaponFlagsShape;
extern const RowShape kWeaponSoundShape;
extern const RowShape kSkillIconShape;
extern const RowShape kFxAsShape;
extern const RowShape kMonsterAttackShape;
extern const RowShape kHeroAttackShape;
extern const RowShape kWdelayHeroShape;
extern const RowShape kExpLevelShape;
extern const RowShape kValueShape;
extern const RowShape kAiProfileShape;
extern const RowShape kCampaignShape;
extern const RowShape kAiScoringShape;
// Interface rows.
extern const RowShape kUiSoundsShape;
extern const RowShape kUiAssetsShape;
extern const RowShape kUiEffectsShape;
extern const RowShape kPanelPlaceShape;
extern const RowShape kWindowsShape;
extern const RowShape kMainMenuShape;
extern const RowShape kSpeakerShape;
// Music, video and picture rows.
extern const RowShape kExeMusicShape;
extern const RowShape kExeVideoShape;
extern const RowShape kMaterialShape;
extern const RowShape kPostChainShape;
extern const RowShape kExeAnimsShape;
extern const RowShape kHoldPointsShape;
// Scene and battle set-up rows.
extern const RowShape kGridFloorShape;
extern const RowShape kTransformShape;
extern const RowShape kMidDialogShape;
extern const RowShape kDeviceShape;
extern const RowShape kStateEffectShape;
extern const RowShape kRepeatTrimShape;
// Effect rows.
extern const RowShape kWeaponFxShape;
extern const RowShape kFighterFxShape;

} // namespace qm::rows
