// Stand-ins for the classic values this engine cannot know: proper names and
// numbers that live in the classic game's own data (its monsters' and
// characters' names, icon and dialogue file names, attack zones, timings).
// Every text here begins with "placeholder_", so that none can be mistaken
// for a real classic name. Numbers the classic game fixes but that are not
// known stay at the row kind's default (0, empty) and are marked where the
// rows are written. Whoever owns the installed game supplies the real values
// as rule rows over the built-in ones (classic_overrides.h).
#pragma once

#include <string_view>

namespace qm::rules::placeholder {

// The object names of classic characters that abilities name.
inline constexpr std::string_view kAvenger = "placeholder_avenger";
inline constexpr std::string_view kHealed = "placeholder_healed";
inline constexpr std::string_view kLeavingFighter = "placeholder_leaving_fighter";

// The tunable of one monster's long-attack hit delay (its default is known).
inline constexpr std::string_view kLongHitDelay = "placeholder_100_long_hit_delay";

} // namespace qm::rules::placeholder
