// The classic class registry and compiler on arbitrary class files: the input
// is every file the source provider knows (so includes and inherits lead back
// to it), the class is built and each of its functions compiled. Never a
// crash, however the includes nest or fan out.
#include "classic/classes/compiler.h"
#include "classic/classes/layer.h"
#include "classic/classes/registry.h"
#include "script/runtime/runtime.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string_view serveInput(void* context, std::string_view) { return *static_cast<std::string_view*>(context); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    qm::Runtime runtime;
    runtime.nameResolver.context = &input;
    runtime.nameResolver.resolve = &serveInput;
    const qm::Result<qm::classic::Layer*> layer = qm::classic::install(runtime);
    if (!layer) return 0;
    const qm::Result<qm::Class*> cls = runtime.classicClass("fuzz.s");
    if (!cls) {
        const qm::Error error = cls.error();
        if (error != qm::Error::ParseError && error != qm::Error::IncludeCycle && error != qm::Error::ScriptNotFound &&
            error != qm::Error::UnexpectedChar && error != qm::Error::UnterminatedString &&
            error != qm::Error::UnterminatedComment && error != qm::Error::UnknownDirective &&
            error != qm::Error::Overflow && error != qm::Error::StreamTooLong && error != qm::Error::OutOfMemory)
            std::abort();
        return 0;
    }
    for (const auto& entry : (*cls)->methods.entries()) {
        if (!entry.value) continue;
        const qm::Result<qm::FnDecl*> function = runtime.compileClassic(*entry.value);
        if (!function) {
            if (function.error() != qm::Error::OutOfMemory) std::abort();
            continue;
        }
        qm::IdSet touched;
        (void)qm::classic::scanBodyVars((*function)->body.span(), touched);
        for (const qm::Stmt& statement : (*function)->body) (void)qm::classic::constVarInit(**layer, statement, **cls);
        (void)qm::classic::stringLiterals(**layer, *entry.value);
    }
    return 0;
}
