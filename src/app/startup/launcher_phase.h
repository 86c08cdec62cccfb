// The launcher step of the start-up: whether the launcher window would open,
// and what its end means for the rest of the run.
#pragma once

#include "app/config/options.h"
#include "app/config/settings.h"
#include "loaders/store/io.h"
#include "platform/result.h"

#include <cstddef>
#include <functional>

namespace qm {

namespace launcher {

struct Launcher;

// --launcher-shot always opens it; any other argument never does; a run
// without arguments opens it when the setting is on, Shift is held or the
// saved game folder is not usable.
bool isWanted(Io& io, const Options& options, size_t argumentCount, const Settings& settings, bool shiftHeld);

} // namespace launcher

enum class LauncherOutcome : uint8_t {
    NotShown,       // the start-up goes on with the settings as they were
    Play,           // the start-up goes on with the settings handed back
    Closed,         // the run ends with success
    PictureWritten, // the run ends with success
};

namespace app {

// Decides and, when wanted, runs the launcher window, which may change the
// settings; after PLAY they are saved. `beforeWait` runs before each wait
// of the launcher's loop (tests push their events there).
Result<LauncherOutcome> runLauncherPhase(Io& io, const Options& options, size_t argumentCount, Settings& settings,
                                         const SettingsLocation& location,
                                         const std::function<void(const launcher::Launcher&)>& beforeWait = {});

} // namespace app

} // namespace qm
