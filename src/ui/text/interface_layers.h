// The interface record's text layers and label fonts as the drawing takes
// them: the HUD layer over the bar (640 × 68) and the list layer over the
// whole frame (640 × 480), each shown through its own texture slot.
#pragma once

#include "ui/assets/interface_assets.h"
#include "ui/text/label_key.h"
#include "ui/text/text_layer.h"

namespace qm::ui {

inline constexpr uint32_t kLayerWidth = 640;
inline constexpr uint32_t kHudLayerHeight = 68;
inline constexpr uint32_t kListLayerHeight = 480;

TextLayer hudLayer(UiTextures& textures);
TextLayer listLayer(UiTextures& textures);

// The label font and the smaller alternative one; none when not loaded.
LabelFont labelFont(const UiTextures& textures);
LabelFont alternativeLabelFont(const UiTextures& textures);

} // namespace qm::ui
