/*
 * Pairs the interface record's layer buffers with their sizes and textures, and its optional fonts
 * with their roles. The font pointers point into the record, so it must outlive them.
 */
#include "ui/text/interface_layers.h"

namespace qm::ui {

TextLayer hudLayer(UiTextures& textures)
{
    return {textures.strip, kLayerWidth, kHudLayerHeight, textures.stripTexture};
}

TextLayer listLayer(UiTextures& textures)
{
    return {textures.screen, kLayerWidth, kListLayerHeight, textures.screenTexture};
}

LabelFont labelFont(const UiTextures& textures)
{
    return {textures.systemFont ? &*textures.systemFont : nullptr, FontRole::Label};
}

LabelFont alternativeLabelFont(const UiTextures& textures)
{
    return {textures.smallFont ? &*textures.smallFont : nullptr, FontRole::AlternativeLabel};
}

} // namespace qm::ui
