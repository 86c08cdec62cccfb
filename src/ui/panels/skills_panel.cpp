#include "ui/panels/skills_panel.h"

#include "core/world/world.h"

namespace qm::ui {

Status drawSkillsPanel(UiResources& resources, platform::Renderer& renderer, World& world,
                       const core::TextMap* texts)
{
    static_cast<void>(renderer);
    static_cast<void>(texts);
    if (resources.skillsPanel == nullptr) return success();
    stepSkillsSlide(*resources.skillsPanel, world.tickCounter, resources.slidePlaces.skillsRestX);
    return success();
}

} // namespace qm::ui
