// The player's options file on arbitrary bytes, read through the saves folder
// as every play run reads it: the values always stay in their ranges.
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
    return 0;
}
