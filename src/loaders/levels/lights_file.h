// The classic lights file ("lights.lts"): omni lights with position, colour
// and range, then the ambient, directional and shadow colours of the level.
#pragma once

#include "loaders/texts/level_files_text.h"
#include "platform/result.h"

#include <string_view>
#include <vector>

namespace qm {

struct OmniLight {
    levelText::Vec3 pos{};
    levelText::Vec3 color{};
    float range = 0;
};

struct LevelLights {
    std::vector<OmniLight> omni;  // file order
    levelText::Vec3 ambient{};
    levelText::Vec3 directionalColor{};
    levelText::Vec3 shadowLight{};
    float shadowIntensity = 0;
};

namespace levelFiles {

// Every rule broken is BadSyntax; an omni count larger than the file is
// refused before any light is read.
Result<LevelLights> parseLights(std::string_view text);

} // namespace levelFiles
} // namespace qm
