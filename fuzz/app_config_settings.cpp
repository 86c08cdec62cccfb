// The settings file's text reader on arbitrary bytes: it never fails, and
// whatever it reads must survive a write and a second read unchanged.
#include "app/config/settings_text.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Over-long paths warn; the warnings are not what is tested.
    qm::log::setLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qm::Settings read = qm::kDefaultSettings;
    qm::settings::parseText(text, read);
    (void)qm::settings::isComplete(text);

    const qm::Result<std::string> written = qm::settings::formatText(read);
    if (!written) std::abort();
    if (!qm::settings::isComplete(*written)) std::abort();
    qm::Settings again = qm::kDefaultSettings;
    qm::settings::parseText(*written, again);
    if (!(again == read)) std::abort();
    return 0;
}
