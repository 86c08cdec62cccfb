// Subscriptions of component methods to events raised by name: the world
// adds them as it builds or restores a level, scripts through a native.
#include "script/values/arena.h"
#include "script/runtime/runtime.h"

namespace qm {

Result<bool> Runtime::subscribe(Object& component, std::string_view event, std::string_view methodName)
{
    if (!component.owner) return Error::NotInComponent;
    const std::optional<names::NameId> id = names::find(methodName);
    if (!id) return Error::NoSuchMethod;
    const ClassMethod* method = component.cls ? component.cls->findMethod(*id) : nullptr;
    if (!method) return Error::NoSuchMethod;
    // A script function answers only to its own spelling; a classic one to any case.
    if (method->isScript() && (method->body ? method->body->name : method->name) != methodName)
        return Error::NoSuchMethod;

    for (const Subscription& present : subscriptions)
        if (present.component == &component && present.methodId == *id && present.event == event) return false;
    QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(classArena, event));
    QM_TRY(subscriptions.push(classArena, Subscription{kept, &component, *id}));
    return true;
}

} // namespace qm
