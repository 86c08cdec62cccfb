/*
 * Draws one frame of the play HUD and updates the interface state that goes with it. drawPlayHud
 * decides whether the HUD shows, records the button under the pointer, then draws panels, quick
 * list, bar and battle report in that order. UiResources is the shared state: the hovered button,
 * the bar's shutters and the quick list are kept there between frames. The world supplies the
 * hero, party and battle data, and receives the bar's sound requests.
 */
#include "ui/screens/play_hud.h"

#include "core/world/world.h"
#include "ui/assets/interface_assets.h"
#include "ui/hud/bar_drawing.h"
#include "ui/hud/bar_layout.h"
#include "ui/hud/button_pictures.h"
#include "ui/hud/button_rules.h"
#include "ui/hud/hero_items.h"
#include "ui/hud/hud_views.h"
#include "ui/panels/battle_report.h"
#include "ui/panels/skills_panel.h"
#include "ui/panels/stats_panel.h"
#include "ui/text/interface_layers.h"
#include "ui/text/label_cache.h"

#include <algorithm>

namespace qm::ui {
namespace {

// Keeps the two copies of the hovered button in step. The second holds a number and a flag, so no
// button is stored as 0 with false, distinct from button 0 with true.
void storeHovered(UiResources& resources, std::optional<uint8_t> button)
{
    resources.bar.hoveredButton = button;
    resources.hoveredButton = {button.value_or(0), button.has_value()};
}

Status drawStats(UiResources& resources, platform::Renderer& renderer, World& world, const core::TextMap* texts)
{
    if (resources.statsPanel == nullptr) return success();
    return drawStatsPanel(resources, renderer, world, texts, *resources.statsPanel);
}

// The bar's update: the shutters slide and a change of the hero's ability to
// act opens or closes them with a sound.
void updateBarState(UiResources& resources, World& world, std::span<const rows::PanelPlaceRow> rows)
{
    const hud::ButtonEnabled enabled = [&world](uint8_t type) { return hud::buttonEnabled(world, type); };
    // The tick counter and the hero's present ability to act are passed on every drawn frame, and
    // an empty result means there is no sound to request.
    const std::optional<hud::ActSound> sound =
        hud::updateBar(resources.bar, world.tickCounter, hud::heroCanAct(world), rows, enabled);
    if (!sound) return;
    const rows::UiSoundsRow& sounds = world.rules.style().interfaceSounds;
    const bool open = *sound == hud::ActSound::Open;
    const std::string_view styled = open ? sounds.inventoryOpen : sounds.inventoryClose;
    // A style row without a sound name falls back to the built-in one. The request is only queued
    // on the world here.
    world.sound.sounds.push_back(SoundRequest{styled.empty() ? (open ? "menu_open" : "menu_close") : styled});
}

Status drawBarParts(UiResources& resources, platform::Renderer& renderer, World& world,
                    std::span<const rows::PanelPlaceRow> rows, platform::FPoint margins)
{
    UiTextures& textures = *resources.textures;
    TextureSet& hudSet = textures.sets[kPanelSet];
    // Runs before drawBar and drawButtons, as both read resources.bar and so show this frame's
    // state.
    updateBarState(resources, world, rows);
    const std::vector<hud::PartySlot> party = hud::partySlots(world, resources.icons, rows);
    TextLayer layer = hudLayer(textures);
    // An absent strip, font or panel texture is passed as null, and the turn number only while a
    // battle is active. The frame points at the local layer, which must therefore live until
    // drawBar returns.
    const hud::BarFrame bar{hudSet,
                            textures.strip.empty() ? nullptr : &layer,
                            textures.systemFont ? &*textures.systemFont : nullptr,
                            textures.panelTexture ? &*textures.panelTexture : nullptr,
                            margins,
                            party,
                            world.battle.active == 1 ? std::optional<int32_t>(world.battle.turn) : std::nullopt,
                            &textures.sets[kAtlasSet],
                            &textures.hpMetrics,
                            rows};
    QM_TRY(hud::drawBar(resources.bar, renderer, bar));
    const LabelFont label = labelFont(textures);
    const LabelFont small = alternativeLabelFont(textures);
    // The hand slot uses the alternative font if there is one, otherwise the ordinary label font.
    QM_TRY(hud::drawHandSlot(hud::handSlotOf(world, resources.icons), hudSet, renderer,
                             labelCacheOf(textures.runtime), small.font != nullptr ? small : label));
    return hud::drawButtons(resources.bar, rows, hudSet, renderer);
}

Status drawQuickListOf(UiResources& resources, platform::Renderer& renderer, World& world)
{
    if (resources.quickList.open == 0) return success();
    UiTextures& textures = *resources.textures;
    const std::vector<hud::QuickListEntry> entries = hud::quickListEntries(world, resources.icons);
    // Needs the number of entries, so the entries are built first, and it updates the list's state
    // before that state is drawn.
    hud::followHeroQuickList(resources.quickList, world, entries.size());
    TextLayer layer = listLayer(textures);
    // The small font is preferred, then the system font; with neither, the list gets a null count
    // font.
    const BitmapFont* countFont = textures.smallFont ? &*textures.smallFont
                                  : textures.systemFont ? &*textures.systemFont
                                                        : nullptr;
    const hud::QuickListFrame list{textures.sets[kItemListSet], textures.sets[kPanelSet],
                                   textures.screen.empty() ? nullptr : &layer, countFont, entries};
    return hud::drawQuickList(resources.quickList, renderer, list);
}

} // namespace

Status drawPlayHud(platform::Renderer& renderer, World& world, PlayInterface& frame, const core::TextMap* texts,
                   platform::FPoint pointer, platform::FPoint margins)
{
    UiResources* resources = frame.resources;
    if (resources == nullptr || resources->textures == nullptr) return success();
    // Tested before the dialog flags, so with the HUD hidden the stats panel is still drawn during
    // a dialog or cinematic. Clearing the hovered button keeps an undrawn button from staying
    // marked.
    if (resources->hudHidden) {
        storeHovered(*resources, std::nullopt);
        return drawStats(*resources, renderer, world, texts);
    }
    // Returns ahead of the hover update, so the stored button keeps its earlier value.
    if (dialogFlags(world)) return success();
    // Stored before any drawing, because drawButtons takes the hovered button from resources.bar.
    storeHovered(*resources, hud::buttonAt(frame.rows, pointer));
    QM_TRY(drawSkillsPanel(*resources, renderer, world, texts));
    QM_TRY(drawStats(*resources, renderer, world, texts));
    QM_TRY(drawQuickListOf(*resources, renderer, world));
    QM_TRY(drawBarParts(*resources, renderer, world, frame.rows, margins));
    return drawBattleReport(*resources, renderer, world, texts);
}

} // namespace qm::ui
