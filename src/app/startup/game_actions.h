// The menu's game actions over the running game: a new game, resume, end
// the game, quit, save to a slot, load a slot and retry a lost battle. They
// run between frames on the main thread, from the input or the start-up.
#pragma once

#include "app/loop/app.h"
#include "app/startup/play_session.h"
#include "platform/result.h"
#include "saves/load_checks.h"
#include "saves/save_files.h"
#include "saves/slots.h"
#include "ui/state/menu.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::app {

// The game block's start as the rules in force give it.
struct GameStart {
    std::string level;
    std::string hero;       // the default hero; may be empty
    std::string pathName;   // the party's path; empty: none
    int32_t firstPoint = 0;
    std::string scriptlet;  // empty: none
    std::string introVideos;
};
GameStart gameStart(const rules::RulesState* rules);

class GameActions {
public:
    // Everything is borrowed and outlives the actions.
    GameActions(App& app, PlaySession& session, saves::SaveFiles& files, saves::SlotThumbnails& thumbnails)
        : app_(app), session_(session), files_(files), thumbnails_(thumbnails)
    {
    }

    // One action; 0 (success) without a menu record. The save's errors
    // come back for the input's "save: " notice; a failed load or retry is
    // logged here and answers success.
    Status runAction(ui::MenuAction action);

    // Reads the slot and restarts the game from it. Every check of the
    // whole file (its read, the text, the carried items, the current
    // level's record, the game's data for that level) comes first: a save
    // refused there leaves the running game as it was. Success without a
    // slot path. The refusal, when given, says what failed.
    Status loadSave(uint32_t slot, saves::LoadRefusal* refusal = nullptr);

    // The slot list afresh from the saves folder.
    void scanSlots();

private:
    Status newGame();
    Status save(uint32_t slot);
    Status retryBattle();
    void closeMenu();
    void openMenuAfresh();
    void afterGameChange();
    void setNotice(std::string_view text);

    App& app_;
    PlaySession& session_;
    saves::SaveFiles& files_;
    saves::SlotThumbnails& thumbnails_;
};

// A slot list without thumbnails: the textures go nowhere.
class NoSlotThumbnails final : public saves::SlotThumbnails {
public:
    void set(uint32_t, std::span<const uint8_t>) override {}
    void clear(uint32_t) override {}
};

// The save of `--load-slot` (1-based) before the first frame: a failure is
// logged as a load's is and ends the start-up with its error; then the
// menu closes. Without actions (no levels) nothing is loaded.
Status loadStartSlot(App& app, GameActions* actions, uint64_t slotNumber);

} // namespace qm::app
