// The warning lines of a failed picture capture and of a failed mix dump,
// written at the end of a run and by the frame loop.
#pragma once

#include "platform/error.h"

#include <string_view>

namespace qm::shell {

// "shot " + path + ": " + the error's name.
void logShotFailed(std::string_view path, Error error);
// "mix dump: " + the error's name.
void logMixDumpFailed(Error error);

} // namespace qm::shell
