/*
 * Fills a path field of fixed size and logs the start of any text that does not fit.
 */
#include "launcher/settings/settings.h"

#include "platform/log.h"

namespace qm {
namespace {

constexpr size_t kWarningPrefix = 64;

} // namespace

void Settings::setPath(PathText& field, std::string_view text)
{
    if (!field.set(text)) warnPathTooLong(text);
}

void warnPathTooLong(std::string_view text)
{
    // The cut stops at the end of a shorter text.
    log::warn(text::cat("path longer than ", PathText::kCapacity, " bytes ignored: ", text.substr(0, kWarningPrefix),
                        "..."));
}

} // namespace qm
