/*
 * Loads the interface's asset groups into one InterfaceAssets record and gives the App raw
 * pointers into it. Later steps build on earlier ones: the icon cache reads the sprite store, the
 * UI resources take the textures and icons, and the menu borrows the dialog font. A failed group
 * does not stop the others. The record owns everything, so it must outlive the App's use of those
 * pointers, and release takes the two apart in a fixed order.
 */
#include "app/startup/interface_load.h"

#include "app/loop/app.h"
#include "platform/log.h"
#include "platform/text.h"

namespace qm::app {
namespace {

// Turns a failed load into null plus one warning that names the group, so the caller only has to
// test the pointer.
template <class Record>
std::unique_ptr<Record> orWarn(Result<std::unique_ptr<Record>> loaded, std::string_view group)
{
    if (loaded) return std::move(loaded).value();
    log::warn(text::cat(group, ": ", errorName(loaded.error())));
    return nullptr;
}

// The sprite store's sets by their place in it.
constexpr size_t kInventorySet = 0;
// These places index the store's sets directly, with no search by name, so they must change
// together with the order in which the store keeps its sets.
constexpr size_t kCountDialogSet = 2;
constexpr size_t kDigitsSet = 5;
constexpr size_t kActionSet = 3;
constexpr size_t kLootSet = 4;

// What the inventory screen borrows of the sprite store: its pictures,
// fonts, the two text layers over the store's canvases and texture slots,
// and the texts it names things by.
ui::InventoryPictures inventoryPictures(ui::SpriteStore& sprites)
{
    // Nothing is copied here but addresses inside the store, so the result is good only while that
    // store exists.
    ui::InventoryPictures pictures;
    pictures.inventory = &sprites.sets[kInventorySet];
    pictures.countDialog = &sprites.sets[kCountDialogSet];
    pictures.digits = &sprites.sets[kDigitsSet];
    pictures.loot = &sprites.sets[kLootSet];
    pictures.actions = &sprites.sets[kActionSet];
    pictures.digitMetrics = &sprites.hpMetrics;
    pictures.nameFont = &sprites.systemFont;
    pictures.interfaceFont = &sprites.smallFont;
    // Each layer gets the address of the texture slot, not of a texture, so it follows whatever
    // the slot holds later.
    pictures.panelLayer = {&sprites.canvas, &sprites.runtime.firstTexture};
    pictures.dialogLayer = {&sprites.canvas2, &sprites.runtime.secondTexture};
    pictures.texts = sprites.texts;
    return pictures;
}

} // namespace

void lendInventoryPictures(App& app)
{
    // Without an inventory record this does nothing; the pictures stay in the App and a later call
    // can still hand them over.
    if (app.ui.inventory != nullptr) app.ui.inventory->pictures = app.ui.inventoryPictures;
}

ui::InterfaceSource interfaceSource(GameContent& content, platform::Renderer& renderer, Io& io)
{
    const core::CatalogueTexts& texts = content.catalogue.texts();
    ui::InterfaceSource source{renderer, io, content.folders.dat.handle(), content.rules.style().interfaceAssets,
                               texts.language};
    // A project's own texts win over the classic map, and at most one of the two pointers is set
    // here.
    if (content.folders.project != nullptr) source.projectTexts = &texts;
    else if (content.classicTexts) source.classicMap = &texts.byId;
    return source;
}

void loadInterface(App& app, GameContent& content, platform::Renderer& renderer, Io& io, bool play,
                   InterfaceAssets& assets)
{
    const ui::InterfaceSource source = interfaceSource(content, renderer, io);
    loadInterface(app, source, assets);
    if (play) loadMenuInterface(source, content, assets);
}

void loadInterface(App& app, const ui::InterfaceSource& source, InterfaceAssets& assets)
{
    assets.dialogFont = ui::loadDialogFont(source.io, source.datFolder, source.names.dialogFont, source.language);
    // The pointer aims inside the optional, so the InterfaceAssets object itself must not move
    // while the App holds it.
    app.ui.dialogFont = assets.dialogFont ? &*assets.dialogFont : nullptr;
    assets.textures = ui::loadUiTextures(source);
    app.ui.hudRuntime = assets.textures ? &assets.textures->runtime : nullptr;
    app.ui.textures = assets.textures.get();
    assets.sprites = orWarn(ui::loadSpriteStore(source, assets.texts), "inventory");
    assets.safe = orWarn(ui::loadSafeAssets(source), "safe");
    app.ui.spriteStore = assets.sprites ? &assets.sprites->flags : nullptr;
    app.ui.classicTexts = assets.sprites ? assets.sprites->texts : nullptr;
    app.ui.safeKeypadTextures = assets.safe != nullptr;
    app.ui.safe = assets.safe.get();
    if (assets.sprites) {
        app.ui.inventoryPictures = inventoryPictures(*assets.sprites);
        // The cache is built over the icon source and the source over the store, so the store
        // comes first here and goes last in release.
        assets.iconSource.emplace(assets.sprites->store, source.renderer);
        app.ui.icons = &assets.icons.emplace(*assets.iconSource);
    }
    // The first pointer is null without project texts; the second always points at the record's
    // own examine texts.
    app.ui.itemDescriptions = {source.projectTexts != nullptr ? &source.projectTexts->itemDescriptions : nullptr,
                               &assets.texts.examine.items};
    if (assets.textures) {
        // Icons are optional here: when the sprite store failed, the resources are still made,
        // with a null icon cache.
        assets.resources = ui::makeUiResources(*assets.textures, assets.icons ? &*assets.icons : nullptr);
        app.ui.resources = assets.resources.get();
        app.ui.hud = &assets.resources->flags;
    }
    // An inventory record that already exists holds its own picture set, so it is refreshed once
    // the App's set is filled.
    lendInventoryPictures(app);
}

void loadMenuInterface(const ui::InterfaceSource& source, GameContent& content, InterfaceAssets& assets)
{
    assets.menu = loadMenuAssets(source.renderer, source.io, source.datFolder, content.rules,
                                 static_cast<uint8_t>(source.language));
    // The loader has already logged the failure, so this returns quietly.
    if (!assets.menu) return;
    ui::GameAssets& menu = assets.menu->assets();
    // Borrowed from the record's dialog font, which therefore has to be loaded before the menu and
    // released after it.
    menu.dialogFont = assets.dialogFont ? &assets.dialogFont->font.font : nullptr;
    const Result<const core::TextMap*> texts = ui::recordTexts(source, assets.texts);
    menu.texts = texts ? *texts : nullptr;
    if (content.folders.project != nullptr) menu.projectTitle = content.folders.summary.title.view();
}

void InterfaceAssets::release(App& app)
{
    // The App's pointers are cleared before their owners go, so none is left dangling. The
    // resources are dropped early because they were made over the textures and icons.
    app.ui.resources = nullptr;
    app.ui.hud = nullptr;
    resources.reset();
    app.ui.menu = nullptr;
    app.ui.menuAssets = nullptr;
    app.ui.slotThumbnail = nullptr;
    app.ui.dialogFont = nullptr;
    app.ui.classicTexts = nullptr;
    app.ui.hudRuntime = nullptr;
    app.ui.textures = nullptr;
    app.ui.spriteStore = nullptr;
    app.ui.safeKeypadTextures = false;
    app.ui.safe = nullptr;
    app.ui.inventoryPictures = {};
    app.ui.icons = nullptr;
    app.ui.itemDescriptions = {};
    // Must follow the clearing of the App's picture set: it passes the empty set on, so the
    // inventory record lets go of the sprite store too.
    lendInventoryPictures(app);
    icons.reset();
    iconSource.reset();
    menu.reset();
    safe.reset();
    sprites.reset();
    textures.reset();
    dialogFont.reset();
}

} // namespace qm::app
