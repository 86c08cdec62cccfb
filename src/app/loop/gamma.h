// The gamma pass of a drawn frame: a 256-entry table from the options' gamma
// (in percent), built again only when the gamma changes, applied to the
// colour bytes of the read-back picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qm::app {

using GammaTable = std::array<uint8_t, 256>;

// Entry i = 255 × (i / 255)^e rounded half away from zero, e = 1 / max(gamma / 100, 0.1);
// 0 and 255 map to themselves.
GammaTable buildGammaTable(float gammaPercent);

struct GammaState {
    float gamma = 100.0f;     // percent, from the options file
    float lastGamma = -1.0f;  // the gamma of the table
    GammaTable table{};

    // Whether a frame drawn at this gamma needs the pass at all.
    bool active() const;
    // Makes the table current; true when it had to be built.
    bool prepareTable();
};

// Maps red, green and blue of every R, G, B, A pixel; alpha stays.
void applyGamma(const GammaTable& table, std::span<uint8_t> rgba);

} // namespace qm::app
