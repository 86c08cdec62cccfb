/*
 * Both functions join source, line number and message into a single string for one log::warn call,
 * the second adding the error's name in brackets.
 */
#include "core/catalogue/load_warning.h"

#include "platform/log.h"
#include "platform/text.h"

#include <string>

namespace qm::core {

void warnAtLine(const SourceWarning& warning)
{
    log::warn(text::cat(warning.source, ":", std::to_string(warning.line), ": ", warning.message));
}

void warnAtLineDetail(const SourceWarning& warning, Error error)
{
    log::warn(text::cat(warning.source, ":", std::to_string(warning.line), ": ", warning.message, " (",
                        errorName(error), ")"));
}

} // namespace qm::core
