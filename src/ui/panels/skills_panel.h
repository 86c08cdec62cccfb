// The weapon skills panel that slides in from the left edge: a hero's
// portrait and name and, three at a time with a scroll bar, the weapon
// classes the hero has a skill level in, with their icons and "Lv." levels.
#pragma once

#include "core/catalogue/text_map.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "ui/state/ui_resources.h"

#include <string_view>
#include <vector>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui {

// A listed skill: its weapon class's icon and the level.
struct SkillRow {
    std::string_view icon;
    int32_t level = 0;
};

// The hero's skills of a level above 0 whose class has an icon, in list
// order, at most 64.
std::vector<SkillRow> skillRows(World& world, const Object& hero);

// Moves the skills panel's slide, then draws it while it is enabled. Nothing
// without the interface textures, the skills set or a hero that is an actor.
// Errors: Sdl (logged), the icons', the layer upload's and the scroll bar's.
Status drawSkillsPanel(UiResources& resources, platform::Renderer& renderer, World& world,
                       const core::TextMap* texts);

} // namespace qm::ui
