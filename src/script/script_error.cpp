/*
 * Formats a script error as one line and logs it as a warning with its code's name.
 */
#include "script/script_error.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm {

std::string ScriptError::text() const
{
    return text::cat(file, ':', line, ": ", message);
}

} // namespace qm

namespace qm::log {

void warnParen(const ScriptError& error, Error code)
{
    // Tested first so that no text is built when warnings are off.
    if (level() < static_cast<uint8_t>(LogLevel::Warn)) return;
    warn(text::cat(error.text(), " (", qm::errorName(code), ")"));
}

} // namespace qm::log
