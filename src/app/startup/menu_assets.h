// Wiring of the main menu's assets into the start-up: their names from the
// rules in force, the loading with its one warning line, and the record as
// the play start sees it.
#pragma once

#include "app/startup/menu_actions.h"
#include "app/startup/play_start.h"
#include "ui/assets/game_assets.h"

#include <memory>
#include <optional>
#include <string>

namespace qm::rules {
class RulesState;
}

namespace qm::app {

// The MainMenu and UiAssets rows' names and the Campaign row's title
// picture and credits text.
ui::MenuAssetNames menuAssetNames(rules::RulesState& rules);

// The Campaign row's start-up films; the classic list without a row.
std::string_view startupVideos(const rules::RulesState& rules);

class GameAssetsPlay final : public PlayAssets {
public:
    // The renderer (none in tests) makes the slot thumbnails' textures and outlives the record.
    explicit GameAssetsPlay(std::unique_ptr<ui::GameAssets> assets, platform::Renderer* renderer = nullptr)
        : assets_(std::move(assets)), slotTextures_(renderer)
    {
    }

    void linkOptions(const OptionLinks& links) override { links_ = links; }
    void scanSaveSlots(const std::optional<std::string>& savesFolder) override
    {
        saves::scanSlots(savesFolder, assets_->menu, slotTextures_);
    }
    ui::MenuState& menu() override { return assets_->menu; }
    const TextureFontLayout* menuFont() const override { return &assets_->menuFont.layout; }
    const core::TextMap* menuTexts() const override { return assets_->texts; }
    saves::SlotThumbnails* slotThumbnails() override { return &slotTextures_; }
    ui::GameAssets* screenAssets() override { return assets_.get(); }
    const platform::Texture* slotThumbnail(uint32_t slot) const override { return slotTextures_.texture(slot); }

    ui::GameAssets& assets() { return *assets_; }
    const OptionLinks& links() const { return links_; }

private:
    std::unique_ptr<ui::GameAssets> assets_;
    SlotTextures slotTextures_;
    OptionLinks links_;
};

// The record, or none after the warning "menu: " and the error's name.
std::unique_ptr<GameAssetsPlay> loadMenuAssets(platform::Renderer& renderer, Io& io, DirHandle datFolder,
                                               rules::RulesState& rules, uint8_t language);

} // namespace qm::app
