// Floating texts as they are made: the look of each kind (colour, scale and
// start delay), the text cut to its record, and the tick by which a text will
// have risen clear of its spot.
#pragma once

#include "core/world/effect_list.h"
#include "core/world/effect_records.h"
#include "rules/tunables/tunables_lookup.h"

#include <cstdint>
#include <string_view>

namespace qm::textEffect {

// A kind code's low four bits choose its look; 13 to 15 look as 0.
struct KindLook {
    std::string_view colourName;  // the colour tunable
    tunables::Rgb colour;         // when the tunable holds no colour
    float scale = 1.0f;
    int32_t delay = 0;       // set on a text made alone
    int32_t queueDelay = 0;  // what a text queued at a spot starts from
};
const KindLook& kindLook(uint32_t kind);

// A new text of the kind over the point: in its first state, its colour from
// the kind's colour tunable, its text cut to the record's 32 bytes.
TextEffect init(tunables::Lookup& values, EffectPoint at, std::string_view text, uint32_t kind);

// The steps of a text's first two states, as the motion reads them: a step
// that is not above 0 (or not a number) takes its default.
struct TextPace {
    float appear = 0.15f;  // "teff_m1_step"
    float tint = 0.1f;     // "teff_m2_step"
};
TextPace readPace(tunables::Lookup& values);

// The text's delay plus the ticks until it will have risen about 20 pixels
// above its spot, computed in 32-bit floats and cut toward zero. A phase or
// rise that is not a number counts no ticks.
int32_t endTick(const TextEffect& text, const TextPace& pace);

} // namespace qm::textEffect
