// The classic layer's seam in the runtime: each entry point finds the layer
// in its context word.
#include "classic/classes/layer.h"

#include "classic/classes/compiler.h"
#include "classic/classes/name_map.h"
#include "classic/classes/registry.h"
#include "script/values/arena.h"
#include "script/runtime/runtime.h"

#include <new>

namespace qm::classic {

namespace {

// The cast is unchecked: the context word has to be the Layer pointer that install() stored.
Layer& layerIn(void* context) { return *static_cast<Layer*>(context); }

Result<CompiledClassic> compileEntry(void* context, Runtime&, const ClassMethod& method)
{
    return compile(layerIn(context), method);
}

std::optional<ConstVarInit> constVarInitEntry(void* context, const Stmt& statement, const Class& cls)
{
    return constVarInit(layerIn(context), statement, cls);
}

// The context goes unused, because the scan needs nothing but the statements and the set.
Result<bool> touchedEntry(void*, std::span<const Stmt> statements, IdSet& touched)
{
    return scanBodyVars(statements, touched);
}

Result<Class*> classEntry(void* context, Runtime&, std::string_view fileName)
{
    return classicClass(layerIn(context), fileName);
}

Result<std::span<const std::string_view>> literalsEntry(void* context, Runtime&, const ClassMethod& method)
{
    return stringLiterals(layerIn(context), method);
}

} // namespace

Result<Layer*> install(Runtime& runtime)
{
    QM_TRY_ASSIGN(void* const storage, arena::allocate(runtime.classArena, sizeof(Layer), alignof(Layer)));
    Layer* layer = nullptr;
    // A bad_alloc thrown while the layer is constructed comes back as an error, and QM_TRY then
    // returns before the runtime's seam is touched.
    QM_TRY(catchOutOfMemory([&] {
        layer = std::construct_at(static_cast<Layer*>(storage), runtime);
        return success();
    }));
    // The initialisers are positional, so their order must follow the members of ClassicCompiler.
    // The layer goes in as the context that the entries above cast back; engineFieldName needs no
    // layer and is installed without a wrapper.
    runtime.classicCompiler = ClassicCompiler{layer,           &compileEntry,    &constVarInitEntry, &touchedEntry,
                                              &classEntry,     &engineFieldName, &literalsEntry};
    return layer;
}

} // namespace qm::classic
