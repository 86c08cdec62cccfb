/*
 * Applies gamma through a cached lookup table, so the power function runs only when the setting
 * changes, not for each pixel.
 */
#include "app/loop/gamma.h"

#include <algorithm>
#include <cmath>

namespace qm::app {

GammaTable buildGammaTable(float gammaPercent)
{
    // The floor keeps the exponent at 10 or less, even for gamma 0. Gamma 200 gives 0.5, which
    // maps 64 to 128.
    const double exponent = 1.0 / std::max(static_cast<double>(gammaPercent) / 100.0, 0.1);
    GammaTable table{};
    table[0] = 0;
    for (int i = 1; i < 255; ++i) {
        const double value = 255.0 * std::pow(i / 255.0, exponent);
        table[i] = static_cast<uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
    }
    table[255] = 255;
    return table;
}

bool GammaState::active() const { return std::fabs(gamma - 100.0f) >= 0.5f; }

bool GammaState::prepareTable()
{
    // lastGamma starts at -1, so the first call with an ordinary percentage builds the table.
    if (gamma == lastGamma) return false;
    table = buildGammaTable(gamma);
    lastGamma = gamma;
    return true;
}

void applyGamma(const GammaTable& table, std::span<uint8_t> rgba)
{
    const size_t pixels = rgba.size() / 4;
    uint8_t* p = rgba.data();
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    }
}

} // namespace qm::app
