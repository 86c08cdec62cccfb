#include "ui/play/hud_buttons.h"

namespace qm::ui::hud {

std::span<const rows::PanelPlaceRow> buttonRows(rules::RulesState&) { return {}; }
std::optional<uint8_t> buttonAt(std::span<const rows::PanelPlaceRow>, platform::FPoint) { return std::nullopt; }
bool buttonEnabled(World&, uint8_t) { return false; }
std::optional<uint8_t> safeKeyRect(rules::RulesState&, platform::FPoint) { return std::nullopt; }

} // namespace qm::ui::hud
