/*
 * Loads the interface's records into InterfaceAssets and tells App which of them it can use;
 * release takes both back. The sprites and the safe pictures may fail to load: that logs a
 * warning, leaves them null and lets loading go on.
 */
#include "app/interface_load.h"

#include "app/app.h"
#include "platform/log.h"
#include "platform/text.h"

namespace qm::app {
namespace {

template <class Record>
std::unique_ptr<Record> orWarn(Result<std::unique_ptr<Record>> loaded, std::string_view group)
{
    if (loaded) return std::move(loaded).value();
    log::warn(text::cat(group, ": ", errorName(loaded.error())));
    return nullptr;
}

} // namespace

void loadInterface(App& app, const ui::InterfaceSource& source, rules::RulesState& rules, bool play,
                   InterfaceAssets& assets)
{
    assets.dialogFont = ui::loadDialogFont(source.io, source.datFolder, source.names.dialogFont, source.language);
    assets.textures = ui::loadUiTextures(source);
    assets.sprites = orWarn(ui::loadSpriteStore(source, assets.examine), "inventory");
    assets.safe = orWarn(ui::loadSafeAssets(source), "safe");
    if (play)
        assets.menu = loadMenuAssets(source.renderer, source.io, source.datFolder, rules,
                                     static_cast<uint8_t>(source.language));
    // Points into the record that assets owns, so it holds only until release.
    app.ui.spriteStore = assets.sprites ? &assets.sprites->flags : nullptr;
    app.ui.safeKeypadTextures = assets.safe != nullptr;
}

void InterfaceAssets::release(App& app)
{
    // App's sprite pointer has to be cleared before the reset below frees the record it points
    // into.
    app.ui.menu = nullptr;
    app.ui.spriteStore = nullptr;
    app.ui.safeKeypadTextures = false;
    menu.reset();
    safe.reset();
    sprites.reset();
    textures.reset();
    dialogFont.reset();
}

} // namespace qm::app
