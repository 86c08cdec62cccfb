// What every step of the strike pipeline does the same way: a chain hook
// read as an int with its battle-log line, a classic text by id with its
// English default, a floating text over a fighter, the classic engine's
// float and integer conversions.
#pragma once

#include "core/world/battle_state.h"
#include "core/world/world.h"
#include "platform/result.h"
#include "script/runtime/hook_families.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::battle {

// Floating-text kinds of the strike.
inline constexpr uint8_t kDamageText = 0;
inline constexpr uint8_t kMissText = 2;
inline constexpr uint8_t kPopupText = 5;
inline constexpr uint8_t kSkillText = 6;
inline constexpr uint8_t kLuckText = 9;

// Weapon class kinds the strike tells apart.
inline constexpr uint8_t kTimeBombKind = 2;
inline constexpr uint8_t kDecoyKind = 3;
inline constexpr uint8_t kNapalmKind = 4;
inline constexpr uint8_t kBarrelKind = 5;
inline constexpr uint8_t kNitrogenKind = 6;
inline constexpr uint8_t kEnergyKind = 7;
inline constexpr uint8_t kSleepBallKind = 8;

// A 64-bit product or sum kept to its low 32 bits, as the classic engine's
// integer arithmetic wraps.
inline int32_t low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

inline Value valueOf(Object* object) { return object ? object->asValue() : Value::nil(); }

// A chain hook of the host: its answer, also written into the last
// argument, as an int (Value::toInt), else `before`. Chains over several
// hosts call it host after host with the answer so far. Errors: those of
// the call. Inline: the strike asks about 40 of these an attack, and each
// should cost no more than the event call itself.
inline Result<int32_t> chainInt(World& world, Object& host, const TraitMethod& method, std::span<Value> args,
                                int32_t before)
{
    const CallResult result = world.runtime.callEvent(host, method, args);
    if (result.error != Error::None) return result.error;
    if (!result.answered) return before;
    // A chain's answer arrives as an int already. Its value is written
    // afresh rather than copied: the call stores the answer word by word,
    // and a copy reads it back in one wide load that waits for those stores.
    if (result.value.isInt()) {
        const int32_t answer = result.value.asInt();
        if (!args.empty()) args.back() = Value::ofInt(answer);
        return answer;
    }
    if (!args.empty()) args.back() = result.value;
    return result.value.toInt();
}

// A chain hook asked of one host alone, whose arguments are dropped after
// the call: its answer as an int (Value::toInt), else `before`, nothing
// written back. Errors: those of the call.
inline Result<int32_t> answerInt(World& world, Object& host, const TraitMethod& method, std::span<Value> args,
                                 int32_t before)
{
    const CallResult result = world.runtime.callEvent(host, method, args);
    if (result.error != Error::None) return result.error;
    if (!result.answered) return before;
    return result.value.isInt() ? result.value.asInt() : result.value.toInt();
}

// An object's value made once for the many hook calls of a strike: each use
// refreshes the reference with the object's current name, as asValue does.
class HeldValue {
public:
    explicit HeldValue(Object* object)
        : object_(object), value_(object ? Value::ofObject(&object->reference) : Value::nil())
    {
    }
    Value get() const
    {
        if (object_) object_->reference.name = object_->name;
        return value_;
    }

private:
    Object* object_;
    Value value_;
};

// "  <method> <host name>: <before> -> <after>" when the two differ.
void writeChange(const BattleState& battle, std::string_view method, const Object& host, int32_t before, int32_t after);
// The same, asked after every chain hook: inline, as most answers change
// nothing or no battle log is open.
inline void logChange(const BattleState& battle, std::string_view method, const Object& host, int32_t before,
                      int32_t after)
{
    if (before != after && battle.battleLog) writeChange(battle, method, host, before, after);
}

// The loaded classic text of the id, else the default.
std::string_view textOr(World& world, uint32_t id, std::string_view fallback);

// A floating text over the object through the World's combat texts.
// Errors: those of the texts (OutOfMemory).
Status floatText(World& world, Object& object, std::string_view text, uint8_t kind);

// The weapon's class row (by its "class").
rows::WeaponClassRow weaponClassOf(World& world, const Object* weapon);

// What an attack looks up of its weapon once for all its victims: the class
// row (with the "class" it was read for) and, fetched on first need, the
// weapon's shock and sparks flags.
struct StrikeWeapon {
    const Object* weapon = nullptr;
    int32_t classNumber = 0;
    rows::WeaponClassRow weaponClass;
    bool flagsRead = false;
    bool shock = false;
    bool sparks = false;
    // The rules' back and side bonus, read on the first strike from a flank,
    // with the version of the rules' tables they were read from.
    std::optional<uint32_t> bonusVersion;
    int32_t backBonus = 0;
    int32_t sideBonus = 0;
};

StrikeWeapon strikeWeaponOf(World& world, const Object* weapon);

// The class row of the weapon: the looked-up one while its "class" is
// unchanged, else looked up afresh into `fresh`. Inline: every strike asks
// twice per victim, nearly always answered by the looked-up row.
inline const rows::WeaponClassRow& currentWeaponClass(World& world, const Object* weapon, const StrikeWeapon* known,
                                                      rows::WeaponClassRow& fresh)
{
    if (known && known->weapon == weapon && (!weapon || varInt<"class">(*weapon) == known->classNumber))
        return known->weaponClass;
    fresh = weaponClassOf(world, weapon);
    return fresh;
}

// A variable read as a float: an int converted, a text trimmed and parsed,
// a bool 0 or 1, anything else or missing 0.
template <HookName Name>
float varFloat(const Object& object)
{
    const VarSlot* slot = getVar<Name>(object);
    if (!slot) return 0.0f;
    return slot->value.isFloat() ? slot->value.asFloat() : slot->value.toFloat();
}

} // namespace qm::battle
