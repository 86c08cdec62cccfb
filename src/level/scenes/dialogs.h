// The level's dialogs: starting one as the "dialog" scene (one DIALOG_INIT,
// then a DIALOG_DISPLAY per line) or parking it for the battle, and the
// World's cache of the dialogs read so far.
#pragma once

#include "core/world/world.h"
#include "loaders/texts/dialog.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct GameData;
}

namespace qm::level::dialogs {

// The name of the scene a dialog plays as.
inline constexpr std::string_view kScene = "dialog";

// During a battle that may not show a dialog (phase 0, dialogs not yet
// allowed) the dialog is parked, replacing a parked one. Otherwise the
// lines are read (cached) and, when no scene runs, played as the "dialog"
// scene; a dialog that cannot be read starts nothing and is no error. The
// name and id are copied into the World's string arena. OutOfMemory.
Status start(World& world, std::string_view name, std::string_view id);

// The lines of dialog `id` (exact bytes), read once and kept while the
// World lives. NotFound without a loader; the loader's errors are passed
// on and nothing is cached; OutOfMemory.
Result<std::span<const DialogLine>> lines(World& world, std::string_view id);

// The World's loader over the level's provider, reading in `language`.
DialogLoader providerLoader(GameData& data, uint8_t language);

} // namespace qm::level::dialogs
