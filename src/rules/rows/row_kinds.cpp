/*
 * Holds the table of all row kinds and answers questions about it: by name within a group, by
 * slot, and by key for two rows of one kind. Names go through a lower-cased index built once per
 * group, while slots index the table directly, so the table's order is part of the contract. The
 * key functions know no row types; they walk the shape's key parts and load each value from the
 * row by its byte offset.
 */
#include "rules/rows/row_kinds.h"

#include "platform/text.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm::rows {
namespace {

// Name serves twice: as the text that findKind matches and as the slot's enumerator. Renaming an
// enumerator therefore also changes the word that row blocks must use.
#define QM_LOOKUP(Name, shape) KindInfo{#Name, Group::Lookup, static_cast<uint8_t>(LookupSlot::Name), &(shape)}
#define QM_STYLE(Name, shape) KindInfo{#Name, Group::Style, static_cast<uint8_t>(StyleSlot::Name), &(shape)}

// In slot order within each group, so that kindAt indexes directly.
const std::array<KindInfo, kLookupKindCount + kStyleKindCount> kKinds = {
    QM_LOOKUP(MonsterAttack, kMonsterAttackShape), QM_LOOKUP(HeroAttack, kHeroAttackShape),
    QM_LOOKUP(WdelayHero, kWdelayHeroShape),       QM_LOOKUP(Resist, kResistShape),
    QM_LOOKUP(KillIcon, kKillIconShape),      QM_LOOKUP(Glow, kGlowShape),
    QM_LOOKUP(SkillIcon, kSkillIconShape),         QM_LOOKUP(WeaponSound, kWeaponSoundShape),
    QM_LOOKUP(FxAs, kFxAsShape),                   QM_LOOKUP(WeaponClass, kWeaponClassShape),
    QM_LOOKUP(WeaponFlags, kWeaponFlagsShape),     QM_LOOKUP(Pattern, kPatternShape),
    QM_LOOKUP(Medicine, kMedicineShape),           QM_LOOKUP(HealBonus, kHealBonusShape),
    QM_LOOKUP(Action, kActionShape),               QM_LOOKUP(ExpLevel, kExpLevelShape),
    QM_LOOKUP(IdleChatter, kIdleChatterShape),     QM_LOOKUP(HiddenWeapons, kHiddenWeaponsShape),
    QM_LOOKUP(Value, kValueShape),                 QM_LOOKUP(AiProfile, kAiProfileShape),
    QM_LOOKUP(Campaign, kCampaignShape),           QM_LOOKUP(Character, kCharacterShape),
    QM_LOOKUP(Setting, kSettingShape),
    QM_STYLE(WeaponFx, kWeaponFxShape),       QM_STYLE(FighterFx, kFighterFxShape),
    QM_STYLE(Abilities, kAbilitiesShape),          QM_STYLE(FighterStrike, kFighterStrikeShape),
    QM_STYLE(AiScoring, kAiScoringShape),          QM_STYLE(PanelPlace, kPanelPlaceShape),
    QM_STYLE(Windows, kWindowsShape),              QM_STYLE(MainMenu, kMainMenuShape),
    QM_STYLE(ExeVideo, kExeVideoShape),            QM_STYLE(ExeMusic, kExeMusicShape),
    QM_STYLE(Material, kMaterialShape),            QM_STYLE(PostChain, kPostChainShape),
    QM_STYLE(DistrictMusic, kDistrictMusicShape),  QM_STYLE(UiSounds, kUiSoundsShape),
    QM_STYLE(ExeAnims, kExeAnimsShape),            QM_STYLE(UiEffects, kUiEffectsShape),
    QM_STYLE(UiAssets, kUiAssetsShape),            QM_STYLE(HoldPoints, kHoldPointsShape),
    QM_STYLE(Speaker, kSpeakerShape),              QM_STYLE(GridFloor, kGridFloorShape),
    QM_STYLE(Transform, kTransformShape),          QM_STYLE(MidDialog, kMidDialogShape),
    QM_STYLE(Device, kDeviceShape),                QM_STYLE(StateEffect, kStateEffectShape),
    QM_STYLE(RepeatTrim, kRepeatTrimShape),        QM_STYLE(Canvas, kCanvasShape),
};

// Copying the bytes avoids reading the row through a pointer of the wrong type. T must be
// trivially copyable and match the type of the member at that offset, which nothing here can
// check.
template <class T>
T load(const void* row, uint16_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const std::byte*>(row) + offset, sizeof(T));
    return value;
}

