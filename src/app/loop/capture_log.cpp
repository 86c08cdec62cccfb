/*
 * Formats both capture failures as warnings that name the error, so callers can carry on after
 * logging.
 */
#include "app/loop/capture_log.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::shell {

void logShotFailed(std::string_view path, Error error) { log::warn(text::cat("shot ", path, ": ", errorName(error))); }

void logMixDumpFailed(Error error) { log::warn(text::cat("mix dump: ", errorName(error))); }

} // namespace qm::shell
