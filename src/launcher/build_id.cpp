/*
 * Serves the compile-time build id; the labelled text is static, so its view stays valid.
 */
#include "launcher/build_id.h"

#include <string>

#ifndef QM_BUILD_ID
#define QM_BUILD_ID "dev"
#endif

namespace qm::launcher {

std::string_view buildId() { return QM_BUILD_ID; }

std::string_view buildText()
{
    static const std::string text = std::string("BUILD ") + QM_BUILD_ID;
    return text;
}

} // namespace qm::launcher
