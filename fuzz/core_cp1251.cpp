// The Windows-1251 conversion on arbitrary bytes, checked against the UTF-8
// decoder: ASCII and invalid text come back as the very input, valid text
// gives one byte per character, the code page's byte or '?'.
#include "core/catalogue/cp1251.h"
#include "platform/utf8.h"

#include <cstdlib>
#include <memory_resource>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::pmr::monotonic_buffer_resource arena;
    const qm::Result<std::string_view> out = qm::core::utf8ToCp1251(arena, text);
    if (!out) std::abort();

    bool ascii = true;
    bool valid = true;
    size_t characters = 0;
    for (size_t at = 0; at < text.size();) {
        const qm::utf8::Decoded decoded = qm::utf8::decode(text, at);
        if (decoded.length == 0) std::abort();
        ascii = ascii && static_cast<unsigned char>(text[at]) < 0x80;
        valid = valid && decoded.valid;
        at += decoded.length;
        ++characters;
    }
    if (ascii || !valid) {
        if (out->data() != text.data() || out->size() != text.size()) std::abort();
        return 0;
    }
    if (out->size() != characters) std::abort();
    size_t index = 0;
    for (size_t at = 0; at < text.size(); ++index) {
        const qm::utf8::Decoded decoded = qm::utf8::decode(text, at);
        const std::optional<uint8_t> expected = qm::core::cp1251Byte(decoded.codePoint);
        if (static_cast<uint8_t>((*out)[index]) != (expected ? *expected : uint8_t{'?'})) std::abort();
        at += decoded.length;
    }
    return 0;
}