// Folds one value into a running hash, with unsigned arithmetic that wraps. The result depends on
// order, so key parts must be mixed in the same sequence for both rows. The added constant makes
// even mix(0, 0) nonzero, so a leading zero part still leaves a trace.
uint64_t mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// foldCase must match how the key part is compared: true where equality ignores case, false where
// it is exact. The cast to uint8_t keeps a negative char from being sign-extended over the upper
// bits of the hash.
uint64_t textHash(std::string_view text, bool foldCase)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char c : text) {
        hash ^= static_cast<uint8_t>(foldCase ? text::asciiLower(c) : c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::span<const KindInfo> allKinds() { return kKinds; }

namespace {

// The kinds of one group by lower-cased name (the first of a name in table
// order, as a scan would find it), so that every row block finds its kind
// without comparing its name with each kind's.
class KindNames {
public:
    explicit KindNames(Group group)
    {
        // Reserving for the whole table, more than one group needs, means push_back never
        // reallocates. A reallocation would move the strings, and the views used as map keys could
        // then point at dead storage.
        lowered_.reserve(kKinds.size());
        for (const KindInfo& kind : kKinds) {
            if (kind.group != group) continue;
            assert(kind.name.size() <= kLongest);
            lowered_.push_back(text::toLower(kind.name));
            // try_emplace leaves an existing entry alone, which is what makes the first of two
            // equal names win.
            byName_.try_emplace(lowered_.back(), &kind);
        }
    }

    const KindInfo* find(std::string_view name) const
    {
        // Guards the fixed buffer below: a 64-character name fits exactly, and a longer one cannot
        // match, as the constructor asserts that no kind's name exceeds kLongest.
        if (name.size() > kLongest) return nullptr;
        std::array<char, kLongest> lowered;
        for (size_t i = 0; i < name.size(); ++i) lowered[i] = text::asciiLower(name[i]);
        const auto found = byName_.find(std::string_view(lowered.data(), name.size()));
        return found == byName_.end() ? nullptr : found->second;
    }

private:
    static constexpr size_t kLongest = 64;
    std::vector<std::string> lowered_;  // reserved up front: the keys view these
    std::unordered_map<std::string_view, const KindInfo*> byName_;
};

} // namespace

const KindInfo* findKind(std::string_view name, Group group)
{
    // Each index is built on the first call and then kept. Its entries point into kKinds, so the
    // results stay valid for as long as that table.
    static const KindNames lookup(Group::Lookup);
    static const KindNames style(Group::Style);
    return (group == Group::Lookup ? lookup : style).find(name);
}

bool isLookupKind(std::string_view name) { return findKind(name, Group::Lookup) != nullptr; }

// Style kinds follow the 23 lookup kinds, so style slot 0 reads kKinds[23], which is WeaponFx. The
// slot is not range-checked and must be below its group's count.
const KindInfo& kindAt(Group group, uint8_t slot)
{
    return kKinds[group == Group::Lookup ? slot : kLookupKindCount + slot];
}

bool keysEqual(const RowShape& shape, const void* a, const void* b)
{
    for (const KeyPart& part : shape.key) {
        switch (part.form) {
        case KeyForm::Reference: {
            const auto left = load<RefKey>(a, part.offset);
            const auto right = load<RefKey>(b, part.offset);
            // Both the id and the name must agree; the name ignores case here, while an Exact part
            // tells "Foo" from "foo".
            if (left.id != right.id || !text::equalsIgnoreCase(left.name, right.name)) return false;
            break;
        }
        case KeyForm::Exact:
            if (load<std::string_view>(a, part.offset) != load<std::string_view>(b, part.offset)) return false;
            break;
        case KeyForm::Int:
            if (load<int32_t>(a, part.offset) != load<int32_t>(b, part.offset)) return false;
            break;
        case KeyForm::Byte:
            if (load<uint8_t>(a, part.offset) != load<uint8_t>(b, part.offset)) return false;
            break;
        }
    }
    return true;
}

// Must change together with keysEqual: a part that compares equal there has to hash equal here,
// hence the folded name for Reference and the unfolded text for Exact. Different keys may still
// share a hash, so a match needs keysEqual to confirm it.
uint64_t keyHash(const RowShape& shape, const void* row)
{
    uint64_t hash = 0;
    for (const KeyPart& part : shape.key) {
        switch (part.form) {
        case KeyForm::Reference: {
            const auto key = load<RefKey>(row, part.offset);
            hash = mix(mix(hash, textHash(key.name, true)), key.id);
            break;
        }
        case KeyForm::Exact: hash = mix(hash, textHash(load<std::string_view>(row, part.offset), false)); break;
        case KeyForm::Int: hash = mix(hash, static_cast<uint32_t>(load<int32_t>(row, part.offset))); break;
        case KeyForm::Byte: hash = mix(hash, load<uint8_t>(row, part.offset)); break;
        }
    }
    return hash;
}

} // namespace qm::rows
