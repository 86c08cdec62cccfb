// The one-shot game_path hand-off file on arbitrary bytes: whatever it hands
// over must come back unchanged from the settings file written with it, and
// must set nothing but game_path.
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
    qm::Settings handed = qm::kDefaultSettings;
    if (!qm::settings::takeHandOffText(text, handed)) {
        if (!(handed == qm::kDefaultSettings)) std::abort();
        return 0;
    }
    qm::Settings expected = qm::kDefaultSettings;
    expected.gamePath = handed.gamePath;
    if (!(handed == expected)) std::abort();

    const qm::Result<std::string> written = qm::settings::formatText(handed);
    if (!written) std::abort();
    qm::Settings again = qm::kDefaultSettings;
    qm::settings::parseText(*written, again);
    if (!(again == handed)) std::abort();
    return 0;
}
