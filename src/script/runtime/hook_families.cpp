// The runtime's own hook callers, and the stops for a foundation that lacks a
// name the engine uses.
#include "script/runtime/hook_families.h"

#include "platform/log.h"
#include "platform/text.h"
#include "script/traits/foundation.h"

#include <cstdlib>

namespace qm {

// Both stops print one line and end the process with a failure status, so a template that resolves
// names never goes on with an unresolved one. The two hook callers ask the object through
// callEvent and take silence as consent; they differ in which errors reach their caller.
void traits::noMethod(std::string_view traitDotMethod)
{
    log::printLine(text::cat(foundation::kPanicName, " has no method ", traitDotMethod));
    std::exit(EXIT_FAILURE);
}

void traits::noBit(std::string_view name)
{
    log::printLine(text::cat(foundation::kPanicName, " has no method or mark ", name));
    std::exit(EXIT_FAILURE);
}

Result<bool> hooks::heroCanSelect(Runtime& runtime, Object& hero)
{
    const CallResult result = runtime.callEvent(hero, traits::hookMethod<"Hero.CanSelect">(), {});
    // Tested first, because the next line turns the remaining errors into true.
    if (result.error == Error::OutOfMemory) return Error::OutOfMemory;
    if (result.error != Error::None || !result.answered) return true;
    return result.value.truthy();
}

Result<bool> hooks::fighterCanPush(Runtime& runtime, Object& fighter)
{
    const CallResult result = runtime.callEvent(fighter, traits::hookMethod<"Fighter.CanPush">(), {});
    QM_TRY(result.error);
    if (!result.answered) return true;
    return result.value.truthy();
}

} // namespace qm
