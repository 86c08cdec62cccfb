/*
 * Builds each warning from shared parts: warnRow puts the prefix of messagePlace before the kind
 * and the reason, then logs the line.
 */
#include "rules/reader/load_messages.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::rules {

std::string messagePlace(std::string_view source, uint32_t line)
{
    return text::cat("rules ", source, ":", line, ": ");
}

void warnRow(std::string_view source, uint32_t line, std::string_view kind, rows::ValueError code)
{
    log::warn(text::cat(messagePlace(source, line), kind, ": ", valueErrorText(code)));
}

} // namespace qm::rules
