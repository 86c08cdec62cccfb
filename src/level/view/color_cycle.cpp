/*
 * Computes an effect's colour by replaying each channel from its start value, since bounds, wrap
 * and turn act on the value reached so far. colorCycle gets the row through the rules' hook and
 * runs channelAfter once per channel; nothing is kept between calls.
 */
#include "level/view/color_cycle.h"

#include "rules/lookups/rules_state.h"

#include <algorithm>
#include <cmath>

namespace qm::level {
namespace {

// Steps past this many are not walked: a colour row settles long before
// (it is 36 minutes of ticks), and a count from outside data must not stall
// the frame.
constexpr uint32_t kMostSteps = 65536;

float channelAfter(const rows::MaterialChannel& channel, uint32_t steps, uint32_t total)
{
    float value = channel.v;
    float step = channel.rate;
    const uint32_t walked = std::min(steps, kMostSteps);
    for (uint32_t k = 1; k <= walked; ++k) {
        value += step;
        // NaN marks a bound that is not set.
        if (!std::isnan(channel.max)) value = std::min(value, channel.max);
        if (!std::isnan(channel.min)) value = std::max(value, channel.min);
        if (channel.wrap != 0.0f) {
            const bool negative = value < 0.0f;
            value = std::fmod(value, channel.wrap);
            // fmod keeps the sign, so -0.25 with wrap 1 becomes 0.75; the outer fmod turns a sum
            // equal to the wrap back into 0.
            if (negative) value = std::fmod(std::fmod(value, channel.wrap) + channel.wrap, channel.wrap);
        }
        const uint32_t left = total > k ? total - k : 0;
        // With total 10 and flipAt 4 the turn comes after step 6, so step 7 is the first to go the
        // other way.
        if (channel.flipAt != 0 && channel.flipAt == left) step = -step;
    }
    return value;
}

} // namespace

CycleColour colorCycle(const rules::RulesState& rules, std::string_view rowName, uint32_t steps, uint32_t total)
{
    CycleColour colour;
    const rows::MaterialRow* row = rules.colorRowHook ? rules.colorRowHook(rules, rowName) : nullptr;
    if (row == nullptr) return colour;
    colour.r = channelAfter(row->rgb[0], steps, total);
    colour.g = channelAfter(row->rgb[1], steps, total);
    colour.b = channelAfter(row->rgb[2], steps, total);
    colour.a = channelAfter(row->alpha, steps, total);
    colour.fade = channelAfter(row->k, steps, total);
    colour.blendCode = static_cast<uint8_t>(static_cast<uint8_t>(row->blend) & 3u);
    colour.blendPresent = 1;
    colour.fadeMode = static_cast<uint8_t>(static_cast<uint8_t>(row->program) & 3u);
    return colour;
}

} // namespace qm::level
