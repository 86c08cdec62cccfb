// The files of one level folder by engine path ("levels/" + level + "/" +
// name) through an asset store, and the existence tests that the level
// readers and the game data providers share (level pictures, voice samples).
#pragma once

#include "loaders/store/asset_store.h"
#include "loaders/store/safe_path.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::levelFiles {

// Every level path is built from a validated level name (SafePath::checkName),
// so a name from a save or a package never climbs out of the levels folder.
// "levels/" + level + suffix, or NoSpaceLeft past 256 bytes.
Result<std::string> levelPath(const SafePath& level, std::string_view suffix);

// level + "/sprite.dat", the level folder's sprite archive under the data
// folder, or NoSpaceLeft past 256 bytes.
Result<std::string> spriteDatPath(const SafePath& level);

// "levels/" + level + "/background." + extension, or NoSpaceLeft.
Result<std::string> backgroundPath(const SafePath& level, std::string_view extension);

// The file "levels/" + level + "/" + name, read whole. None when no mount
// holds it; any other read error is returned (NoSpaceLeft for a long path).
Result<std::optional<std::vector<uint8_t>>> readLevelFile(AssetStore& store, const SafePath& level, std::string_view name);

// Bytes as the text readers see them.
inline std::string_view asText(const std::vector<uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace qm::levelFiles

namespace qm::voices {

// Whether the classic voice archive's entry `name` exists in the store, looked
// up by its engine path (music/ for ".mp3" names, voice/ otherwise).
bool exists(AssetStore& store, std::string_view name);

} // namespace qm::voices
