// Everything a running level reads of the game's data goes through one
// GameData: a provider made for one level when the level's World is created,
// and released with that World. The classic game's archives and a loaded
// script project each have one; callers never know which they hold. An
// operation a provider does not offer answers none (or 0, or false).
#pragma once

#include "loaders/texts/dialog.h"
#include "loaders/levels/level_background.h"
#include "loaders/levels/level_geometry.h"
#include "loaders/texts/scriptlet.h"
#include "loaders/texts/vars_reader.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct GameData {
    virtual ~GameData() = default;

    // The level's own archive's entry names (classic game); empty otherwise.
    virtual std::span<const std::string_view> levelEntryNames() const { return {}; }
    // "<kind> <declaration>::<name>" of the project's level block; empty otherwise.
    virtual std::string_view levelBlockKey() const { return {}; }
    // The common archive's "gamestart\" entries, without that prefix.
    virtual std::span<const std::string_view> startScripts() const { return {}; }
    // The plain files of the level's folder in each mods folder.
    virtual std::span<const std::string> modFiles() const { return {}; }

    // A classic script source by its exact entry name.
    virtual Result<std::optional<std::vector<uint8_t>>> readScript(std::string_view) { return std::optional<std::vector<uint8_t>>(); }
    // An entry of "<folder>/other.dat", or of the first folder of the data
    // folder that has it when no folder is given.
    virtual Result<std::optional<std::vector<uint8_t>>> readFromArchive(std::optional<std::string_view>, std::string_view)
    {
        return std::optional<std::vector<uint8_t>>();
    }
    // An object's variables file.
    virtual Result<std::optional<vars::VarsFile>> readVars(std::string_view)
    {
        return std::optional<vars::VarsFile>();
    }
    // A mods folder's loose file that replaces a classic script source; never an error.
    virtual std::optional<std::vector<uint8_t>> findOverride(std::string_view) { return std::nullopt; }

    // The frames of a level sprite; 0 when it is missing or no sprite.
    virtual uint32_t spriteFrameCount(std::string_view name) = 0;
    virtual std::optional<BackgroundSize> readBackgroundImage() = 0;
    virtual Result<GeometryRead> readLevelGeometry() = 0;
    virtual bool hasVoice(std::string_view name) = 0;
    virtual Result<ScriptletFile> readScriptlets(std::string_view name) = 0;
    virtual Result<std::vector<DialogLine>> readDialog(std::string_view name, uint8_t language) = 0;
    virtual Result<LevelBackground> readBackground() = 0;
};

// Makes the provider of one level (a level folder's name, or a project's
// level or battle block).
class GameDataBuilder {
public:
    virtual ~GameDataBuilder() = default;
    virtual Result<std::unique_ptr<GameData>> create(std::string_view level) = 0;
};

} // namespace qm
