/*
 * Writes the log's error line for a --start value that was turned down, quoting the value as
 * given; what happens next is up to the caller.
 */
#include "launcher/start_option_messages.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::startOption {

void reportBadValue(std::string_view value)
{
    log::error(text::cat("--start ", value,
                         ": location:<level>[@<area>] | battle:<battle> | test-room:<character>[@<battle>]"));
}

void reportNoBattle(std::string_view value) { log::error(text::cat("--start ", value, ": the project has no battle")); }

} // namespace qm::startOption
