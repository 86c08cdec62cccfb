/*
 * Gathers from the App what the presentation, the level view and the screen drawers need for one
 * frame. The presentation settings feed SdlFrame::prepare; the frame state builds on the view
 * settings and adds the film, menu, transition, level, inventory and console. Much of the result
 * is pointers and closures into the App, the World and the interface's resources, so it is meant
 * for the frame it was gathered for and must not outlive them. Missing parts are tolerated: a null
 * pointer mostly leaves the matching fields at their defaults.
 */
#include "app/output/present_settings.h"
#include "console/console.h"
#include "core/world/world.h"

#include "app/output/interface_sound.h"
#include "level/play/play_state.h"
#include "ui/assets/interface_assets.h"
#include "ui/hud/button_rules.h"
#include "ui/play/hud_buttons.h"
#include "ui/play/frame_hover.h"
#include "ui/play/pointer_hints.h"
#include "ui/screens/play_interface.h"
#include "ui/screens/post_chain.h"
#include "ui/text/interface_layers.h"
#include "ui/text/interface_text.h"

namespace qm::app {
namespace {

constexpr size_t kSpinnerSet = 4; // the loading animation among the HUD's sets
constexpr size_t kCaptionSet = 7; // the level title, under captioned films

// An area keypad is open: the App has the keypad record and the World asks for it.
bool keypadOpen(const App& app)
{
    // The level is asked last, behind the in-play test, because outside play there may be no level
    // to ask.
    return app.play.inPlay() && app.ui.safeKeypadTextures && app.play.level->safeKeypadShown();
}

// The size of the level's first background. Outside play, without a play state or with no
// backgrounds it is a default size, so callers need no check of their own.
TextureSize backgroundFrame(const PlayPart& play)
{
    if (!play.inPlay()) return {};
    const level::PlayState* state = play.level->playState();
    if (state == nullptr || state->background.sizes.empty()) return {};
    return state->background.sizes.front();
}

// The labels the pointer's hover chooses this frame, drawn with the
// interface's label font and cache.
std::function<Status(platform::Renderer&)> pointerLabels(App& app, World& world, const ui::play::HoverQuery& hover,
                                                         std::span<const rows::PanelPlaceRow> rows)
{
    const ui::play::HintQuery query{.cursor = app.ui.cursor,
                                    .pointer = hover.framePointer,
                                    .levelPoint = hover.worldPoint,
                                    .texts = app.ui.classicTexts,
                                    .resources = app.ui.resources,
                                    .buttons = rows,
                                    .dialogWaiting = hover.dialogTakesClicks};
    // The function runs later, while the frame is drawn. It keeps its own copy of the query but
    // only a reference to the world, so the world has to live until then.
    return [&world, query](platform::Renderer& renderer) -> Status {
        ui::UiResources* resources = query.resources;
        // Without textures there is no font or label cache to draw with; that counts as success,
        // so the frame goes on without labels.
        if (resources == nullptr || resources->textures == nullptr) return success();
        // The hints are chosen at drawing time, so button states are those of the world at that
        // moment and not of the gathering.
        const ui::play::PointerHints hints = ui::play::pointerHints(
            world, query, [&world](uint8_t type) { return ui::hud::buttonEnabled(world, type); });
        ui::UiTextures& textures = *resources->textures;
        const ui::play::HintLook look{ui::labelCacheOf(textures.runtime), ui::labelFont(textures), resources->icons};
        return ui::play::drawPointerHints(renderer, hints, look, query.pointer);
    };
}

// What the play view draws over the level, and what the pointer hovers
// over for this frame.
ui::PlayInterface playInterface(App& app, const ui::PlayViewFrame& view, World* world)
{
    ui::PlayInterface hud{.resources = app.ui.resources,
                          .cursor = app.ui.cursor,
                          .inventory = app.ui.inventory,
                          .consoleOpen = app.ui.consoleInput.open};
    if (app.rules != nullptr) {
        hud.rows = ui::hud::buttonRows(*app.rules);
        hud.tunables = &app.rules->tunables();
    }
    // The button rows and tunables are already in place here. Without resources or a world there
    // is nothing to hover over, and the label function stays empty.
    if (hud.resources == nullptr || world == nullptr) return hud;
    ui::play::HoverQuery query{.cursor = app.ui.cursor, .framePointer = view.pointer};
    // The pointer arrives in frame coordinates; the scroll, zoom and margins of the same view turn
    // it into a level point. The view must therefore have its settings and scroll filled in before
    // this function is called.
    query.worldPoint = ui::worldPoint(view.pointer, view.scroll, ui::levelZoom(view.settings), view.settings.marginX,
                                      view.settings.marginY);
    query.quickListOpen = hud.resources->quickList.open != 0;
    query.dialogTakesClicks = ui::dialogWaiting(*world);
    // The hover update and the labels share one query, so both work from the same pointer, level
    // point and dialog state.
    ui::play::updateFrameHover(*hud.resources, *world, query);
    if (app.ui.inventory != nullptr) hud.pointerLabels = pointerLabels(app, *world, query, hud.rows);
    return hud;
}

// The interface the inventory screen draws with besides its own pictures:
// its stats panel, the list's scroll bar and the pointer's label.
void inventoryInterface(ui::UiResources* resources, ui::InventoryScreenParts& parts)
{
    // With no textures loaded the parts are left untouched, and the screen has only what the
    // caller put in.
    if (resources == nullptr || resources->textures == nullptr) return;
    ui::UiTextures& textures = *resources->textures;
    parts.resources = resources;
    parts.scrollBar = &textures.sets[ui::kScrollbarSet];
    parts.statsPanel = &textures.runtime.statsPanels[ui::kInventoryStats];
    parts.labels = &textures.runtime;
    parts.labelFont = ui::labelFont(textures);
}

} // namespace

// The switches become 0 or 1 for the view's options, while the model scale passes through
// unchanged.
view::ViewOptions viewOptionsOf(const RenderSettings& render)
{
    view::ViewOptions options;
    options.modelScale = render.modelScale;
    options.reuseFrames = render.layerCache ? 1 : 0;
    options.noDepth = render.depthOff ? 1 : 0;
    options.shadowDebug = render.shadowDebug ? 1 : 0;
    return options;
}

present::PresentSettings presentSettings(const App& app)
{
    const PresentationPart& presentation = app.presentation;
    present::PresentSettings settings;
    // The setting is stored as a plain number, so its values have to stay in step with the
    // ScalingMode enumerators.
    settings.scaling = static_cast<platform::ScalingMode>(presentation.scaling);
    settings.hires = presentation.hires;
    // Only bit 0 turns upscaling off: 1 and 3 set the flag, 0 and 2 do not.
    settings.upscaleOff = (presentation.upscale & 1u) != 0;
    settings.fixedScale = presentation.detail.fixedDetail;
    settings.scaleCap = presentation.detail.requested;
    settings.autoScale = presentation.detail.autoDetail;
    settings.inPlay = app.play.inPlay();
    settings.screens.video = app.videoPlaying();
    settings.screens.keypad = keypadOpen(app);
    settings.screens.menu = app.menuOpen();
    settings.screens.inventory = app.ui.inventoryOpen();
    settings.screens.picture = app.ui.fullScreenPicture;
    settings.background = backgroundFrame(app.play);
    // Without rules there is no canvas row, and the view size keeps the defaults of
    // PresentSettings.
    if (app.rules != nullptr) {
        const rows::CanvasRow& canvas = app.rules->style().canvas;
        settings.viewWidth = canvas.width;
        settings.viewHeight = canvas.height;
    }
    return settings;
}

view::ViewSettings viewSettings(const App& app)
{
    const PresentationPart& presentation = app.presentation;
    view::ViewSettings settings;
    settings.renderScale = presentation.detail.level;
    // The margins and the background scale are read from the present module, not from the App.
    // SdlFrame::prepare reads the margins back right after present::prepare, so settings gathered
    // before that step can carry the previous frame's values.
    settings.marginX = present::marginX();
    settings.marginY = present::marginY();
    settings.backgroundScale = present::backgroundScale();
    settings.zoom = app.view.zoom;
    settings.options = presentation.viewOptions;
    settings.shadows = presentation.shadowsOn;
    // Any debug layer but 0 turns the overlays on; the status lines test the same value.
    settings.debugOverlays = app.view.hudLayer != 0;
    settings.inventoryOpen = app.ui.inventoryOpen();
    settings.menuOpen = app.menuOpen();
    settings.keypadOpen = keypadOpen(app);
    return settings;
}

namespace {

// The status lines while the hud debug layer is on, and the console window
// while it is open.
void developerOverlays(App& app, ui::FrameState& state)
{
    // frameState calls this only past its in-play check and after setting the play state, which is
    // why the level's clock can be read below without a further test.
    const World* world = state.play != nullptr ? state.play->world : nullptr;
    if (app.view.hudLayer != 0 && world != nullptr) {
        ui::DebugStatus& status = state.status.emplace();
        status.level = world->levelName;
        status.tick = world->tickCounter;
        status.paused = world->console.paused != 0;
        status.speed = app.play.level->playClock().ticksPerStep;
        status.scroll = app.view.scroll;
        status.modelScale = app.presentation.viewOptions.modelScale;
        status.hero = world->selectedHero;
        const std::span<const std::string> entries = app.viewer.entryNames;
        status.entryCount = static_cast<uint32_t>(entries.size());
        // The current entry may lie outside the list, for instance when the list is empty. The
        // count is still given then, but the index and name keep their defaults.
        if (app.viewer.currentEntry < entries.size()) {
            status.entryIndex = static_cast<uint32_t>(app.viewer.currentEntry);
            status.entryName = entries[app.viewer.currentEntry];
        }
    }
    const console::Console* record = app.ui.consoleRecord;
    if (app.ui.consoleInput.open && record != nullptr) {
        ui::ConsoleView& view = state.console;
        view.open = true;
        view.lineCount = record->lineCount();
        // The lines are fetched on demand through the record's pointer, so the console record must
        // stay alive until the frame is drawn.
        view.line = [record](size_t index) { return record->line(index); };
        // Lent by address, so the console view works on the App's own scroll position and not on a
        // copy.
        view.scroll = &app.ui.consoleInput.scroll;
        view.input = app.ui.consoleInput.line;
        view.nowMs = app.platform != nullptr ? app.platform->ticksMs() : 0;
    }
}

} // namespace

// Works in two stages. The facts, film, transition, game-over parts and menu are gathered whether
// or not a level is in play; the level view, dialogs, keypad, inventory and developer overlays
// follow only in play. Later steps read what earlier ones stored, so the order matters.
ui::FrameState frameState(App& app)
{
    ui::FrameState state;
    ui::ScreenFacts& facts = state.facts;
    facts.transitionActive = app.play.transition.active;
    facts.videoPlaying = app.videoPlaying();
    facts.menuOpen = app.menuOpen();
    facts.inPlay = app.play.inPlay();
    facts.keypadShown = keypadOpen(app);
    facts.inventoryOpen = app.ui.inventoryOpen();
    // The film's picture is filled in whenever a player exists; whether a film counts as playing
    // is the separate fact set above.
    if (const video::VideoPlayer* film = app.video.player.get()) {
        ui::VideoFrame& picture = state.video;
        picture.texture = film->picture();
        picture.width = film->width();
        picture.height = film->height();
        picture.x = static_cast<float>(film->x());
        picture.y = static_cast<float>(film->y());
        picture.doubleHeight = film->doubleHeight();
        picture.caption = film->listed();
        picture.captionPicture = app.ui.textures != nullptr ? &app.ui.textures->sets[kCaptionSet] : nullptr;
        picture.startMs = film->startMs;
        // With no platform there is no clock, and the time is 0.
        picture.nowMs = app.platform != nullptr ? app.platform->ticksMs() : 0;
    }
    state.margins = {present::marginX(), present::marginY()};
    state.tunables = app.rules != nullptr ? &app.rules->tunables() : nullptr;
    LevelTransition& transition = app.play.transition;
    facts.transitionCaptured = transition.picture.has_value();
    // The spinner and the picture are lent as pointers, null when not there. A transition can be
    // active before its picture has been taken, which is what the captured fact above tells apart.
    state.transition = {.picture = transition.picture ? &*transition.picture : nullptr,
                        .frame = transition.frames,
                        .margins = state.margins,
                        .loading = app.ui.textures != nullptr ? &app.ui.textures->sets[kSpinnerSet] : nullptr};
    // The slot is lent only during a transition. It is the App's own optional, so a picture stored
    // there is reported as captured the next time the state is gathered.
    if (transition.active) state.captures.transition = &transition.picture;
    if (ui::UiRuntime* runtime = app.ui.hudRuntime) {
        facts.gameOverPicture = runtime->firstTexture.has_value();
        state.captures.gameOver = &runtime->firstTexture;
        if (app.ui.hud != nullptr) state.captures.gameOverRequest = &app.ui.hud->snapshotRequest;
    }
    if (app.ui.textures != nullptr) state.gameOver.font = ui::uiFontOf(*app.ui.textures);
    state.nowMs = app.passClockMs();
    // Set ahead of the in-play return, so a state without a level still carries the pointer.
    state.playView.pointer = app.view.pointer;
    // The menu is filled in only when it is open and its assets are there; otherwise its fields
    // stay at their defaults.
    if (facts.menuOpen && app.ui.menuAssets != nullptr) {
        ui::MenuFrame& menu = state.menu;
        menu.assets = app.ui.menuAssets;
        menu.font = app.ui.menuFont;
        menu.texts = app.ui.menuTexts;
        menu.links = app.ui.menuLinks;
        menu.metrics = app.ui.menuMetrics;
        menu.thumbnail = app.ui.slotThumbnail;
        // Keeps a reference to the App, so the menu's sounds follow the rules and mixer in place
        // when they are played.
        menu.playSound = [&app](std::string_view field) { playInterfaceSound(app, field); };
        menu.models = app.assets.models;
        if (app.rules != nullptr) {
            const rows::MainMenuRow& row = app.rules->style().mainMenu;
            menu.modelName = row.model;
            menu.animation = row.anim;
        }
    }
    // Everything below depends on a level. The early return also keeps app.play.level from being
    // read when none is in play.
    if (!facts.inPlay) return state;

    state.play = app.play.level->playState();
    ui::PlayViewFrame& view = state.playView;
    view.settings = viewSettings(app);
    view.settings.spriteTextures = app.assets.sprites;
    view.settings.imageTextures = app.assets.images;
    // The effects stay the level's own while the App lends none.
    if (app.assets.effects != nullptr)
        view.settings.effects = app.assets.effects;
    else if (state.play != nullptr)
        view.settings.effects = state.play->effects;
    view.scroll = app.view.scroll;
    view.pointer = app.view.pointer;
    view.renderScale = app.presentation.detail.level;
    if (app.rules != nullptr && state.play != nullptr && state.play->world != nullptr) {
        // The chain is chosen by level name. When none is found the view's post steps stay as they
        // were.
        const rows::PostChainRow* chain =
            ui::choosePostChain(app.rules->style().postChainRows, state.play->world->levelName, {});
        if (chain != nullptr) view.postSteps = chain->steps;
    }
    state.scene = ui::SceneLook{.font = app.ui.dialogFont != nullptr ? &app.ui.dialogFont->font.font : nullptr,
                                .margins = {view.settings.marginX, view.settings.marginY}};
    state.texts = app.ui.classicTexts;
    state.message = &app.ui.notice;
    // Comes after the view's settings, scroll and pointer are complete, because the hover's level
    // point is worked out from them.
    state.interface = playInterface(app, view, state.play != nullptr ? state.play->world : nullptr);
    state.dialogs = app.ui.inventory;
    // The shown keypad also needs its loaded textures here, since the look points straight into
    // them. Its highlighted key needs the rules as well, as they hold the key rectangles.
    if (facts.keypadShown && app.ui.safe != nullptr) {
        state.keypadLook = {&app.ui.safe->safe, &app.ui.safe->safeMetrics};
        state.keypad = app.ui.keypad;
        if (app.rules != nullptr) state.keypadKey = ui::hud::safeKeyRect(*app.rules, view.pointer);
    }
    state.inventoryParts.icons = app.ui.icons;
    state.inventoryParts.descriptions = app.ui.itemDescriptions;
    // The inventory and its world are handed over only while the screen is open, so a closed one
    // leaves both unset.
    if (facts.inventoryOpen && state.play != nullptr && state.play->world != nullptr) {
        state.inventory = app.ui.inventory;
        state.inventoryWorld = state.play->world;
        state.inventoryParts.icons = app.ui.icons;
        state.inventoryParts.descriptions = app.ui.itemDescriptions;
        inventoryInterface(app.ui.resources, state.inventoryParts);
    }
    // Runs last because the status lines read the play state and world stored above.
    developerOverlays(app, state);
    return state;
}

} // namespace qm::app
