/*
 * Collects the main menu's asset names from the rules' style and campaign records, then loads the
 * assets under those names. A failed load is logged and comes back as null, so the caller can go
 * on without a menu.
 */
#include "app/startup/menu_assets.h"

#include "core/creation/level_objects.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"

namespace qm::app {

ui::MenuAssetNames menuAssetNames(rules::RulesState& rules)
{
    const rules::StyleRecord& style = rules.style();
    const rows::MainMenuRow& menu = style.mainMenu;
    const rows::UiAssetsRow& ui = style.interfaceAssets;
    ui::MenuAssetNames names;
    names.font = menu.font;
    names.glow = menu.glow;
    // Filled by position, so this order must match the one the menu's loader reads.
    names.pictures = {menu.light, menu.circle, menu.flare, menu.lens, menu.lens2, menu.arrow, menu.cursor};
    names.save = ui.save;
    names.credits = ui.credits;
    names.creditsFont = ui.creditsFont;
    // Without a campaign row the logo and credits text keep their initial values.
    if (const rows::CampaignRow* campaign = world::campaignRow(rules)) {
        names.menuLogo = campaign->menuLogo;
        names.creditsText = campaign->credits;
    }
    return names;
}

std::string_view startupVideos(const rules::RulesState& rules)
{
    const rows::CampaignRow* campaign = world::campaignRow(rules);
    // The classic list stands in only when there is no campaign row; a row's own value is used as
    // it is, even if empty.
    return campaign != nullptr ? campaign->startup : kClassicStartupVideos;
}

std::unique_ptr<GameAssetsPlay> loadMenuAssets(platform::Renderer& renderer, Io& io, DirHandle datFolder,
                                               rules::RulesState& rules, uint8_t language)
{
    Result<std::unique_ptr<ui::GameAssets>> assets =
        ui::loadGameAssets(renderer, io, datFolder, menuAssetNames(rules), language);
    if (!assets) {
        log::warn(text::cat("menu: ", errorName(assets.error())));
        return nullptr;
    }
    return std::make_unique<GameAssetsPlay>(std::move(assets).value(), &renderer);
}

} // namespace qm::app
