// The examine-text reader on arbitrary text: it never fails.
#include "loaders/texts/examine_texts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Reads the input with the item marker and aborts when the reader fails or when a description
// comes out longer than the whole input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto texts = qm::classic::readExamineTexts(text, qm::classic::kItemExamineMarker);
    if (!texts) std::abort();
    for (const auto& [id, description] : *texts)
        if (description.size() > size) std::abort();
    return 0;
}
