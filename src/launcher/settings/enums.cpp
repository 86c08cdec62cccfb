/*
 * Converts between enumeration values and their words through one table per enumeration, used in
 * both directions. The position in the table is the value, so a table's order must match its
 * enumeration and a new value needs its word at the same index.
 */
#include "launcher/settings/enums.h"

#include <array>

namespace qm {
namespace {

constexpr std::array<std::string_view, 6> kScalingWords = {"integer", "sharp", "smooth", "stretch", "adaptive",
                                                          "stretch-blur"};
constexpr std::array<std::string_view, 2> kUpscaleWords = {"xbr", "off"};
constexpr std::array<std::string_view, 4> kLauncherTabWords = {"play", "display", "game", "advanced"};
constexpr std::array<std::string_view, 3> kLogLevelWords = {"none", "warn", "info"};

// The index of the matching word becomes the value: "off" is at 1 in the upscale table, which is
// UpscaleMode::Off. An empty text matches nothing, as no table holds an empty word.
template <class Enum, size_t N>
std::optional<Enum> fromWord(const std::array<std::string_view, N>& words, std::string_view word)
{
    for (size_t i = 0; i < N; ++i)
        if (words[i] == word) return static_cast<Enum>(i);
    return std::nullopt;
}

template <size_t N>
std::string_view wordAt(const std::array<std::string_view, N>& words, uint8_t index)
{
    // A value beyond its table, possible after a cast from a number, gives an empty text instead
    // of a read past the end.
    return index < N ? words[index] : std::string_view{};
}

} // namespace

std::string_view wordOf(ScalingMode mode) { return wordAt(kScalingWords, static_cast<uint8_t>(mode)); }
std::string_view wordOf(UpscaleMode mode) { return wordAt(kUpscaleWords, static_cast<uint8_t>(mode)); }
std::string_view wordOf(LauncherTab tab) { return wordAt(kLauncherTabWords, static_cast<uint8_t>(tab)); }
std::string_view wordOf(LogLevel level) { return wordAt(kLogLevelWords, static_cast<uint8_t>(level)); }

std::optional<ScalingMode> scalingModeFromWord(std::string_view word)
{
    return fromWord<ScalingMode>(kScalingWords, word);
}

std::optional<UpscaleMode> upscaleModeFromWord(std::string_view word)
{
    return fromWord<UpscaleMode>(kUpscaleWords, word);
}

std::optional<LauncherTab> launcherTabFromWord(std::string_view word)
{
    return fromWord<LauncherTab>(kLauncherTabWords, word);
}

std::optional<LogLevel> logLevelFromWord(std::string_view word) { return fromWord<LogLevel>(kLogLevelWords, word); }

} // namespace qm
