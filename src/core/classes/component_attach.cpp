/*
 * Builds a live component object from its declaration and the passed values, then hangs it on a
 * host. The fields and granted extras come from the checker's record when there is one, else from
 * the declaration. The runtime class is looked up in the World's componentClasses map and built on
 * first use, so objects of one declaration share it. Linking to the host is the last step, so an
 * error on the way leaves the host's component list as it was.
 */
#include "core/classes/component_attach.h"

#include "core/schema/block_lookup.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "core/classes/block_values.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/checker/checker.h"
#include "script/runtime/runtime_targets.h"

namespace qm::world {
namespace {

// What the checker settled for the component, or the component's own list.
struct SettledComponent {
    // A borrowed view into the checker's record or the declaration, so it must not outlive either.
    std::span<const FieldDecl> params;
    // Null when the checker holds no record; the class then gets only the declaration's own
    // functions and the object a role filter of 0.
    const ComponentInfo* info = nullptr;
};

// The record is found by the declaration's address, not by its name, so equal names do not
// collide.
SettledComponent recordOf(const Checker* checker, const ComponentDecl& component)
{
    if (checker) {
        const auto found = checker->componentInfo.find(&component);
        if (found != checker->componentInfo.end()) return {found->second.fields, &found->second};
    }
    return {component.fields.span(), nullptr};
}

Status addMethod(Runtime& runtime, Class& cls, const FnDecl& fn)
{
    QM_TRY_ASSIGN(ClassMethod* const method, arena::allocateArray<ClassMethod>(runtime.worldArena(), 1));
    std::construct_at(method);
    method->body = const_cast<FnDecl*>(&fn);  // the interpreter runs bodies through non-const records
    method->owner = &cls;
    method->name = fn.name;
    QM_TRY_ASSIGN(const names::NameId id, names::intern(fn.name));
    QM_TRY_ASSIGN(ClassMethod** const slot, cls.methods.insert(runtime.worldArena(), id, method));
    *slot = method;  // a later entry of the same name replaces the earlier one
    return success();
}

// The class enters the map only once it is complete. An error before that leaves no entry, and the
// next attach builds a new class.
Result<Class*> runtimeClass(World& world, const ComponentDecl& component, const ComponentInfo* info)
{
    if (const auto found = world.componentClasses.find(&component); found != world.componentClasses.end())
        return found->second;
    Runtime& runtime = world.runtime;
    QM_TRY_ASSIGN(Class* const cls, runtime.makeClass(component.name, nullptr));
    cls->componentDecl = &component;
    for (const FnDecl* fn : component.fns) QM_TRY(addMethod(runtime, *cls, *fn));
    if (info) {
        // Injected methods are added after the component's own, so one of the same name takes the
        // place of the component's.
        for (const MethodRef& injected : info->methods)
            if (injected.trait && injected.fn) QM_TRY(addMethod(runtime, *cls, *injected.fn));
        for (const TraitRef& granted : info->traits) {
            // Only foundation traits whose table row is a mark, and which have a bit, reach the
            // mask; other grants are passed over.
            if (granted.tag != TraitRefTag::FoundationTrait) continue;
            const Trait* row = traits::findTrait(targets::traitName(granted));
            if (!row || row->kind != TraitKind::Mark) continue;
            if (const std::optional<uint32_t> bit = traits::bitOf(row->name)) cls->traitMask.set(*bit);
        }
    }
    world.componentClasses.emplace(&component, cls);
    return cls;
}

// With duplicate names the first value wins. The pointer leads into the caller's span.
const Value* passedValue(std::span<const NamedValue> values, std::string_view name)
{
    for (const NamedValue& value : values)
        if (value.name == name) return &value.value;
    return nullptr;
}

// The first passed name that is no `param` entry, or none.
const NamedValue* unknownParam(std::span<const NamedValue> values, std::span<const FieldDecl> params)
{
    // A variable entry does not count as known, so passing a value under its name is refused just
    // like a misspelt name.
    for (const NamedValue& value : values) {
        bool known = false;
        for (const FieldDecl& param : params) known = known || (!param.isVariable && param.name == value.name);
        if (!known) return &value;
    }
    return nullptr;
}

// The level is tested first so that no text is joined for a log that would drop it.
void warnWrongType(const ComponentDecl& component, const FieldDecl& param, const Value& value)
{
    if (log::level() < static_cast<uint8_t>(log::LogLevel::Warn)) return;
    const Object* object = Object::fromValue(value);
    log::warn(text::cat(component.name, ".", param.name, ": ", object ? object->name : std::string_view("the value"),
                        " is not ", param.typeText, " (nil)"));
}

Result<VarSlot*> declareParam(Runtime& runtime, Object& object, const FieldDecl& param)
{
    return object.putVar(runtime.worldArena(), param.name, VarSlot{zeroValue(param.type), param.type});
}

Result<Object*> attach(World& world, Object& host, const ComponentDecl& component, std::span<const NamedValue> values)
{
    Runtime& runtime = world.runtime;
    const SettledComponent record = recordOf(blocks::checkerOf(runtime), component);
    QM_TRY_ASSIGN(Class* const cls, runtimeClass(world, component, record.info));
    QM_TRY_ASSIGN(Object* const made, Object::make(runtime.worldArena(), component.name, cls));
    made->roleFilter = record.info ? record.info->roleBits : 0;
    made->owner = &host;

    CallFrame frame;
    frame.self = made;
    if (!values.empty()) {
        if (const NamedValue* unknown = unknownParam(values, record.params)) {
            return runtime.failWith(frame, {component.name, " has no param ", unknown->name});
        }
    }
    // Every entry gets its zero value before any default runs, so a default can name another
    // entry; one further down the list still holds its zero then.
    for (const FieldDecl& param : record.params) QM_TRY(declareParam(runtime, *made, param));
    for (const FieldDecl& param : record.params) {
        Value value;
        // Variable entries skip the lookup and go straight to their default.
        if (const Value* passed = param.isVariable ? nullptr : passedValue(values, param.name)) {
            value = *passed;
        } else if (param.defaultValue) {
            // Set before the evaluation so that the frame carries this entry's line while its
            // default runs.
            frame.line = param.line;
            QM_TRY_ASSIGN(value, runtime.eval(frame, *param.defaultValue));
        } else {
            continue;
        }
        // Nil passes unchecked, and so does an entry without a resolved type. Given an item for an
        // entry declared fighter, the check fails, a warning is logged, and nil goes on to the
        // conversion below.
        if (param.typeRef && !value.isNil() && !runtime.valueIs(value, param.typeRef->trait)) {
            warnWrongType(component, param, value);
            value = Value::nil();
        }
        // The slot is asked for again here instead of being kept from the first loop, since
        // evaluating a default came in between.
        QM_TRY_ASSIGN(VarSlot* const slot, declareParam(runtime, *made, param));
        QM_TRY(storeConverted(runtime, *slot, value));
    }
    QM_TRY(host.attach(runtime.worldArena(), *made));
    return made;
}

} // namespace

// The map insert in runtimeClass can throw std::bad_alloc; the wrapper turns that into an error
// result for the caller.
Result<Object*> attachComponent(World& world, Object& host, const ComponentDecl& component,
                                std::span<const NamedValue> values)
{
    return catchOutOfMemory([&]() -> Result<Object*> { return attach(world, host, component, values); });
}

} // namespace qm::world
