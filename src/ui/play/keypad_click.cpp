/*
 * Turns released clicks on a safe's keypad into a number and hands it to the safe's scripts. Digit
 * keys fill a buffer; the digit that completes it has the code parsed, the buffer emptied and the
 * code entered in the same click. If the safe's action flag is set after the scripts have run and
 * the selected hero is an actor, a delayed opening is left in the World for the simulation to pick
 * up.
 */
#include "ui/play/keypad_click.h"

#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/world/world.h"
#include "level/sim/item_vars.h"
#include "script/runtime/hook_families.h"
#include "ui/play/hud_buttons.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qm::ui::play {
namespace {

constexpr uint8_t kDeleteKey = 9;
constexpr uint8_t kZeroKey = 10;
constexpr uint8_t kClearKey = 11;
constexpr uint32_t kSafeOpenDelay = 8;

Object* selectedHero(World& world)
{
    if (world.selectedHero.empty()) return nullptr;
    return world.runtime.findObject(world.selectedHero);
}

Status enterCode(World& world, int32_t code)
{
    Object* safe = world.openSafe;
    if (safe == nullptr) return success();
    // The safe is let go before its scripts run, so the keypad stays closed even when one of them
    // fails.
    world.openSafe = nullptr;
    const Value number[] = {Value::ofInt(code)};
    QM_TRY(world::callByName(world.runtime, *safe, "CheckCode", number).error);
    std::array<Value, 1> args = {Value::ofInt(code)};
    QM_TRY(world.runtime.callEvent(*safe, traits::hookMethod<"Area.OnCode">(), args).error);
    Object* hero = selectedHero(world);
    // Read after both calls, so what the scripts do to the safe decides whether it opens.
    if (!level::actionFlag(world.rules, *safe) || hero == nullptr || hero->host == nullptr ||
        hero->host->kind != HostKind::Actor)
        return success();
    world.containerOpening = ContainerOpening{safe, hero, kSafeOpenDelay};
    world.containerOpeningPending = 1;
    return success();
}

} // namespace

int32_t keypadCode(const KeypadState& keypad)
{
    std::array<char, 8> text{};
    const size_t count = std::min<size_t>(keypad.typedCount, text.size());
    // Leading zeros drop out: 0, 0, 0, 0, 1, 2, 3, 4 gives 1234. With nothing typed the parse
    // fails and the result is 0.
    for (size_t at = 0; at < count; ++at) text[at] = static_cast<char>('0' + keypad.digits[at] % 10);
    int32_t code = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + count, code);
    return error == std::errc() && end == text.data() + count ? code : 0;
}

Result<bool> keypadClick(KeypadState& keypad, World& world, platform::FPoint point)
{
    const int8_t pressed = keypad.pressedKey;
    keypad.pressedKey = KeypadState::kNoKey;
    const std::optional<uint8_t> key = hud::safeKeyRect(world.rules, point);
    if (!key || pressed != static_cast<int8_t>(*key)) return false;
    if (*key == kClearKey) {
        keypad.clearDigits();
        return true;
    }
    if (*key == kDeleteKey) {
        if (keypad.typedCount > 0) --keypad.typedCount;
        return true;
    }
    if (keypad.typedCount >= keypad.digits.size()) return true;
    keypad.digits[keypad.typedCount++] = *key == kZeroKey ? 0 : static_cast<uint8_t>(*key + 1);
    if (keypad.typedCount < keypad.digits.size()) return true;
    const int32_t code = keypadCode(keypad);
    // Emptied before the scripts run, so an error still leaves the keypad ready for a new code.
    keypad.clearDigits();
    QM_TRY(enterCode(world, code));
    return true;
}

} // namespace qm::ui::play
