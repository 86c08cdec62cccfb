// The phases of the run after the game folder is known: the project, the
// window, the data, the first entry and the chosen mode.
#pragma once

#include "app/options.h"
#include "app/settings.h"
#include "platform/result.h"

#include <cstddef>
#include <string_view>

namespace qm::app {

// What the first steps of the run hand to the rest of it.
struct Startup {
    const Options& options;
    const Settings& settings;
    const SettingsLocation& location;
    std::string_view gamePath;  // never empty
    size_t argumentCount;       // 0: started without arguments
};

Status runGame(const Startup& startup);

} // namespace qm::app
