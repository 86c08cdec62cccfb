/*
 * Carries out the menu's choices on the running game. A new game, a load and a retry share one
 * path: the old level is let go, the host's World is restarted for a level name, and the session
 * enters it. A load first reads and checks its snapshot, so that most refusals come before the
 * teardown. The host carries state across a restart in its kept snapshot, battle snapshot, battle
 * carry and immunity cells, so these are set before the restart that uses them. The outcome shows
 * in the menu's open flag, a HUD notice or the log.
 */
#include "app/startup/game_actions.h"

#include "app/loop/game_unload.h"
#include "app/loop/video_queue.h"
#include "core/creation/level_objects.h"
#include "core/camera/placement.h"
#include "core/creation/world_host.h"
#include "core/snapshots/snapshot_copy.h"
#include "core/world/battle_level.h"
#include "core/world/party.h"
#include "level/scenes/scriptlets.h"
#include "loaders/levels/game_data.h"
#include "platform/log.h"
#include "platform/text.h"
#include "saves/save_text.h"

#include <algorithm>

namespace qm::app {
namespace {

// Added to the platform's tick count, so a notice set at 5000 ms expires at 7000.
constexpr uint64_t kSaveNoticeMs = 2000;

using ui::GameAction;

// The host's immunity knowledge set from a snapshot, the cache of further
// row-flag cells emptied.
void takeImmunity(WorldHost& host, const LevelSnapshot& snapshot)
{
    // The flags belong to the host and not to a World, so they are set by hand whenever a snapshot
    // takes over. The count and the entries are reset together, or cells cached for the earlier
    // game could still be found.
    rules::RowFlags& flags = host.sharedBattleBlock.rowFlags;
    std::copy_n(snapshot.immunity.begin(), kImmunityCells, flags.rowCells.begin());
    flags.cachedCount = 0;
    flags.entryCells = {};
}

// Makes the game's data of the saved level once and lets it go: a save of a
// level the game lacks is refused before the running game is touched.
Status checkLevelData(const WorldHost& host, std::string_view level)
{
    // Without a builder there is nothing to try, and the check passes.
    if (host.maker.builder == nullptr) return success();
    Result<std::unique_ptr<GameData>> data = host.maker.builder->create(level);
    return data ? success() : Status(data.error());
}

} // namespace

GameStart gameStart(const rules::RulesState* rules)
{
    GameStart start;
    const rows::CampaignRow* row = rules != nullptr ? world::campaignRow(*rules) : nullptr;
    // Null rules and rules without a campaign row both end here with the defaults: empty texts and
    // point 0.
    if (row == nullptr) return start;
    start.level = row->level;
    start.hero = row->leader;
    start.pathName = row->area;
    start.firstPoint = row->point;
    start.scriptlet = row->scene;
    start.introVideos = row->intro;
    return start;
}

Status GameActions::runAction(ui::MenuAction action)
{
    ui::MenuState* menu = app_.ui.menu;
    if (menu == nullptr) return success();
    // A negative argument becomes slot 0 instead of wrapping to a huge unsigned number: -1 gives
    // 0, 3 stays 3.
    const auto slot = static_cast<uint32_t>(std::max(action.argument, 0));
    switch (action.game()) {
    case GameAction::None: return success();
    case GameAction::NewGame: return newGame();
    case GameAction::Resume: closeMenu(); return success();
    case GameAction::EndGame:
        unloadGame(app_);
        openMenuAfresh();
        return success();
    case GameAction::Quit: app_.video.quitRequested = true; return success();
    case GameAction::Save: return save(slot);
    case GameAction::Load: {
        // loadSave fills the refusal for the log line. Success is answered even so, and
        // afterGameChange decides from what is now in play whether the menu closes or starts over.
        saves::LoadRefusal refusal;
        const Status loaded = loadSave(slot, &refusal);
        if (!loaded) log::error(saves::loadFailedLine(slot, refusal));
        afterGameChange();
        return success();
    }
    case GameAction::RetryBattle: {
        const Status retried = retryBattle();
        if (!retried) log::error(text::cat("retry: ", errorName(retried.error())));
        afterGameChange();
        return success();
    }
    }
    return success();
}

Status GameActions::newGame()
{
    // The start is a copy with its own strings, taken before the unload.
    const GameStart start = gameStart(app_.rules);
    unloadGame(app_);
    if (!start.introVideos.empty()) {
        // The first intro is started before the world is built; the level is still made and
        // entered in this same call.
        queueVideos(app_.video, videoTable(app_.rules), start.introVideos);
        playNextVideo(CutsceneParts{app_.video, app_.sound, app_.play, app_.platform});
    }
    WorldHost& host = session_.host();
    WorldOptions options;
    options.selectedHero = start.hero;
    QM_TRY_ASSIGN(World* const world, world::restart(host, start.level, options, nullptr));
    if (!start.pathName.empty()) {
        int64_t point = start.firstPoint;
        const world::Party party = world::party(*world);
        // Each member takes the next point in party order: with a first point of 4, three members
        // stand at 4, 5 and 6.
        for (Object* member : party.objects())
            world::placeAtPathPoint(*world, *member, start.pathName, point++, 0);
    }
    // Runs once the party stands in its places. An error here or in enter returns before the menu
    // is closed.
    if (!start.scriptlet.empty()) QM_TRY(scene::startScriptlet(*world, start.scriptlet));
    QM_TRY(session_.enter(false));
    closeMenu();
    return success();
}

Status GameActions::save(uint32_t slot)
{
    // Needs a menu record; runAction has checked it before calling.
    ui::MenuState& menu = *app_.ui.menu;
    World* running = session_.host().current;
    if (app_.play.inPlay() && running != nullptr) {
        // A refused save still falls through to the end, where the typed name is dropped and the
        // menu closes.
        if (running->battle.active != 0) {
            setNotice("Cannot save during a battle");
        } else {
            QM_TRY_ASSIGN(LevelSnapshot snapshot, LevelSnapshot::make(*std::pmr::new_delete_resource()));
            const GameStart start = gameStart(app_.rules);
            snapshot.hero = start.hero;
            QM_TRY(world::captureSnapshot(session_.host(), snapshot));
            // The typed length marks the end of the name, capped so that no more than the name's
            // capacity is read.
            const std::string name(menu.typedName.data(), std::min<size_t>(menu.typedLength, ui::kSaveNameCapacity));
            snapshot.name = name;
            QM_TRY_ASSIGN(const std::string text, saves::saveText(snapshot));
            const std::optional<std::string> path = saves::slotPath(app_.run.savesFolder, slot);
            if (!path && !app_.run.savesFolder) log::warn("save: no saves folder");
            if (path) {
                std::optional<png::Image> picture;
                // The picture must hold exactly 213 x 160 pixels of 4 bytes, 136320 bytes in all;
                // otherwise the save is written without one.
                if (app_.ui.saveThumbnailValid && app_.ui.saveThumbnail.size() == size_t{213} * 160 * 4)
                    picture = png::Image{app_.ui.saveThumbnail, 213, 160};
                // An error returns before the last slot, the typed name and the menu's open flag
                // are touched.
                QM_TRY(saves::writeSave(files_, app_.run.savesFolder, *path, text, picture));
                setNotice("Game saved");
                menu.lastSlot = static_cast<uint8_t>(slot);
                menu.lastSlotValid = true;
                scanSlots();
            }
        }
    }
    menu.wantsTextEntry = false;
    menu.typedSlot = 0;
    menu.typedLength = 0;
    closeMenu();
    return success();
}

Status GameActions::loadSave(uint32_t slot, saves::LoadRefusal* refusal)
{
    // Stands in when the caller wants no refusal, so the code below can write through one
    // reference.
    saves::LoadRefusal local;
    saves::LoadRefusal& out = refusal != nullptr ? *refusal : local;
    out = {};
    const std::optional<std::string> path = saves::slotPath(app_.run.savesFolder, slot);
    if (!path) return success();
    // Keeps a more exact error that a check has already written and fills in only an empty one;
    // the caller still gets the error of the failed step.
    const auto fail = [&out](Error error) {
        if (out.error == Error::None) out.error = error;
        return error;
    };
    Result<std::string> text = saves::readSaveFile(*path);
    if (!text) return fail(text.error());
    const GameStart start = gameStart(app_.rules);
    // This failure returns without passing through fail, as the check is handed the refusal to
    // fill by itself.
    QM_TRY_ASSIGN(LevelSnapshot snapshot,
                  saves::checkSaveText(*text, *std::pmr::new_delete_resource(), start.hero, &out));
    WorldHost& host = session_.host();
    if (const Status made = checkLevelData(host, snapshot.currentLevel()->name); !made) {
        out.level = std::string(snapshot.currentLevel()->name);
        return fail(made.error());
    }

    // From here on the running game is gone: a failure leaves no level.
    unloadGame(app_);
    world::deinit(host);
    // Moved into the host before the record is looked up, so the record comes from the host's
    // snapshot and not from the emptied local one.
    host.keptSnapshot = std::move(snapshot);
    takeImmunity(host, *host.keptSnapshot);
    LevelRecord* record = host.keptSnapshot->currentLevel();
    if (record == nullptr) return fail(Error::BadSave);
    // A copy, so the name is still there for the refusal whatever the restart does with the
    // record.
    const std::string level(record->name);
    WorldOptions options;
    options.selectedHero = host.keptSnapshot->hero;
    if (const Result<World*> made = world::restart(host, level, options, record); !made) {
        out.level = level;
        return fail(made.error());
    }
    if (const Status entered = session_.enter(false); !entered) return fail(entered.error());
    if (app_.ui.menu != nullptr) {
        app_.ui.menu->lastSlot = static_cast<uint8_t>(slot);
        app_.ui.menu->lastSlotValid = true;
    }
    return success();
}

// There are two ways back. In a combat level that level is closed and started again by its name.
// Elsewhere the game is unloaded, the battle snapshot is cloned into the kept one and the host's
// battle level is started. Without a battle snapshot the second way changes nothing and answers
// success.
Status GameActions::retryBattle()
{
    WorldHost& host = session_.host();
    World* running = host.current;
    if (app_.play.inPlay() && running != nullptr && battleLevel::isCombatLevel(*running)) {
        // Copied out first, so that the restart does not lean on the World being closed.
        const std::string level(running->levelName);
        session_.closeLevel();
        if (host.battleSnapshot) takeImmunity(host, *host.battleSnapshot);
        WorldOptions options;
        if (host.battleCarry) options.carry = &*host.battleCarry;
        QM_TRY(world::restart(host, level, options, nullptr));
        return session_.enter(false);
    }
    if (!host.battleSnapshot) return success();
    unloadGame(app_);
    if (!host.battleSnapshot) return Error::NoBattleSave;
    // Cloned and not moved, so the battle snapshot keeps its own content; the clone is complete
    // before deinit runs.
    QM_TRY_ASSIGN(LevelSnapshot clone, snapshot::clone(*host.battleSnapshot, *std::pmr::new_delete_resource()));
    world::deinit(host);
    host.keptSnapshot = std::move(clone);
    takeImmunity(host, *host.keptSnapshot);
    WorldOptions options;
    options.selectedHero = host.keptSnapshot->hero;
    if (host.battleCarry) options.carry = &*host.battleCarry;
    QM_TRY(world::restart(host, host.battleLevel, options, nullptr));
    return session_.enter(false);
}

Status loadStartSlot(App& app, GameActions* actions, uint64_t slotNumber)
{
    if (actions == nullptr || slotNumber == 0) return success();
    // Turns the 1-based number into a 0-based slot: 3 gives 2. A number too large for 32 bits is
    // capped and does not wrap round to a low slot.
    const uint64_t index = std::min<uint64_t>(slotNumber - 1, UINT32_MAX);
    saves::LoadRefusal refusal;
    if (const Status loaded = actions->loadSave(static_cast<uint32_t>(index), &refusal); !loaded) {
        log::error(saves::loadFailedLine(static_cast<uint32_t>(index), refusal));
        return loaded;
    }
    if (app.ui.menu != nullptr) app.ui.menu->open = false;
    return success();
}

void GameActions::scanSlots()
{
    if (app_.ui.menu != nullptr) saves::scanSlots(app_.run.savesFolder, *app_.ui.menu, thumbnails_);
}

void GameActions::closeMenu()
{
    if (app_.ui.menu != nullptr) app_.ui.menu->open = false;
}

void GameActions::openMenuAfresh()
{
    ui::MenuState& menu = *app_.ui.menu;
    menu.open = true;
    menu.page = ui::kMainPage;
    menu.selectedItem = {};
    menu.scroll = {};
    menu.extraState = 0;
    menu.wantsTextEntry = false;
    menu.typedLength = 0;
    menu.typedSlot = 0;
    // No game lies behind a menu opened this way, so there is nothing to save or to go back to.
    menu.savingAllowed = false;
    menu.openedFromGame = false;
}

// A load refused by its checks leaves the game in play, and the menu closes onto it. One that
// fails after the unload leaves no level, and the menu starts over on its main page.
void GameActions::afterGameChange()
{
    if (app_.play.inPlay()) closeMenu();
    else openMenuAfresh();
}

void GameActions::setNotice(std::string_view text)
{
    // The HUD shows notices; without it the refusal and the success are silent.
    if (app_.ui.hud == nullptr) return;
    app_.ui.notice = std::string(text);
    // Without a platform the clock counts as 0 and the expiry is 2000.
    app_.ui.noticeExpiryMs = (app_.platform != nullptr ? app_.platform->ticksMs() : 0) + kSaveNoticeMs;
}

} // namespace qm::app
