// The manifest readers on arbitrary text: they never fail, every slice lies
// inside the input, and the summary's texts stay within their limits.
#include "loaders/store/manifest.h"

#include <cstdlib>

namespace {

void checkInside(std::string_view slice, std::string_view text)
{
    if (slice.empty()) return;
    if (slice.data() < text.data() || slice.data() + slice.size() > text.data() + text.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qm::Manifest parsed = qm::manifest::parse(text);
    for (const std::string_view slice : {parsed.format, parsed.engine, parsed.id, parsed.title, parsed.game})
        checkInside(slice, text);
    if (parsed.base != "en") checkInside(parsed.base, text);
    if (parsed.language != "en") checkInside(parsed.language, text);
    const qm::ManifestSummary summary = qm::manifest::readSummary(text);
    if (summary.id.size() > 64 || summary.title.size() > 128) std::abort();
    if (summary.format != qm::ProjectFormat::Classic && summary.format != qm::ProjectFormat::Qms) std::abort();
    return 0;
}
