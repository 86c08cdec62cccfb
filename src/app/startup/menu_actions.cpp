/*
 * Carries the input's menu requests to the menu logic, the game actions and the options file, and
 * keeps the slot thumbnails as textures. A ui::Menu is built afresh for each request over the
 * caller's state and the App's font, texts, links and metrics. Applying or clicking an item only
 * returns an action; running it is a separate call.
 */
#include "app/startup/menu_actions.h"

#include "app/startup/options_file.h"
#include "platform/log.h"

namespace qm::app {

void SlotTextures::set(uint32_t slot, std::span<const uint8_t> pixels)
{
    if (slot >= textures_.size()) return;
    // The old picture goes first, so a missing renderer or a failed upload leaves the slot empty
    // instead of showing a stale thumbnail.
    textures_[slot].reset();
    if (renderer_ == nullptr) return;
    Result<platform::Texture> made = platform::Texture::fromRgba(*renderer_, 213, 160, pixels);
    if (made) textures_[slot] = std::move(made).value();
}

void SlotTextures::clear(uint32_t slot)
{
    if (slot < textures_.size()) textures_[slot].reset();
}

const platform::Texture* SlotTextures::texture(uint32_t slot) const
{
    // Null covers both a slot out of range and an empty one. The pointer holds only until that
    // slot is next set, cleared or released.
    return slot < textures_.size() && textures_[slot] ? &*textures_[slot] : nullptr;
}

ui::Menu AppMenuActions::menuOf(ui::MenuState& state) const
{
    return ui::Menu(state, app_.ui.menuFont, app_.ui.menuTexts, app_.ui.menuLinks, app_.ui.menuMetrics);
}

Status AppMenuActions::runAction(ui::MenuAction action)
{
    // With no game actions attached, a request counts as done.
    if (actions_ == nullptr) return success();
    return actions_->runAction(action);
}

ui::MenuAction AppMenuActions::applyAction(ui::MenuState& state)
{
    ui::Menu menu = menuOf(state);
    const ui::MenuItem* item = menu.selected();
    return item != nullptr ? menu.applyAction(*item, nowMs()) : ui::MenuAction{};
}

void AppMenuActions::stepSlider(ui::MenuState& state) { menuOf(state).stepSlider(); }

uint8_t AppMenuActions::selectedItemKind(const ui::MenuState& state) const
{
    // The menu takes a mutable state, so const is cast away just to ask for the selection. No
    // selection gives 0.
    const ui::MenuItem* item = menuOf(const_cast<ui::MenuState&>(state)).selected();
    return item != nullptr ? item->kind : 0;
}

int8_t AppMenuActions::sliderArrowAt(const ui::MenuState& state, platform::FPoint point) const
{
    const auto arrows = menuOf(const_cast<ui::MenuState&>(state)).sliderArrows();
    if (!arrows) return 0;
    const auto inside = [point](const platform::FRect& r) {
        // Right and bottom edges are excluded: with x 10 and width 5, points from 10 up to but not
        // including 15 are inside.
        return point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h;
    };
    if (inside((*arrows)[0])) return -1;
    if (inside((*arrows)[1])) return 1;
    return 0;
}

ui::MenuAction AppMenuActions::clickItem(ui::MenuState& state, platform::FPoint point)
{
    return menuOf(state).clickItem(point, nowMs());
}

void AppMenuActions::writeOptions()
{
    const ui::MenuLinks& links = app_.ui.menuLinks;
    // A link that is null leaves its value at the OptionValues default, and that default is what
    // gets saved.
    OptionValues values;
    if (links.volumes[0] != nullptr) values.sfx = *links.volumes[0];
    if (links.volumes[1] != nullptr) values.music = *links.volumes[1];
    if (links.volumes[2] != nullptr) values.voice = *links.volumes[2];
    if (links.shadows != nullptr) values.shadows = *links.shadows;
    if (links.gamma != nullptr) values.gamma = *links.gamma;
    saveOptions(app_.run.savesFolder, values);
}

bool AppMenuActions::fontHasGlyph(uint8_t byte) const
{
    const TextureFontLayout* font = app_.ui.menuFont;
    // A glyph that is present but has zero width counts as missing.
    return font != nullptr && font->glyphs[byte].present && font->glyphs[byte].width > 0;
}

} // namespace qm::app
