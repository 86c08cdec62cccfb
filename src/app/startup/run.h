// The entry routine: the whole life of the process, from the command line to
// the teardown, as one result the process turns into its exit status.
#pragma once

#include "app/startup/startup_phase.h"
#include "launcher/settings/enums.h"
#include "platform/result.h"

#include <functional>
#include <span>

namespace qm::launcher {
struct Launcher;
}

namespace qm::app {

struct RunResult {
    Status status;
    // The settings' log level, or its start value when the settings were not
    // read: none means no error line at exit.
    LogLevel logSetting = LogLevel::Warn;
};

// What a test may add to a run.
struct RunHooks {
    // Before each wait of the launcher's loop.
    std::function<void(const launcher::Launcher&)> launcherBeforeWait;
    // At the end of each start-up phase.
    PhaseObserver phaseDone;
};

// The process's arguments, the program path first.
RunResult run(std::span<const char* const> args, const RunHooks& hooks = {});

} // namespace qm::app
