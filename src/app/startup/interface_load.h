// The interface records of the start-up, in their loading order: the dialog
// font, the HUD's textures, the sprite store, the safe keypad's assets and,
// for interactive play, the main menu's. Each absent group leaves its App
// pointer none; the sprite store, the safe assets and the menu say so in a
// warning line.
#pragma once

#include "app/startup/game.h"
#include "app/startup/menu_assets.h"
#include "ui/assets/icon_cache.h"
#include "ui/assets/interface_assets.h"
#include "ui/assets/ui_record.h"

#include <memory>
#include <optional>

namespace qm::app {

struct App;

struct InterfaceAssets {
    std::optional<ui::DialogFont> dialogFont;
    std::unique_ptr<ui::UiTextures> textures;
    ui::InterfaceTexts texts;
    std::unique_ptr<ui::SpriteStore> sprites;
    std::unique_ptr<ui::TextureSetPair> safe;
    std::unique_ptr<GameAssetsPlay> menu;
    // Item icons and portraits, read from the sprite store's archives.
    std::optional<ui::StoreIconSource> iconSource;
    std::optional<ui::IconCache> icons;
    // The interface record over the textures: the HUD's state and the input's.
    std::unique_ptr<ui::UiResources> resources;

    // Drops every record, and the App's pointers into them, before the renderer goes.
    void release(App& app);
};

// The inventory screen's record, when the input holds one, takes what the
// App lends of the loaded interface (nothing once it is released).
void lendInventoryPictures(App& app);

// The game's names, language and texts for the interface records.
ui::InterfaceSource interfaceSource(GameContent& content, platform::Renderer& renderer, Io& io);

// `play`: the main menu's assets are loaded too.
void loadInterface(App& app, GameContent& content, platform::Renderer& renderer, Io& io, bool play,
                   InterfaceAssets& assets);
// The groups before the main menu's, over a source of the caller's (the
// run's, or another row of names).
void loadInterface(App& app, const ui::InterfaceSource& source, InterfaceAssets& assets);

// The main menu's assets alone, after the other groups, with the dialog font,
// texts and project title they borrow; the App's menu pointer is the play
// start's to set.
void loadMenuInterface(const ui::InterfaceSource& source, GameContent& content, InterfaceAssets& assets);

} // namespace qm::app
