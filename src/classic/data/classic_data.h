// The classic game's provider of a level's data: the level's own archives,
// the common ones and the mods folders, opened when the level's World is
// made and kept until it goes.
#pragma once

#include "classic/data/mods_folders.h"
#include "loaders/levels/game_data.h"
#include "loaders/store/io.h"
#include "loaders/texts/quirks.h"
#include "rules/lookups/rules_state.h"

#include <memory>
#include <string_view>

namespace qm::classic {

// What every classic provider of the run is made from. The handles, the
// quirks, the rules and the project's builder are borrowed for the run.
struct ClassicDataSources {
    Io& io;
    DirHandle dat;
    const DialogQuirks& quirks;
    ModsFolders mods;
    // Each provider made while the project's rules are on counts one
    // fall-back to the classic game's data; none counts nothing.
    rules::RulesState* rules = nullptr;
};

class ClassicDataBuilder final : public GameDataBuilder {
public:
    // With a project loaded, its builder makes every provider instead.
    ClassicDataBuilder(ClassicDataSources sources, GameDataBuilder* project) : sources_(sources), project_(project) {}

    // Errors: NotFound (a level name that is no single plain folder name,
    // before anything is opened), NoSpaceLeft (a path past 256 bytes),
    // FileNotFound (no "<level>/sprite.dat"), the opens' errors for the four
    // archives, OutOfMemory; nothing stays open after an error.
    Result<std::unique_ptr<GameData>> create(std::string_view level) override;

private:
    ClassicDataSources sources_;
    GameDataBuilder* project_;
};

// The classic provider without the project's builder in front of it. The
// fall-back is counted before anything is opened, so a failed make counts too.
Result<std::unique_ptr<GameData>> createClassicData(const ClassicDataSources& sources, std::string_view level);

} // namespace qm::classic
