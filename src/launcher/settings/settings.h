// The settings record: the user's display and run preferences as the start-up,
// the launcher and the game share them. The file that keeps them between runs
// is the application's (app/config/settings.h).
#pragma once

#include "launcher/settings/enums.h"
#include "platform/text.h"

#include <cstdint>
#include <string_view>

namespace qm {

using PathText = text::FixedString<1024>;

// A plain value, copied freely; the fields are in the order of the file.
struct Settings {
    ScalingMode scaling = ScalingMode::Integer;
    bool hires = true;
    UpscaleMode upscale = UpscaleMode::Xbr;
    bool fullscreen = false;
    bool debug = false;
    LogLevel log = LogLevel::Warn;
    uint32_t fpsLimit = 60;
    uint32_t fpsBackground = 15;
    bool pauseBackground = true;
    bool console = false;
    bool launcher = true;
    PathText gamePath;
    PathText package;

    // Stores the text into one of the two path fields; a text that does not
    // fit leaves the field as it was and writes a warning.
    static void setPath(PathText& field, std::string_view text);

    friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr Settings kDefaultSettings{};

// The warning for a path too long for a path field: its first 64 bytes.
void warnPathTooLong(std::string_view text);

} // namespace qm
