// The player's options file on arbitrary bytes, read through the saves folder
// as every play run reads it: the values always stay in their ranges, and
// what the writer makes of them reads back as the same values.
#include "app/startup/options_file.h"

#include "memory_io.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzzing::MemoryIo io("saves/options.cfg", data, size);
    qm::app::OptionValues values;
    qm::app::readOptionsFile(io, "saves", values);
    for (const float volume : {values.sfx, values.music, values.voice})
        if (!(volume >= 0.0f && volume <= 1.0f)) std::abort();
    if (!(values.gamma >= 0.0f && values.gamma <= 400.0f) || values.gamma != std::floor(values.gamma)) std::abort();
    qm::app::OptionValues again{0.0f, 0.0f, 0.0f, !values.shadows, 0.0f};
    qm::app::applyOptionsText(qm::app::optionsText(values), again);
    if (again.sfx != values.sfx || again.music != values.music || again.voice != values.voice ||
        again.shadows != values.shadows || again.gamma != values.gamma)
        std::abort();
    return 0;
}
