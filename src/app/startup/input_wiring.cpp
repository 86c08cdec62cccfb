/*
 * Joins the interface's event handling to the running app. RunInput owns the cursor, the keypad
 * and the inventory state, lends them to the app for its own lifetime, and for each event builds a
 * handler over a set of small adapters. The adapters look up the level, its World and the
 * interface's resources at the time of the call, because these come and go between events. Where
 * something needed is missing, they do nothing and answer success, false, zero or an empty value.
 * HUD actions that need a click context get it from one shared helper, which makes it for a single
 * call.
 */
#include "app/startup/input_wiring.h"

#include "app/output/interface_sound.h"

#include "saves/save_files.h"

#include "app/loop/video_queue.h"
#include "console/console.h"
#include "core/world/world.h"
#include "level/play/play_state.h"
#include "level/view/presentation.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "battle/rules/turn_cycle.h"
#include "core/camera/projection.h"
#include "core/world/party.h"
#include "ui/play/battle_clicks.h"
#include "ui/play/examine_clicks.h"
#include "ui/play/keypad_click.h"
#include "ui/play/loot_clicks.h"
#include "ui/play/hand_slot.h"
#include "ui/play/hero_selection.h"
#include "ui/play/hud_buttons.h"
#include "ui/hud/hud_numbers.h"
#include "ui/hud/hud_views.h"
#include "ui/play/hud_clicks.h"
#include "ui/play/pointer_picking.h"
#include "ui/play/quick_list.h"
#include "ui/play/inventory_input.h"
#include "app/startup/interface_load.h"
#include "core/objects/item_lists.h"
#include "platform/sdl/events.h"
#include "ui/play/party_actions.h"
#include "ui/play/world_clicks.h"
#include "ui/panels/battle_report.h"

