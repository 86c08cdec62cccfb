// The process entry: runs the engine and turns its result into the exit status.
#include "app/startup/run.h"
#include "platform/files.h"
#include "platform/log.h"

#include <cstddef>
#include <span>

int main(int argc, char** argv)
{
    // A write past `ulimit -f` fails and is cleaned up rather than ending the process.
    qm::files::ignoreFileSizeSignal();
    const qm::app::RunResult result =
        qm::app::run(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    if (result.status.ok()) return 0;
    if (result.logSetting != qm::LogLevel::None) qm::log::errorName(result.status.error());
    return 1;
}
