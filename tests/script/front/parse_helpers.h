// Shared by the parser tests: parse one source into a fresh arena.
#pragma once

#include "script/front/parser.h"
#include "support/temp_dir.h"

#include <memory_resource>
#include <string>
#include <string_view>

namespace qm::testing {

// The parsed tree lives in the arena, so module is valid only as long as this object. The arena
// cannot be copied, which is why parseInto fills a caller's object.
struct Parsed {
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    Error error = Error::None;
    Module* module = nullptr;

    // Call only after a successful parse with at least one declaration; module is null after a
    // failure.
    const Decl& top() const { return module->decls[0]; }
};

inline void parseInto(Parsed& parsed, std::string_view source, bool foundation = false,
                      std::string_view sourceName = "test.qms")
{
    ParseOptions options;
    options.foundation = foundation;
    Result<Module*> module = parseModule(parsed.arena, source, sourceName, parsed.diagnostic, options);
    parsed.error = module ? Error::None : module.error();
    parsed.module = module ? *module : nullptr;
}

} // namespace qm::testing
