// The dialog reader on arbitrary text. The first byte picks the dialog name
// (bit 0: the edition's skipping dialog), the second the language; the rest
// is the file. Every voice name it makes has the voice file form.
#include "loaders/texts/dialog.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    qm::DialogQuirks quirks = qm::DialogQuirks::builtIn();
    quirks.speakers = {{"Ann", {'a', 'b'}}, {"Bo", {'c', 'd'}}};
    const std::string_view name = (data[0] & 1) != 0 ? "port_meet_bt.dlg" : "intro";
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto lines = qm::dialog::parse(text, name, data[1], quirks);
    if (!lines) {
        if (lines.error() != qm::Error::OutOfMemory) std::abort();
        return 0;
    }
    for (const qm::DialogLine& line : *lines) {
        if (!line.voice.ends_with(".wav") || line.voice.size() > 96) std::abort();
        if (line.text.size() > text.size() || line.label.size() > text.size()) std::abort();
    }
    return 0;
}
