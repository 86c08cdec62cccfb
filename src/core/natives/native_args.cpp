/*
 * Turns a native's loosely typed arguments into objects and texts, and writes numbers into object
 * variables without changing their declared kind.
 */
#include "core/natives/native_args.h"

#include "platform/text.h"

namespace qm::natives {

Result<Object*> objectArg(Runtime& runtime, Runtime::NameCounts& missing, std::span<const Value> args)
{
    const std::string_view name = !args.empty() && args[0].isString() ? args[0].asString() : std::string_view();
    if (Object* object = runtime.findObject(name)) return object;
    // Counting may fail, and that error is returned in place of the null object.
    QM_TRY(runtime.countName(missing, name));
    return static_cast<Object*>(nullptr);
}

std::string_view textArg(std::span<const Value> args, size_t index)
{
    return index < args.size() && args[index].isString() ? args[index].asString() : std::string_view();
}

bool isThis(const Value& value)
{
    return value.isString() && value.asString().size() == 4 && text::equalsIgnoreCase(value.asString(), "this");
}

Result<Object*> objectOrThis(Runtime& runtime, Runtime::NameCounts& missing, Object* caller,
                             std::span<const Value> args)
{
    // Tested before the lookup, so "this" is never counted as a missing name.
    if (!args.empty() && isThis(args[0])) return caller;
    return objectArg(runtime, missing, args);
}

bool storeKeepingKind(Object& object, names::NameId variable, const Value& value)
{
    VarSlot* slot = object.varById(variable);
    if (!slot) return false;
    // The slot's kind decides, not the value's: 2.9 written to an Int slot is stored as 2.
    switch (slot->kind) {
    case TypeKind::Float: slot->value = Value::ofFloat(value.toFloat()); return true;
    case TypeKind::Int: slot->value = Value::ofInt(value.toInt()); return true;
    default: return false;
    }
}

} // namespace qm::natives