namespace qm::app {
namespace {


} // namespace

void RunSettingsWriter::write(const ui::WindowSettings& values)
{
    // Only these three values are taken over. The other settings keep what the writer was built
    // with, and the whole set is written out each time.
    settings_.scaling = static_cast<ScalingMode>(values.scaling);
    settings_.fullscreen = values.fullscreen;
    settings_.console = values.console;
    settings::write(settings_, location_);
}

// Without a platform the time stands still at 0.
uint64_t AppInputHost::ticksMs() { return app_.platform != nullptr ? app_.platform->ticksMs() : 0; }

platform::FPoint AppInputHost::margins() const { return {app_.presentation.marginX, app_.presentation.marginY}; }

void AppInputHost::setFullscreen(bool on)
{
    // A failed switch is logged and the run goes on in the mode it has; without a window the
    // request is dropped.
    if (window_ != nullptr && !window_->setFullscreen(on)) log::sdlError(platform::lastError());
}

void AppInputHost::applyScaling(uint8_t mode) { app_.presentation.scaling = mode; }

void AppInputHost::setTextInput(bool on)
{
    if (app_.platform != nullptr) app_.platform->setTextInput(on);
}

void AppInputHost::showNotice(std::string_view text, uint64_t ms)
{
    // The start time is the app's pass clock, not the tick count that ticksMs returns.
    app_.ui.notice.post(text, app_.passClockMs(), ms);
}

void AppInputHost::playSound(std::string_view field) { playInterfaceSound(app_, field); }

bool AppInputHost::videoPlaying() const { return app_.videoPlaying(); }

// The app:: prefix is needed: without it the name would find this method and not the free
// function.
void AppInputHost::finishVideo() { app::finishVideo(CutsceneParts{app_.video, app_.sound, app_.play, app_.platform}, true); }

void AppInputHost::captureSaveThumbnail()
{
    // Dropped first, so that each early return below leaves no older picture marked as valid. The
    // save takes the picture only while this flag is set.
    app_.ui.saveThumbnailValid = false;
    FramePresenter* presenter = app_.presentation.presenter;
    if (presenter == nullptr || !app_.play.inPlay()) return;
    const Result<TargetPixels> target = presenter->readTarget();
    // Both sizes must be positive before the casts below, as a negative one would turn into a huge
    // unsigned number.
    if (!target || target->width <= 0 || target->height <= 0) return;
    app_.ui.saveThumbnail = saves::shrinkToThumbnail(target->rgba, static_cast<uint32_t>(target->width),
                                                     static_cast<uint32_t>(target->height));
    // An empty result of the shrinking counts as no picture.
    app_.ui.saveThumbnailValid = !app_.ui.saveThumbnail.empty();
}

// Null without a level in play, and also when the level has no play state or that state has no
// World. Callers ask again on each call and do not keep the pointer, since a load or a new game
// puts another World in its place.
World* AppGamePlay::world() const
{
    if (!app_.play.inPlay()) return nullptr;
    level::PlayState* state = app_.play.level->playState();
    return state != nullptr ? state->world : nullptr;
}

level::PlayState* AppGamePlay::playState() const
{
    return app_.play.inPlay() ? app_.play.level->playState() : nullptr;
}

bool AppGamePlay::inPlay() const { return app_.play.inPlay(); }

void AppGamePlay::resetIdle()
{
    if (parts_.idleCounter != nullptr) *parts_.idleCounter = 0;
}

void AppGamePlay::stopClock()
{
    if (app_.play.inPlay()) app_.play.level->playClock().stopped = true;
}

platform::FPoint AppGamePlay::pictureSize() const
{
    const level::PlayState* state = app_.play.inPlay() ? app_.play.level->playState() : nullptr;
    // The first background size stands for the whole picture; without a level or a background the
    // size is empty.
    if (state == nullptr || state->background.sizes.empty()) return {};
    const TextureSize size = state->background.sizes.front();
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

// The two factors multiply: a view zoom of 2 and a background scale of 1.5 give 3.
float AppGamePlay::levelZoom() const { return app_.view.zoom * present::backgroundScale(); }

void AppGamePlay::setCameraFollow(bool on)
{
    if (level::PlayState* state = app_.play.inPlay() ? app_.play.level->playState() : nullptr)
        state->followHero = on ? 1 : 0;
}

void AppGamePlay::setGameSpeed(uint32_t speed)
{
    if (app_.play.inPlay()) app_.play.level->playClock().ticksPerStep = speed;
}

void AppGamePlay::toggleDeveloperPause()
{
    // Any non-zero value counts as paused and goes to 0; only 0 goes to 1.
    if (World* running = world()) running->console.paused = running->console.paused != 0 ? 0 : 1;
}

bool AppGamePlay::battleRunning() const
{
    const World* running = world();
    return running != nullptr && running->battle.active != 0;
}

uint8_t AppGamePlay::battlePhase() const
{
    const World* running = world();
    // 0 is also the answer without a World, so it does not by itself prove that a battle is in
    // that phase.
    return running != nullptr ? static_cast<uint8_t>(running->battle.phase) : 0;
}

bool AppGamePlay::hasBattleGrid() const
{
    const World* running = world();
    // Both counts must be positive; a grid with columns but no rows does not count.
    return running != nullptr && running->battle.columns > 0 && running->battle.rows > 0;
}

bool AppGamePlay::scriptletRunning() const { return app_.play.inPlay() && app_.play.level->scriptletRunning(); }

bool AppGamePlay::dialogShown() const
{
    const World* running = world();
    return running != nullptr && running->play.dialog.lineShowing != 0;
}

bool AppGamePlay::dialogWaiting() const
{
    const World* running = world();
    // dialogShown comes first in the chain and is false without a World, so running is never read
    // through while null.
    return dialogShown() && running->play.scriptlet.active != 0 &&
           running->play.scriptlet.waitKind == static_cast<uint8_t>(SceneWait::DialogLine);
}

// The line goes as its timer would let it go; a scene waiting on it goes on.
void AppGamePlay::advanceDialog()
{
    if (World* running = world()) running->play.dialog.lineShowing = 0;
}

bool AppGamePlay::skipScriptlet()
{
    World* running = world();
    if (running == nullptr) return false;
    Scriptlet& scene = running->play.scriptlet;
    // False tells the caller that nothing was skipped: no scene runs, the scene forbids it, or a
    // skip is already asked for. A second press during the same skip therefore changes nothing.
    if (scene.active == 0 || scene.noSkip != 0 || scene.skipRequested != 0) return false;
    scene.skipRequested = 1;
    running->play.dialog.lineShowing = 0;
    // Only waits from Ticks to Animation, in the order of the SceneWait values, are ended at once;
    // a scene in another wait keeps it. The test relies on that order, so a kind added between the
    // two would be cleared as well.
    if (scene.waitKind >= static_cast<uint8_t>(SceneWait::Ticks) &&
        scene.waitKind <= static_cast<uint8_t>(SceneWait::Animation))
        scene.clearWait();
    return true;
}

void AppGamePlay::clearGameOver()
{
    if (World* running = world()) {
        running->play.screen.gameOver = 0;
        running->play.screen.gameOverTicks = 0;
    }
    // The answered prompt's frozen picture goes with it.
    if (app_.ui.hudRuntime != nullptr) app_.ui.hudRuntime->firstTexture.reset();
}

void AppGamePlay::queueUiSound(std::string_view field, std::string_view builtIn)
{
    if (!app_.play.inPlay()) return;
    // The built-in name is used as it stands when no field is given; a field is looked up in the
    // rules first.
    const std::string_view name = field.empty() ? builtIn : interfaceSoundName(app_.rules, field);
    app_.play.level->appendSoundRequest(name);
}

Status AppGamePlay::endHeroTurn()
{
    World* running = world();
    // The battle actions are a service the World may lack; ending the turn then has no effect and
    // is no error.
    if (running == nullptr || running->services.battleActions == nullptr) return success();
    return running->services.battleActions->endHeroTurn(running->battle, *running);
}

void AppGamePlay::toggleAreasOverlay()
{
    if (level::PlayState* state = app_.play.inPlay() ? app_.play.level->playState() : nullptr)
        state->view.showPathsAndAreas = state->view.showPathsAndAreas != 0 ? 0 : 1;
}

void AppGamePlay::cycleWalkOverlay()
{
    level::PlayState* state = app_.play.inPlay() ? app_.play.level->playState() : nullptr;
    // The grid flag keeps its value while either walk overlay is set and on a level without a
    // battle grid.
    if (state == nullptr || state->walkOverlay || state->walk2Overlay || !hasBattleGrid()) return;
    state->view.showWalkGrid = state->view.showWalkGrid != 0 ? 0 : 1;
}

void AppGamePlay::switchToKeptLevel()
{
    if (app_.play.inPlay()) static_cast<void>(app_.play.level->switchToKeptLevel());
}

void AppGamePlay::toggleObjectsOverlay()
{
    if (level::PlayState* state = app_.play.inPlay() ? app_.play.level->playState() : nullptr)
        state->showSprites = state->showSprites != 0 ? 0 : 1;
}

std::optional<uint8_t> AppGamePlay::buttonAt(platform::FPoint point) const
{
    // The buttons come from the rules alone, so one can be found without a level in play;
    // buttonEnabled does need a World.
    if (app_.rules == nullptr) return std::nullopt;
    return ui::hud::buttonAt(ui::hud::buttonRows(*app_.rules), point);
}

bool AppGamePlay::buttonEnabled(uint8_t type) const
{
    World* running = world();
    return running != nullptr && ui::hud::buttonEnabled(*running, type);
}

Status AppGamePlay::selectPartyMember(uint32_t position)
{
    World* running = world();
    if (running == nullptr) return success();
    const world::Party members = world::party(*running);
    const std::span<Object* const> heroes = members.objects();
    // The position counts from 0: with three heroes, 3 is already out of range. An unknown place,
    // an empty one and a hero who cannot be selected all leave the selection alone.
    if (position >= heroes.size() || heroes[position] == nullptr) return success();
    Object& hero = *heroes[position];
    if (!ui::play::heroSelectable(*running, hero)) return success();
    QM_TRY(ui::play::selectHero(*running, hero.name));
    // Reached only when the selection succeeded, so a failed one does not move the camera.
    setCameraFollow(true);
    return success();
}

Status AppGamePlay::defend()
{
    World* running = world();
    return running != nullptr ? ui::play::defend(running->battle, *running) : success();
}

Status AppGamePlay::nextWeapon()
{
    World* running = world();
    return running != nullptr ? ui::play::nextWeapon(running->battle, *running) : success();
}

void AppGamePlay::refreshSelectedRanges()
{
    World* running = world();
    if (running == nullptr) return;
    const Status refreshed = battle::refreshSelectedRanges(running->battle, *running);
    // Nothing is returned from here, so a failure ends as a warning in the log.
    if (!refreshed) log::warn("ranges: " + std::string(errorName(refreshed.error())));
}

Status AppGamePlay::placeHeroesRow()
{
    World* running = world();
    if (running != nullptr) ui::play::placeHeroesRow(*running, app_.view.scroll.x, app_.view.scroll.y);
    return success();
}

void AppGamePlay::impulseActiveAnims()
{
    if (World* running = world()) ui::play::impulseActiveAnims(running->runtime.objects);
}

Result<bool> AppGamePlay::push(platform::FPoint point)
{
    World* running = world();
    if (running == nullptr) return false;
    const auto tile = projection::screenToTile(*running, point.x, point.y);
    // A point that meets no tile is answered with false, the same as when there is no World.
    if (!tile) return false;
    return ui::play::push(running->battle, *running,
                          {static_cast<int32_t>(tile->column), static_cast<int32_t>(tile->row)});
}

Status AppGamePlay::leftClick(platform::FPoint point)
{
    World* running = world();
    level::PlayState* state = playState();
    // The click needs all three: the World, the level's play state and the turn parts lent at
    // construction.
    if (running == nullptr || state == nullptr || parts_.turnParts == nullptr) return success();
    // Bundles references for this one call; nothing in it is owned.
    ui::play::ClickParts click{*running, *state, cursor_, actionMenu_, *parts_.turnParts};
    return ui::play::leftClick(click, point);
}

// The point has no name because it is not used: the action depends on the cursor and the battle
// alone.
Status AppGamePlay::rightClickBattle(platform::FPoint)
{
    World* running = world();
    return running != nullptr ? ui::play::rightClickBattle(cursor_, running->battle, *running) : success();
}

Status AppGamePlay::rightClickWorld(platform::FPoint point)
{
    World* running = world();
    level::PlayState* state = playState();
    if (running == nullptr || state == nullptr || parts_.turnParts == nullptr) return success();
    ui::play::ClickParts click{*running, *state, cursor_, actionMenu_, *parts_.turnParts};
    return ui::play::rightClickWorld(click, point);
}

namespace {

// The same lookup as AppGamePlay::world, as a free function for the HUD and screen adapters, which
// hold only the app.
World* worldInPlay(const App& app)
{
    if (!app.play.inPlay()) return nullptr;
    level::PlayState* state = app.play.level->playState();
    return state != nullptr ? state->world : nullptr;
}

// What the HUD's clicks open beside the World: the inventory screen, its
// count dialog, and the camera's following of the selected hero.
class AppHudActions final : public ui::hud::HudClickActions {
public:
    AppHudActions(App& app, World& world, ui::InventoryUi* inventory)
        : app_(app), world_(world), inventory_(inventory)
    {
    }
    Status openInventory() override
    {
        // Without an inventory the request is dropped and still counts as a success.
        if (inventory_ != nullptr) ui::inventoryUi::open(*inventory_, world_);
        return success();
    }
    bool openCountDialog(Object& giver, Object& target, Object& item, int32_t most) override
    {
        // False also stands for a missing inventory; the test comes first, so the pointer is not
        // read through when null.
        return inventory_ != nullptr && ui::inventoryUi::openCountDialog(*inventory_, giver, target, item, most);
    }
    void followCamera() override
    {
        // The level is not tested here, since withHudContext makes this object only after it has
        // found a World in play.
        if (level::PlayState* state = app_.play.level->playState()) state->followHero = 1;
    }

private:
    App& app_;
    World& world_;
    ui::InventoryUi* inventory_;
};

// Runs `act` with the click context of the World in play; nothing without
// one or without the interface's resources.
template <typename Act>
Status withHudContext(App& app, ui::PlayCursor& cursor, ui::InventoryUi* inventory, Act&& act)
{
    World* running = worldInPlay(app);
    ui::UiResources* resources = app.ui.resources;
    if (running == nullptr || resources == nullptr) return success();
    // The actions and the context live on the stack until act returns, so act must not keep a
    // reference to either.
    AppHudActions actions(app, *running, inventory);
    ui::hud::HudClickContext context{*running, *resources, cursor, actions};
    return act(context);
}

} // namespace

Status AppGamePlay::giveHeldItem(platform::FPoint point)
{
    return withHudContext(app_, cursor_, app_.ui.inventory, [&](ui::hud::HudClickContext& context) {
        Object* target = ui::play::fighterAtPointer(context.world, point);
        // A point without a fighter gives nothing away and is no error.
        return target != nullptr ? ui::hud::giveHeldItem(context, *target) : success();
    });
}

Status AppHudPanels::click(platform::FPoint point)
{
    // An empty button is passed on too, so the HUD's click code also runs for points that hit no
    // button.
    const std::optional<uint8_t> button =
        app_.rules != nullptr ? ui::hud::buttonAt(ui::hud::buttonRows(*app_.rules), point) : std::nullopt;
    return withHudContext(app_, cursor_, &inventory_,
                          [&](ui::hud::HudClickContext& context) { return ui::hud::click(context, button); });
}

Status AppHudPanels::toggleStatsPanel()
{
    return withHudContext(app_, cursor_, &inventory_, [](ui::hud::HudClickContext& context) {
        ui::hud::toggleStatsPanel(context);
        return success();
    });
}

Status AppHudPanels::levelUpPress(platform::FPoint point)
{
    return withHudContext(app_, cursor_, &inventory_, [&](ui::hud::HudClickContext& context) {
        ui::hud::levelUpPress(context, point);
        return success();
    });
}

void AppHudPanels::scrollQuickList(int step)
{
    World* running = worldInPlay(app_);
    if (running != nullptr && app_.ui.resources != nullptr)
        ui::hud::scrollQuickList(app_.ui.resources->quickList, *running, step);
}

Status AppHudPanels::quickListPress(platform::FPoint point)
{
    World* running = worldInPlay(app_);
    ui::UiResources* resources = app_.ui.resources;
    if (running == nullptr || resources == nullptr) return success();
    ui::QuickListState& list = resources->quickList;
    // The scroll bar is asked first; a press it takes must not pick a row as well.
    if (ui::hud::quickListScrollBar(list, *running, point.x, point.y)) return success();
    const std::optional<uint64_t> row = ui::hud::quickListRowAt(list, point.x, point.y);
    if (!row) return success();
    return ui::hud::pickQuickListRow(list, *running, cursor_, *row);
}

void AppHudPanels::setQuickListRow(uint32_t row)
{
    if (World* running = worldInPlay(app_)) ui::hud::keepQuickListRow(*running, row);
}

uint32_t AppHudPanels::backpackCount() const
{
    World* running = worldInPlay(app_);
    return running != nullptr ? static_cast<uint32_t>(ui::hud::quickListCount(*running)) : 0;
}

platform::FPoint AppHudPanels::buttonCentre(uint8_t type) const
{
    constexpr uint8_t kGiveButton = 1;
    // Only the give button has a centre here; each other type gets an empty point, as does a run
    // without rules.
    if (type != kGiveButton || app_.rules == nullptr) return {};
    return ui::hud::buttonCentre(ui::hud::buttonRows(*app_.rules));
}

Status AppHudPanels::pressHandSlot()
{
    World* running = worldInPlay(app_);
    ui::UiResources* resources = app_.ui.resources;
    if (running == nullptr || resources == nullptr) return success();
    // The hand slot code works on 0 or 1 flags, while the quick list keeps its own fields: the two
    // are copied out, possibly changed, and copied back.
    ui::hud::QuickListFlags flags{static_cast<uint8_t>(resources->quickList.open ? 1 : 0),
                                  static_cast<uint8_t>(resources->quickList.giveMode ? 1 : 0)};
    const Status pressed = ui::hud::pressHandSlot(*running, cursor_, flags);
    // Written back before the status is returned, so changes made by a press that then fails are
    // kept.
    resources->quickList.open = flags.open != 0;
    resources->quickList.giveMode = flags.giveMode != 0;
    return pressed;
}

uint32_t AppHudPanels::inventoryListCount() const
{
    World* running = worldInPlay(app_);
    if (running == nullptr) return 0;
    Object* hero = ui::inventoryUi::shownHero(inventory_, *running);
    if (hero == nullptr) return 0;
    // Filled only as working space; the caller gets the count that tabList returns.
    inventory::ItemList list;
    return inventory::tabList(static_cast<inventory::Tab>(inventory_.tab),
                              {running->runtime.objects.data(), running->runtime.objects.size()}, *hero, list);
}

Status AppHudPanels::openInventory()
{
    if (World* running = worldInPlay(app_)) ui::inventoryUi::open(inventory_, *running);
    return success();
}

void AppHudPanels::closeInventory()
{
    // Closing through the inventory code needs a World. Without one only the open flag is cleared,
    // so the screen cannot stay open after the level is gone.
    if (World* running = worldInPlay(app_)) ui::inventoryUi::close(inventory_, *running);
    else inventory_.screenOpen = false;
}

Status AppHudPanels::inventoryPress(uint8_t button, platform::FPoint point)
{
    World* running = worldInPlay(app_);
    if (running == nullptr) return success();
    // Each button other than the left one takes the path below, which has no error to report.
    if (button == platform::mouse_button::kLeft) return ui::inventoryUi::press(inventory_, *running, point.x, point.y);
    ui::inventoryUi::rightPress(inventory_, *running, point.x, point.y);
    return success();
}

Status AppHudPanels::countDialogPress(platform::FPoint point)
{
    World* running = worldInPlay(app_);
    if (running == nullptr) return success();
    return ui::inventoryUi::countDialogPress(inventory_, *running, true, point.x, point.y);
}

void AppHudPanels::closeCountDialog()
{
    // The dialog's content goes together with its flag, so nothing of an old count is left for the
    // next one. No World is needed for this.
    inventory_.countDialog = {};
    inventory_.countDialogOpen = false;
}

Status AppHudPanels::panelButton(platform::FPoint point)
{
    World* running = worldInPlay(app_);
    if (running == nullptr) return success();
    // The inventory is asked about the point before the skills panel is looked for, so this step
    // runs even where the panel is missing.
    const ui::PanelButton button = ui::inventoryUi::panelButton(inventory_, *running, point.x, point.y);
    ui::UiResources* resources = app_.ui.resources;
    if (resources == nullptr || resources->skillsPanel == nullptr) return success();
    const Object* member = ui::inventoryUi::shownHero(inventory_, *running);
    // Without a shown hero the name is empty. Otherwise the view borrows the hero's own name and
    // is good for this call only.
    const ui::PanelButtonSteps steps =
        ui::applyPanelButton(button, *resources->skillsPanel, resources->slidePlaces, running->battle.active == 1,
                             member != nullptr ? std::string_view(member->name) : std::string_view());
    // Here a failed refresh goes back to the caller, unlike in AppGamePlay::refreshSelectedRanges,
    // which only logs it.
    if (steps.refreshRanges) return battle::refreshSelectedRanges(running->battle, *running);
    return success();
}

bool AppScreenClicks::keypadOpen() const
{
    const World* running = worldInPlay(app_);
    // The World's open safe is the keypad's open state: a null pointer means closed, and
    // releaseKeypad closes it by setting just that.
    return running != nullptr && running->openSafe != nullptr;
}

void AppScreenClicks::releaseKeypad()
{
    if (World* running = worldInPlay(app_)) running->openSafe = nullptr;
}

std::optional<uint8_t> AppScreenClicks::keypadKeyAt(platform::FPoint point) const
{
    // The keys' places come from the rules, so this needs no World; the click itself does.
    if (app_.rules == nullptr) return std::nullopt;
    return ui::hud::safeKeyRect(*app_.rules, point);
}

Result<bool> AppScreenClicks::keypadClick(platform::FPoint point)
{
    World* running = worldInPlay(app_);
    if (running == nullptr) return false;
    return ui::play::keypadClick(keypad_, *running, point);
}

Status AppScreenClicks::lootClick(platform::FPoint point)
{
    // The horizontal scroll goes along with the point; the vertical one is not passed.
    if (World* running = worldInPlay(app_)) ui::play::lootClick(inventory_, *running, point, app_.view.scroll.x);
    return success();
}

Status AppScreenClicks::examineMenuClick(platform::FPoint point)
{
    World* running = worldInPlay(app_);
    if (running == nullptr) return success();
    return ui::play::examineMenuClick(inventory_, *running, app_.ui.itemDescriptions, point, app_.view.scroll.x);
}

bool AppScreenClicks::lootOpen() const
{
    const World* running = worldInPlay(app_);
    return running != nullptr && running->containerWindowOpen != 0;
}

bool AppScreenClicks::examineOpen() const
{
    const World* running = worldInPlay(app_);
    return running != nullptr && running->examineMenu.open != 0;
}

uint32_t AppScreenClicks::reportHeroCount() const
{
    const World* running = worldInPlay(app_);
    // Counted afresh from the battle on each call, so no stored number can fall behind it.
    return running != nullptr ? static_cast<uint32_t>(ui::reportHeroes(running->battle).count) : 0;
}

size_t AppConsoleLines::lineCount() const
{
    // The record of lines and the console that runs them are separate and may be missing
    // separately; runConsoleLine needs only the console.
    return app_.ui.consoleRecord != nullptr ? app_.ui.consoleRecord->lineCount() : 0;
}

void AppConsoleLines::addLine(std::string_view line)
{
    if (app_.ui.consoleRecord != nullptr) (void)app_.ui.consoleRecord->addLine(line);
}

size_t AppConsoleLines::historyCount() const
{
    return app_.ui.consoleRecord != nullptr ? app_.ui.consoleRecord->historyCount() : 0;
}

std::string_view AppConsoleLines::historyEntry(size_t index) const
{
    return app_.ui.consoleRecord != nullptr ? app_.ui.consoleRecord->historyEntry(index) : std::string_view{};
}

Status AppConsoleLines::runConsoleLine(std::string_view line)
{
    if (app_.ui.console == nullptr) return success();
    return app_.ui.console->runLine(line);
}

// The viewer and the menu actions may be null; members that stand in for them are bound instead,
// so the event code can use plain references. The adapters hold references to this object's own
// cursor, action menu, inventory and keypad, so it must stay at one address while in use.
RunInput::RunInput(App& app, ui::ViewerKeys* viewer, platform::Window* window, const Settings& settings,
                   const SettingsLocation& location, InputOptions options, float* masterVolume,
                   InputGameParts gameParts, ui::MenuActions* menuActions)
    : app_(app), viewer_(viewer != nullptr ? *viewer : noViewer_), writer_(settings, location),
      host_(app, window), play_(app, gameParts, cursor, actionMenu), console_(app),
      menu_(menuActions != nullptr ? *menuActions : noMenu_), hud_(app, cursor, inventory),
      screens_(app, keypad, inventory)
{
    // The app only borrows these three, and the destructor takes them back.
    app.ui.inventory = &inventory;
    app.ui.keypad = &keypad;
    app.ui.cursor = &cursor;
    // This gets nothing but the app, so the inventory pointer is set before the call.
    lendInventoryPictures(app);
    // The handler works on a copy of the three values it can change; the settings passed in are
    // not altered.
    settings_.scaling = static_cast<uint8_t>(settings.scaling);
    settings_.fullscreen = settings.fullscreen;
    settings_.console = settings.console;
    // Without a settings file there is no writer, and changes made during the run are not stored.
    input_.settings = location.file ? &writer_ : nullptr;
    input_.consoleCommands = options.consoleCommands;
    input_.dev = options.dev;
    input_.masterVolume = masterVolume;
}

RunInput::~RunInput()
{
    // Without this the app would keep pointers into a destroyed object. The app is still used
    // here, so it must outlive RunInput.
    app_.ui.inventory = nullptr;
    app_.ui.keypad = nullptr;
    app_.ui.cursor = nullptr;
}

Result<bool> RunInput::handleEvent(const platform::Event& event)
{
    // Built anew for each event, since the menu and the resources may have changed since the last
    // one. What must last between events is kept in members such as input_, settings_ and the
    // cursor.
    ui::InputRecords records{app_.view, app_.viewer, app_.ui.consoleInput, settings_};
    records.playMode = app_.run.playMode;
    records.menu = app_.ui.menu;
    records.resources = app_.ui.resources;
    records.inventory = &inventory;
    records.keypad = &keypad;
    records.cursor = &cursor;
    // The seams are given by position, so their order here must match the order of InputSeams'
    // fields.
    ui::EventHandler handler(records, ui::InputSeams{host_, play_, viewer_, console_, menu_, hud_, screens_},
                             input_);
    return handler.handleEvent(event);
}

} // namespace qm::app
