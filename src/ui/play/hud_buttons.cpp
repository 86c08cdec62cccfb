/*
 * Turns a frame point into a keypad key number by measuring it in key widths and heights from the
 * first key's corner, with the layout read from the tunables at each call.
 */
#include "ui/play/hud_buttons.h"

#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

namespace qm::ui::hud {

namespace {

constexpr float kKeypadLeft = 210.0f;
constexpr float kKeypadTop = 100.0f;
constexpr uint32_t kKeypadColumns = 3;
constexpr uint32_t kKeypadRows = 4;

} // namespace

std::optional<uint8_t> safeKeyRect(rules::RulesState& rules, platform::FPoint framePoint)
{
    tunables::Lookup& values = rules.tunables();
    const auto startX = static_cast<float>(tunables::readIntLow32(values, "safe_key_start_x", 49));
    const auto startY = static_cast<float>(tunables::readIntLow32(values, "safe_key_start_y", 24));
    const auto width = static_cast<float>(tunables::readIntLow32(values, "safe_key_width", 42));
    const auto height = static_cast<float>(tunables::readIntLow32(values, "safe_key_height", 42));
    // A size of zero or less has no keys to hit and would spoil the divisions below.
    if (!(width > 0.0f) || !(height > 0.0f)) return std::nullopt;
    const float column = (framePoint.x - kKeypadLeft - startX) / width;
    const float row = (framePoint.y - kKeypadTop - startY) / height;
    // Checked before the casts, which would truncate -0.5 to 0 and accept it. With start (49, 24)
    // and 42 by 42 keys, point (350, 190) gives column 2.17 and row 1.57, so key 1 * 3 + 2 = 5.
    if (!(column >= 0.0f && column < float(kKeypadColumns) && row >= 0.0f && row < float(kKeypadRows)))
        return std::nullopt;
    return static_cast<uint8_t>(static_cast<uint32_t>(row) * kKeypadColumns + static_cast<uint32_t>(column));
}

} // namespace qm::ui::hud
