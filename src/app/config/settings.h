// The settings file: the user's display and run preferences between runs,
// read once at start and written back whole from a commented template.
#pragma once

#include "app/config/enums.h"
#include "loaders/io.h"
#include "platform/error.h"
#include "platform/text.h"

#include <cstdint>
#include <optional>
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

// Where the settings live; either part is absent when it could not be formed.
struct SettingsLocation {
    static constexpr size_t kFolderCapacity = 512;
    static constexpr size_t kFileCapacity = 600;

    std::optional<text::FixedString<kFolderCapacity>> folder;
    std::optional<text::FixedString<kFileCapacity>> file;
    // Set when the file exists but could not be read whole: the user's file is
    // then never written over in this run.
    std::optional<Error> unreadable;
};

struct SettingsRead {
    Settings settings = kDefaultSettings;
    SettingsLocation location;
};

namespace settings {

// The start-up's read: the settings in use and where they live. Never fails:
// every failure falls back to the defaults. Writes the file when it is missing
// or lacks a key, and takes over a one-shot "game_path" hand-off file. A file
// that exists but cannot be read whole gives one warning naming it and the
// error, and is left as it is for the rest of the run.
SettingsRead read(Io& io);

// Writes the whole file when the location has a file path and the file was
// not found unreadable; a failure is only a warning.
void write(const Settings& settings, const SettingsLocation& location);

// Keeps a game folder given on the command line of a play run as game_path
// when the saved one is not usable and the given one is.
void rememberGameFolder(Io& io, Settings& settings, const SettingsLocation& location, std::string_view givenFolder,
                        bool play);

} // namespace settings

} // namespace qm
