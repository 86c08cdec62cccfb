/*
 * Gathers borrowed pointers into one new record, so `textures`, whose runtime holds both panels,
 * and `icons` must outlive it.
 */
#include "ui/assets/ui_record.h"

namespace qm::ui {

std::unique_ptr<UiResources> makeUiResources(UiTextures& textures, IconCache* icons)
{
    auto resources = std::make_unique<UiResources>();
    resources->textures = &textures;
    resources->icons = icons;
    resources->skillsPanel = &textures.runtime.skillsPanel;
    resources->statsPanel = &textures.runtime.statsPanels[kPlayViewStats];
    return resources;
}

} // namespace qm::ui
