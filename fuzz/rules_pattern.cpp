// The string grammars inside rule rows on arbitrary text: the first byte
// picks the attack zone's rays, its zone offsets or the resistance words;
// every read ends with a value or a refusal, never a crash, and what it
// gives stays inside the ranges the records hold.
#include "rules/combat/row_grammars.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::pmr::monotonic_buffer_resource arena;
    qm::rows::ReadContext context{arena};
    switch (data[0] % 3) {
    case 0:
        if (const auto steps = qm::rows::readPatternRays(text, context))
            for (const qm::rows::PatternStep& step : *steps)
                if (step.op > qm::rows::PatternStep::WideDown) std::abort();
        break;
    case 1: {
        std::span<const qm::rows::ZoneOffset> zones[qm::rows::kPatternZoneCount];
        (void)qm::rows::readPatternZones(text, zones, context);
        break;
    }
    default: {
        uint8_t flags[qm::rows::kResistanceCount] = {};
        if (qm::rows::readResistanceWords(text, flags, context))
            for (const uint8_t flag : flags)
                if (flag > 1) std::abort();
        break;
    }
    }
    return 0;
}
