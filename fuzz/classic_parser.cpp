// The classic parser on arbitrary bytes: a tree or one of its errors with a
// message, never a crash, however deep the input nests.
#include "classic/classes/parser.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source =
        qm::classic::cutAtNul(std::string_view(reinterpret_cast<const char*>(data), size));
    std::pmr::monotonic_buffer_resource arena;
    qm::ScriptError diagnostic;
    const qm::Result<const qm::classic::File*> file = qm::classic::parseText(arena, source, diagnostic);
    if (file.ok()) {
        for (const qm::classic::Decl& decl : (*file)->decls)
            if (decl.start > decl.end || decl.end > source.size()) std::abort();
        return 0;
    }
    if (file.error() != qm::Error::OutOfMemory && diagnostic.message.empty()) std::abort();
    return 0;
}
