/*
 * Joins the parts of a component warning into one line of text and passes it to the log.
 */
#include "core/classes/component_warning.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::core {

void componentWarning(const ComponentWarning& warning)
{
    log::warn(text::cat(warning.file, ":", warning.line, ": ", warning.message, " (", warning.component, " on ",
                        warning.object, ")"));
}

} // namespace qm::core
