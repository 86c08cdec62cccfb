// The player's options file ("options.cfg" in the saves folder): volumes,
// shadows and gamma as "key number" lines, read once at start-up and
// written whenever the player leaves an option after changing it.
#pragma once

#include "loaders/store/io.h"
#include "platform/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm::app {

struct OptionValues {
    float sfx = 1.0f;
    float music = 1.0f;
    float voice = 1.0f;
    bool shadows = true;
    float gamma = 100.0f; // percent
};

inline constexpr size_t kOptionsFileLimit = 4096;

// Applies every good line in file order; bad lines and unknown keys are
// skipped without a word. Volumes clamp to 100, gamma to 400.
void applyOptionsText(std::string_view text, OptionValues& values);

// "<saves>/options.cfg", or none when it would pass 512 bytes.
std::optional<std::string> optionsPath(std::string_view savesFolder);

// A missing, unreadable or larger-than-4,096-byte file leaves the values.
void readOptionsFile(Io& io, std::string_view savesFolder, OptionValues& values);

// The file's five lines, "sfx", "music", "voice", "shadows" and "gamma",
// each key, one blank and a whole number: volumes in percent and the gamma
// rounded to the nearest (halves away from zero), kept within 0 to 100 and
// 0 to 400; shadows 1 or 0.
std::string optionsText(const OptionValues& values);

// Writes the file through the atomic writer, after making the saves folder
// and its missing parents. Errors: NoSpaceLeft when the path is too long,
// the folder's and the writer's.
Status writeOptionsFile(std::string_view savesFolder, const OptionValues& values);

// What the menu calls: nothing without a saves folder; a failure is the
// warning "options: " and the error's name, and the game goes on.
void saveOptions(const std::optional<std::string>& savesFolder, const OptionValues& values);

} // namespace qm::app
