// Calls made by script code: calls by name (resolved by the checker, or by id
// for classic code), method calls on objects and the native-method fallback.
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/call_texts.h"
#include "script/runtime/eval_calls.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_targets.h"
#include "script/traits/trait_lookup.h"
#include "script/traits/traits.h"

#include <new>
#include <string>

namespace qm {

namespace {

// Byte equality of two short names, without a library call for the few bytes
// a method name has.
bool sameName(std::string_view a, std::string_view b)
{
    // Equal sizes are required first, which also keeps the index below within both names.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Storage for up to N values that are constructed only as they are filled, so
// a call does not clear its whole fixed argument array.
template <class T, uint32_t N>
class Slots {
public:
    // An element may be read or assigned only after construct_at has run on it. Nothing here
    // destroys elements, so T must be a type that can be dropped without its destructor.
    T* data() { return reinterpret_cast<T*>(bytes_); }
    T& operator[](uint32_t index) { return data()[index]; }

private:
    // A plain byte array could start at any address, so the alignment of T has to be asked for.
    alignas(T) unsigned char bytes_[sizeof(T) * N];
};

// The object a native is handed: the owner of a component, else the object itself.
Object* callerOf(Object* self) { return self && self->owner ? self->owner : self; }

// A script method runs its own declaration; anything else goes through the compiler.
Result<FnDecl*> functionOf(Runtime& runtime, ClassMethod& method)
{
    // A script method that has no body also goes to the compiler path.
    if (method.isScript() && method.body) return method.body;
    return runtime.compileClassic(method);
}

// A call of an engine native from script code: arguments converted by the
// native's signature, the calling object and inNative set while it runs.
Error callNative(Runtime& runtime, CallFrame& frame, const CallTarget& target, std::span<const Value> positional,
                 const CallExpr& call, Value& out)
{
    // A native that is not registered is an error here, whereas callById merely counts an
    // unmatched name.
    const auto entry = runtime.natives.find(targets::nativeIdOf(target));
    if (entry == runtime.natives.end()) return runtime.failWith(frame, {call.name, ": no builtin"});
    const NativeEntry& native = entry->second;
    Slots<Value, Runtime::kMaxArgs> args;
    uint32_t count = static_cast<uint32_t>(positional.size());
    // The arguments are copied because runNative converts them in place and the caller's values
    // are const. The loop does not check the count: positional must hold at most kMaxArgs values,
    // which callByName ensures.
    for (uint32_t i = 0; i < count; ++i) evaluation::copyValue(*std::construct_at(&args[i]), positional[i]);
    const uint16_t* indices = targets::namedIndicesOf(target);
    for (uint32_t i = 0; i < call.named.size(); ++i) {
        // The target's table gives the parameter index of each named argument. Without a table
        // each one takes the next free place.
        const uint32_t index = indices ? indices[i] : count;
        // The bound is tested before anything is constructed, so the fill below stays within the
        // fixed array.
        if (index >= Runtime::kMaxArgs) return runtime.failWith(frame, {call.name, ": too many named arguments"});
        // Parameters that no argument names stay nil.
        for (; count <= index; ++count) std::construct_at(&args[count]);
        QM_TRY(runtime.evalInto(frame, *call.named[i].value, args[index]));
    }
    return evaluation::runNative(runtime, frame, native, call.name, args.data(), count, out);
}

} // namespace

Error Runtime::runWithNamed(CallFrame& frame, Object* self, const FnDecl& function, std::span<const Value> positional,
                            const List<NamedArg>& named, std::string_view name, Value& out)
{
    if (named.empty()) return runBody(self, function, positional, {}, out);
    // The limit must be checked before the loop, which fills an array of fixed size.
    if (named.size() > kMaxNamedArgs) return failWith(frame, {name, ": too many named arguments"});
    Slots<NamedValue, kMaxNamedArgs> values;
    for (uint32_t i = 0; i < named.size(); ++i) {
        std::construct_at(&values[i], NamedValue{named[i].name, Value()});
        // Named values run in the order the call writes them and in the caller's frame, after the
        // positional ones, which arrive already evaluated.
        QM_TRY(evalInto(frame, *named[i].value, values[i].value));
    }
    // The span points into this function's stack, so the values last only until runBody returns.
    return runBody(self, function, positional, std::span<const NamedValue>(values.data(), named.size()), out);
}

Error Runtime::callResolved(CallFrame& frame, const CallTarget& target, std::span<const Value> positional,
                            const CallExpr& call, Value& out)
{
    switch (target.kind) {
    case CallTargetKind::Unresolved: return failWith(frame, {call.name, ": not linked"});

    case CallTargetKind::Function:
        // A plain function runs with the caller's self, so it works on the same object as the code
        // that calls it.
        if (call.named.empty()) return runBody(frame.self, *targets::functionOf(target), positional, {}, out);
        return runWithNamed(frame, frame.self, *targets::functionOf(target), positional, call.named, call.name, out);

    case CallTargetKind::Native: return callNative(*this, frame, target, positional, call, out);

    case CallTargetKind::TraitMethod:
    case CallTargetKind::DefaultBody: {
        QM_TRY_ASSIGN(const evaluation::BodyTarget body, evaluation::bodyTarget(*this, frame, target, positional, call));
        // A default body that does not exist answers nil, and the call's named arguments are then
        // never evaluated.
        if (!body.function) {
            out = Value::nil();
            return Error::None;
        }
        // When the first positional argument has become self it is not passed again: for a call
        // with (obj, 5), the body runs on obj and receives only 5.
        return runWithNamed(frame, body.self, *body.function, body.skipsFirst ? positional.subspan(1) : positional,
                            call.named, call.name, out);
    }

    case CallTargetKind::Record: {
        const HostDecl& structure = *targets::recordOf(target);
        // The record holds every declared field in declaration order, whatever order the call
        // names them in.
        const uint32_t fieldCount = structure.fields.size();
        QM_TRY_ASSIGN(RecordBody* body, arena::allocateArray<RecordBody>(stringArena, 1));
        QM_TRY_ASSIGN(Value* keys, arena::allocateArray<Value>(stringArena, fieldCount));
        QM_TRY_ASSIGN(Value* values, arena::allocateArray<Value>(stringArena, fieldCount));
        for (uint32_t i = 0; i < fieldCount; ++i) {
            const FieldDecl& field = structure.fields[i];
            std::construct_at(keys + i, Value::ofString(field.name));
            const NamedArg* named = fields::findByName(call.named, field.name);
            // A named argument comes before the declared default, and a field with neither gets
            // the zero of its type.
            const Expr* given = named ? named->value : field.defaultValue;
            Value value = evaluation::zeroOf(field.type);
            // An object written by name for a string or object field is stored as that name
            // without a look-up, so no object of that name has to exist at this point.
            if (given && given->kind == ExprKind::ObjectByName &&
                (field.type == TypeKind::String || field.type == TypeKind::Object)) {
                value = Value::ofString(given->objectByName.name);
            } else if (given) {
                // A default value is evaluated anew for every record and in the caller's frame,
                // just like a given argument. A value that cannot be coerced to the field's type
                // fails the whole call.
                QM_TRY(evalInto(frame, *given, value));
                QM_TRY_ASSIGN(Value coerced, value.coerce(field.type, stringArena));
                value = coerced;
            }
            std::construct_at(values + i, value);
        }
        std::construct_at(body, RecordBody{keys, fieldCount, values, fieldCount});
        out = Value::ofRecord(body);
        return Error::None;
    }

    case CallTargetKind::EnumFromName: {
        out = Value::nil();
        // A wrong number of arguments, a value that is not a string and an unknown name all answer
        // nil instead of an error.
        if (positional.size() != 1 || !positional[0].isString()) return Error::None;
        if (const EnumValue* value = fields::findByName(targets::enumOf(target)->values, positional[0].asString()))
            out = Value::ofString(value->name);
        return Error::None;
    }
    }
    return failWith(frame, {call.name, ": not linked"});
}

Result<std::span<Value>> Runtime::evalArgs(CallFrame& frame, const ExprList& expressions)
{
    // The values lie in the string arena, not on the stack, so there is no fixed limit on their
    // number.
    QM_TRY_ASSIGN(Value* const values, arena::allocateArray<Value>(stringArena, expressions.size()));
    for (uint32_t i = 0; i < expressions.size(); ++i) {
        std::construct_at(values + i);
        QM_TRY(evalInto(frame, *expressions[i], values[i]));
    }
    return std::span<Value>(values, expressions.size());
}

Error Runtime::callById(CallFrame& frame, names::NameId id, std::string_view name, std::span<const Value> args,
                        Value& out)
{
    // Zero is the answer when nothing matches the id.
    out = Value::ofInt(0);
    if (frame.self && frame.self->cls) {
        // A method of the object's own class hides a native with the same id.
        if (ClassMethod* method = frame.self->cls->findMethod(id)) return invoke(*frame.self, *method, args, out);
    }
    if (const auto entry = natives.find(id); entry != natives.end())
        return evaluation::classicNative(*this, frame, entry->second, name, args, out);
    // An unmatched call is counted and classic code goes on with 0; only a failure of the counting
    // is passed up.
    return countName(unmatchedCalls, name).error();
}

Error Runtime::callNativeMethod(CallFrame& frame, Object& object, const MethodCall& call, Value& out)
{
    const traits::NativeMethodRef found = traits::findNativeMethod(call.nameId, call.name);
    if (!found.method) return failWith(frame, {object.name, " has no function ", call.name});
    // The trait is tested on the object the method was called on, even when its owner is the one
    // handed to the hook below.
    if (!valueIs(object.asValue(), targets::foundationTrait(found.trait->name)))
        return failWith(frame, {call.name, ": ", object.name, " is not ", found.trait->name});
    const uint32_t count = found.method->parameterCount();
    // The count must match exactly and named arguments are refused: a method with 2 parameters
    // called with 1 argument fails with "takes 2 arguments".
    if (call.args.size() != count || !call.named.empty()) {
        QM_TRY_ASSIGN(std::string_view message, diag::takesArgs(stringArena, call.name, count));
        return fail(frame, message);
    }
    out = Value::nil();
    // Without a hook the call answers nil before its arguments are evaluated, so their side
    // effects do not happen.
    if (!methodHookInstalled || !nativeMethod) return Error::None;
    QM_TRY_ASSIGN(std::span<Value> args, evalArgs(frame, call.args));
    NativeResult result;
    nativeMethod(result, methodHookContext, *this, object.owner ? *object.owner : object, call.name, args.data(),
                 count);
    // Running out of memory is passed up as it is; other errors become a script error that carries
    // the method's name.
    if (result.error == Error::OutOfMemory) return result.error;
    if (result.error != Error::None) return failWith(frame, {call.name, ": ", errorName(result.error)});
    out = result.value;
    return Error::None;
}

namespace evaluation {

Error classicNative(Runtime& runtime, CallFrame& frame, const NativeEntry& native, std::string_view name,
                    std::span<const Value> args, Value& out)
{
    out = Value::ofInt(0);
    // Both fields belong to the runtime and are shared by nested calls. They are put back right
    // after the native, before its result is looked at, so that success and failure alike leave
    // the outer call's state unchanged.
    const bool savedInNative = runtime.inNative;
    Object* const savedCurrent = runtime.currentObject;
    runtime.inNative = false;
    runtime.currentObject = frame.self;
    NativeResult result;
    native.fn(result, native.context, runtime, callerOf(frame.self), args.data(), static_cast<uint32_t>(args.size()));
    runtime.inNative = savedInNative;
    runtime.currentObject = savedCurrent;
    if (result.error == Error::None) {
        out = result.value;
        // A native that answers a bool may return any int. 7 becomes the int 1 in a classic frame,
        // and true in a script frame.
        if (native.answersBool && out.isInt()) out = Value::ofTruth(out.asInt() != 0, frame.classic());
        return Error::None;
    }
    // Classic code goes on past a failing native; only running out of
    // memory ends the call.
    if (result.error == Error::OutOfMemory) return result.error;
    // Building the warning may itself run out of memory. The warning is then lost, but the call
    // still answers 0.
    try {
        log::warn(text::cat("builtin ", name, ": ", errorName(result.error)));
    } catch (const std::bad_alloc&) {
    }
    return Error::None;
}

Result<BodyTarget> bodyTarget(Runtime& runtime, CallFrame& frame, const CallTarget& target,
                              std::span<const Value> positional, const CallExpr& call)
{
    if (target.kind == CallTargetKind::TraitMethod) {
        // The method is looked up in the class of the running object, not in an argument. A frame
        // without self, or an object without a class, ends in the same error as a missing method.
        ClassMethod* method = frame.self && frame.self->cls ? frame.self->cls->findMethod(call.nameId) : nullptr;
        if (!method) {
            QM_TRY_ASSIGN(std::string_view message, diag::noMethod(runtime.stringArena,
                                                                   frame.self ? frame.self->name : std::string_view(),
                                                                   call.name));
            return runtime.fail(frame, message);
        }
        QM_TRY_ASSIGN(FnDecl* function, runtime.compileClassic(*method));
        return BodyTarget{frame.self, function, false};
    }
    const FnDecl* body = targets::defaultBodyOf(target);
    // The empty target tells callResolved to answer nil.
    if (!body) return BodyTarget{};
    // Without a check the body runs on the caller's self and keeps all positional arguments.
    if (!targets::defaultBodyChecks(target)) return BodyTarget{frame.self, body, false};
    const TraitRef trait = targets::defaultBodyTrait(target);
    // With a check the first positional argument is the object to run on. A missing argument, one
    // that is not an object and an object without the trait all fail with the same text.
    Object* subject =
        !positional.empty() && positional[0].isObject() ? Object::fromCell(positional[0].asObject()) : nullptr;
    if (!subject || !runtime.hasTraitRef(*subject, trait))
        return runtime.failWith(frame, {call.name, ": self is not ", targets::traitName(trait)});
    return BodyTarget{subject, body, true};
}

Error nativeFailure(Runtime& runtime, CallFrame& frame, std::string_view name, Error error)
{
    // Out of memory keeps its own code, so callers can tell it from a script error.
    if (error == Error::OutOfMemory) return error;
    return runtime.failWith(frame, {name, ": ", errorName(error)});
}

Error runNative(Runtime& runtime, CallFrame& frame, const NativeEntry& native, std::string_view name, Value* args,
                uint32_t count, Value& out)
{
    // This changes args in place, so the caller must pass an array of its own that may be written.
    convertArguments(native, args, count);
    const NativeResult result = invokeNative(runtime, frame.self, native, args, count);
    if (result.error != Error::None) return nativeFailure(runtime, frame, name, result.error);
    out = result.value;
    if (native.answersBool && out.isInt()) out = Value::ofTruth(out.asInt() != 0, frame.classic());
    return Error::None;
}

Result<MethodTarget> findMethod(Runtime& runtime, CallFrame& frame, Object& receiver, const MethodCall& call,
                                bool viaQuery)
{
    Object* target = &receiver;
    ClassMethod* method = receiver.cls ? receiver.cls->findMethod(call.nameId) : nullptr;
    // The look-up goes by id, which can match a name with another spelling. A script method must
    // also match byte for byte, while a classic one is accepted by id alone.
    if (method && method->isScript() && !sameName(method->name, call.name))
        return runtime.failWith(frame, {receiver.name, " has no function ", call.name});
    // A component may supply a method the receiver lacks, and then it becomes the target, so the
    // method runs with the component as self. A receiver that came from a trait query is not
    // searched this way.
    if (!method && !viaQuery) {
        const ComponentMethod found = receiver.componentWithMethod(call.nameId, frame.self);
        target = found.component ? found.component : &receiver;
        method = found.method;
    }
    // Finding nothing is not an error here: methodCall then tries the native methods.
    if (!method) return MethodTarget{};
    QM_TRY_ASSIGN(FnDecl* function, functionOf(runtime, *method));
    return MethodTarget{target, function};
}

Error callByName(Runtime& runtime, CallFrame& frame, const CallExpr& call, Value& out)
{
    // The limit is tested before any argument runs, because the array below has a fixed size. A
    // classic frame gets 0 and none of the arguments' side effects; a script frame gets an error.
    if (call.args.size() > Runtime::kMaxArgs) {
        if (frame.classic()) {
            out = Value::ofInt(0);
            return Error::None;
        }
        // The number in this text is written out, so it has to be changed together with kMaxArgs.
        return runtime.failWith(frame, {call.name, ": more than ", "32", " arguments"});
    }
    Slots<Value, Runtime::kMaxArgs> args;
    for (uint32_t i = 0; i < call.args.size(); ++i) {
        std::construct_at(&args[i]);
        // Arguments run from left to right before the target is looked at, so even a call that
        // turns out not to be linked has run them.
        QM_TRY(evaluation::operand(runtime, frame, *call.args[i], args[i]));
    }
    const std::span<const Value> positional(args.data(), call.args.size());
    if (!call.target) return runtime.callById(frame, call.nameId, call.name, positional, out);
    return runtime.callResolved(frame, *call.target, positional, call, out);
}

Result<Object*> receiverOf(Runtime& runtime, CallFrame& frame, const Value& subject, const Expr& objectExpr)
{
    // A value that holds an object gives it directly; only other values take the longer way
    // through asObject, which can fail.
    Object* receiver = Object::fromValue(subject);
    if (!receiver) {
        QM_TRY_ASSIGN(Object* resolved, runtime.asObject(frame, subject));
        receiver = resolved;
    }
    // Null without an error tells methodCall to answer nil.
    if (!receiver->reference.qualifier.empty()) return nullptr;
    const bool viaQuery = objectExpr.kind == ExprKind::TraitQuery;
    // After an "as" query for a project trait that the receiver itself lacks, the call goes to the
    // first component that serves the receiver and has the trait. If there is none, the receiver
    // stays.
    if (viaQuery && objectExpr.traitQuery.query == TraitQueryKind::As && objectExpr.traitQuery.trait &&
        objectExpr.traitQuery.trait->tag == TraitRefTag::ProjectTrait &&
        !runtime.hasTraitRef(*receiver, *objectExpr.traitQuery.trait)) {
        for (Object* component : receiver->components)
            if (receiver->serves(*component) && runtime.hasTraitRef(*component, *objectExpr.traitQuery.trait))
                return component;
    }
    return receiver;
}

Error methodCall(Runtime& runtime, CallFrame& frame, const MethodCall& call, const Expr& objectExpr, Value& out)
{
    Object* receiver = nullptr;
    // A self expression in a frame without self takes the other branch, where it evaluates to nil
    // and receiverOf has to deal with it.
    if (objectExpr.kind == ExprKind::Self && frame.self) {
        // self.m(...), the most common receiver, without making its value.
        frame.line = objectExpr.line;
        receiver = frame.self;
        if (!receiver->reference.qualifier.empty()) {
            out = Value::nil();
            return Error::None;
        }
    } else {
        Value subject;
        QM_TRY(runtime.evalInto(frame, objectExpr, subject));
        QM_TRY_ASSIGN(Object* resolved, receiverOf(runtime, frame, subject, objectExpr));
        if (!resolved) {
            out = Value::nil();
            return Error::None;
        }
        receiver = resolved;
    }
    const bool viaQuery = objectExpr.kind == ExprKind::TraitQuery;
    // The method is found before any argument runs, so a failed look-up leaves the arguments
    // unevaluated.
    QM_TRY_ASSIGN(const MethodTarget found, findMethod(runtime, frame, *receiver, call, viaQuery));
    if (!found.function) return runtime.callNativeMethod(frame, *receiver, call, out);
    Object* const target = found.target;
    const FnDecl* const function = found.function;
    // A method call has no upper limit as callByName has: more arguments than the stack array
    // holds are evaluated into the arena instead.
    if (call.args.size() > Runtime::kMaxArgs) {
        QM_TRY_ASSIGN(std::span<Value> args, runtime.evalArgs(frame, call.args));
        return runtime.runWithNamed(frame, target, *function, args, call.named, call.name, out);
    }
    Slots<Value, Runtime::kMaxArgs> args;
    for (uint32_t i = 0; i < call.args.size(); ++i) {
        std::construct_at(&args[i]);
        QM_TRY(evaluation::operand(runtime, frame, *call.args[i], args[i]));
    }
    // The body runs on the target, which may be a component and not the receiver. The arguments
    // stay in this stack frame until it returns.
    if (call.named.empty())
        return runtime.runBody(target, *function, std::span<const Value>(args.data(), call.args.size()), {}, out);
    return runtime.runWithNamed(frame, target, *function, std::span<const Value>(args.data(), call.args.size()),
                                call.named, call.name, out);
}

}  // namespace evaluation

} // namespace qm
