// The script parser on arbitrary bytes, as a project source and as a
// foundation text: a tree or one diagnostic, never a crash; a tree is walked
// whole by the printer, and its spans lie inside the source.
#include "script/front/parser.h"
#include "script/front/tree_print.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>

namespace {

void checkStmts(const qm::StmtList& stmts, size_t size)
{
    for (const qm::Stmt& stmt : stmts)
        if (stmt.span.end() > size || stmt.span.offset > size) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    for (const bool foundation : {false, true}) {
        std::pmr::monotonic_buffer_resource arena;
        qm::ParseDiagnostic diagnostic;
        qm::ParseOptions options;
        options.foundation = foundation;
        const qm::Result<qm::Module*> module = qm::parseModule(arena, source, "fuzz.qms", diagnostic, options);
        if (!module) {
            if (module.error() != qm::Error::OutOfMemory && (diagnostic.message.empty() || diagnostic.line == 0))
                std::abort();
            continue;
        }
        const qm::Module& parsed = **module;
        if (parsed.decls.count == 0 || !parsed.decls[0].modulePath.empty()) std::abort();
        for (const qm::Decl& decl : parsed.decls)
            for (const qm::FnDecl* fn : decl.fns) checkStmts(fn->body, size);
        (void)qm::printTree(parsed);
    }
    return 0;
}
