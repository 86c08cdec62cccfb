// The settings file: keeps the settings record between runs; read once at
// start and written back whole from a commented template.
#pragma once

#include "launcher/settings/settings.h"
#include "loaders/store/io.h"
#include "platform/error.h"
#include "platform/text.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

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
