/*
 * Wires a run's level parts together: it gives the World maker its rules, models and layers,
 * gathers what a level entry needs, and makes the session the App then plays through. Much of this
 * is passed as pointers into the App, the content and the run's levels, so these must stay in
 * place while the session or a World uses them. After the first entry, applyFirstEntry lays the
 * command line's start area, switches and scroll over the level.
 */
#include "app/startup/run_levels.h"

#include "level/models/model_cache.h"
#include "level/play/start_view.h"
#include "level/textures/sprite_textures.h"
#include "ui/assets/interface_assets.h"
#include "platform/log.h"
#include "platform/sdl/keyboard.h"

namespace qm::app {

void openRunLevels(App& app, Io& io, GameContent& content, platform::Renderer& renderer, RunLevels& levels)
{
    WorldMaker& maker = levels.host.maker;
    maker.rules = &content.rules;
    maker.builder = content.gameData.builder.get();
    maker.modelCache = app.assets.models;
    maker.models = app.assets.models;
    levels.layerParts.textLanguage = content.catalogue.texts().language;
    // Opened once per run: the file is truncated here and every World writes on.
    if (!levels.battleLog) levels.battleLog = battleLog::openFromEnvironment();
    // emplace builds the object inside levels and returns a reference to it, so the stored address
    // holds until that member is made again or levels goes away. The log must be open by now, as
    // the steps take its pointer.
    levels.layerParts.battle = &levels.battleSteps.emplace(levels.battleParts, levels.battleLog.get());
    levels.layerParts.battleLog = levels.battleLog.get();
    levels.layerParts.battleTeardown = &levels.battleTeardown;
    levels.layerParts.textMotion = &levels.textSteps.emplace(content.rules.tunables());
    levels.layerParts.stance = &levels.stance;
    levels.layerParts.strikeEffects = &levels.effects.weapons;
    levels.layerParts.combatTexts = &levels.effects.texts;
    levels.layerParts.blasts = &levels.effects.blasts;
    levels.layerParts.effectSpawns = &levels.effects.scenes;
    levels.layerParts.spriteFrames = app.assets.sprites;
    levels.layerParts.battleActions = &levels.battleActions;
    levels.layerParts.experience = &levels.experiencePanel.emplace(app.ui.hudRuntime, ui::SlidePlaces{});
    // The layers get the address of the parts, not a copy, so layerParts must outlive the Worlds
    // made with them.
    maker.layers = level::worldLayers(&levels.layerParts);

    level::EnterContext parts;
    parts.viewerEntries = content.archives;
    parts.viewerIndex = &levels.viewerIndex;
    parts.scroll = &app.view.scroll;
    parts.zoom = &app.view.zoom;
    parts.camera = &levels.camera;
    parts.lastSeenTick = &app.play.lastTickCount;
    parts.idleChatter = &levels.idleChatter;
    parts.playMode = app.run.playMode;
    // Borrows the font and its widths from the App's record; without a dialog font the field keeps
    // its default.
    if (const ui::DialogFont* dialog = app.ui.dialogFont) parts.dialogFont = {&dialog->font.font, &dialog->widths};
    parts.spriteStore = app.ui.spriteStore != nullptr;
    parts.sources.io = &io;
    parts.sources.renderer = &renderer;
    parts.sources.dataFolder = content.folders.dat.handle();
    parts.sources.models = app.assets.models;
    parts.sources.textures = app.assets.textures;
    parts.sources.sprites = app.assets.sprites;
    parts.sources.images = app.assets.images;
    levels.viewEffects.resources = &app.ui.resources;
    app.assets.effects = &levels.viewEffects;
    // Sound needs both the mixer and the cache; with one missing, the audio source keeps its
    // default. The context is stored in the App because its address is used after this function
    // returns.
    if (app.sound.mixer != nullptr && app.sound.cache != nullptr) {
        app.sound.levelAudio = level::AudioContext{app.sound.mixer, app.sound.cache, app.sound.placement, app.sound.soundOn};
        parts.sources.audio = &app.sound.levelAudio;
    }
    // The pass is made before its steps are set two lines below; making it again would lose them.
    parts.sources.layerPass = &levels.layerPass.emplace(layer::RasterPool(&app.rasterPool()), app.perf.stats);
    levels.modelSteps.setEveryMeshCasts(content.folders.classicData.shadowModels);
    levels.layerPass->setSteps(levels.modelSteps);
    // The session takes the parts by value, so they must be complete here: a later change to the
    // local record would not reach it.
    PlaySession& session = levels.session.emplace(levels.host, levels.slot, parts);
    // The last two are the addresses of the App's slots, so a HUD or interface runtime put there
    // later is still found.
    session.setCameraSources({&app.view.pointer, &platform::sdlKeys(), &app.ui.hud, &app.ui.hudRuntime});
    app.play.level = &session;
    // The turn is built over the session, which therefore has to exist first.
    app.play.turn = &levels.turn.emplace(session);
}

void applyFirstEntry(App& app, const Options& options, const GameContent& content, platform::FPoint pictureSize)
{
    level::PlayState* state = app.play.level != nullptr ? app.play.level->playState() : nullptr;
    // Without a level in play this whole block is passed over and the caller's pictureSize stays
    // in use.
    if (state != nullptr && state->world != nullptr) {
        World& world = *state->world;
        // An area that cannot be found costs one warning, and the start goes on.
        if (content.startArea && !level::placePartyAtArea(world, *content.startArea)) {
            std::string line = "--start: no area ";
            line.append(*content.startArea).append(" in ").append(world.levelName);
            log::warn(line);
        }
        level::applyStartSwitches(*state, world, {options.hideObjects, options.areas, options.walkLayer});
        // The first background size replaces the caller's picture size; an empty list falls back
        // to a default TextureSize.
        const TextureSize background =
            state->background.sizes.empty() ? TextureSize{} : state->background.sizes.front();
        pictureSize = {static_cast<float>(background.width), static_cast<float>(background.height)};
    }
    // Runs with or without a level, so a scroll from the command line is also applied to a plain
    // picture. It comes last because it needs the final picture size.
    app.view.scroll = level::holdStartScroll(app.view.scroll, {options.scroll.x, options.scroll.y}, pictureSize.x,
                                             pictureSize.y);
}

} // namespace qm::app
