// The player's options file ("options.cfg" in the saves folder): volumes,
// shadows and gamma as "key number" lines, read once at start-up.
#pragma once

#include "loaders/store/io.h"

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

} // namespace qm::app
