/*
 * Renders a script error as one line, either as a new string or piece by piece into a writer; both
 * warning functions build on the string form.
 */
#include "script/values/script_error.h"

#include "platform/log.h"
#include "platform/text.h"
#include "script/values/text_writer.h"

#include <charconv>

namespace qm {

std::string ScriptError::text() const
{
    return text::cat(file, ':', line, ": ", message);
}

Status ScriptError::format(TextWriter& out) const
{
    // A uint32_t has at most 10 decimal digits, so to_chars cannot run out of room here and its
    // error code needs no check.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, line);
    QM_TRY(out.write(file));
    QM_TRY(out.write(":"));
    QM_TRY(out.write(std::string_view(digits, static_cast<size_t>(written.ptr - digits))));
    QM_TRY(out.write(": "));
    return out.write(message);
}

} // namespace qm

namespace qm::log {

void warnParen(const ScriptError& error, Error code)
{
    // Tested before the text is built, so a silenced warning costs no string work.
    if (level() < static_cast<uint8_t>(LogLevel::Warn)) return;
    warn(text::cat(error.text(), " (", qm::errorName(code), ")"));
}

void warnColon(std::string_view name, const ScriptError& error)
{
    if (level() < static_cast<uint8_t>(LogLevel::Warn)) return;
    warn(text::cat(name, ": ", error.text()));
}

} // namespace qm::log
