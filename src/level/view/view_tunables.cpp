/*
 * Reads numbers and colours from the tunables table and turns them into what the view draws with.
 * Nothing is kept between calls, so a changed entry takes effect at the next read.
 */
#include "level/view/view_tunables.h"

#include <cmath>

namespace qm::view {

float numberTunable(tunables::Lookup& table, std::string_view name, float fallback)
{
    return tunables::readFloat(table, name, fallback);
}

platform::FColour colourTunable(tunables::Lookup& table, std::string_view name, tunables::Rgb fallback, float alpha)
{
    const tunables::Rgb rgb = tunables::readColour(table, name, fallback);
    return {rgb.red / 255.0f, rgb.green / 255.0f, rgb.blue / 255.0f, alpha};
}

// With the defaults, a sine of -1, 0 and 1 gives 0.2, 0.3 and 0.4.
float tileFlashLevel(tunables::Lookup& table, float phase)
{
    const float low = numberTunable(table, "tile_flash_min", 0.2f);
    const float high = numberTunable(table, "tile_flash_max", 0.4f);
    return low + (std::sin(phase) + 1.0f) * (high - low) * 0.5f;
}

// At the default speed one full pulse takes about 42 ticks, 2π / 0.15.
float tilePulse(tunables::Lookup& table, uint64_t tick)
{
    return tileFlashLevel(table, numberTunable(table, "tile_flash_speed", 0.15f) * static_cast<float>(tick));
}

platform::FColour colourPlayerWalkRange(tunables::Lookup& table)
{
    return colourTunable(table, "cftPlayerWalkRange", colours::kPlayerWalkRange);
}

platform::FColour colourEnemyWalkRange(tunables::Lookup& table)
{
    return colourTunable(table, "cftEnemyWalkRange", colours::kEnemyWalkRange);
}

} // namespace qm::view
