// The user's preferred language, as the system reports it.
#pragma once

#include <string>

namespace qm::platform {

// The language code of the first preferred locale ("ru", "en", ...), empty
// when the system names none.
std::string preferredLanguage();

} // namespace qm::platform
