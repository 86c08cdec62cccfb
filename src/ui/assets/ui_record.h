// The interface record made over the loaded interface textures: it borrows
// them, the icon cache and the panels' slides kept in their runtime.
#pragma once

#include "ui/assets/icon_cache.h"
#include "ui/assets/interface_assets.h"
#include "ui/state/ui_resources.h"

#include <memory>

namespace qm::ui {

// `icons` may be none (no portraits or item icons).
std::unique_ptr<UiResources> makeUiResources(UiTextures& textures, IconCache* icons);

} // namespace qm::ui
