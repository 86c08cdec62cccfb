// The RGB565 colours the HUD tests give the fixture sprites' solid frames.
#pragma once

#include <cstdint>

namespace qm::ui::hud::solid {

inline constexpr uint16_t kRed = 0xF800;
inline constexpr uint16_t kGreen = 0x07E0;
inline constexpr uint16_t kBlue = 0x001F;
inline constexpr uint16_t kWhite = 0xFFFF;
inline constexpr uint16_t kGrey = 0x8410;
inline constexpr uint16_t kYellow = 0xFFE0;

} // namespace qm::ui::hud::solid
