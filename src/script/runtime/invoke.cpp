// Running methods: the look-up of an object's method by id (class chain,
// then components), invocation with its depth limit, compilation and the
// replay of flattened lifecycle functions, and the run of a body with its
// arguments bound to parameters.
#include "script/runtime/eval_calls.h"
#include "platform/result.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_targets.h"

#include <new>

namespace qm {

namespace {

// Local slots of one run: a fixed array for most functions, the runtime's
// allocator past it.
class LocalSlots {
public:
    LocalSlots(std::pmr::memory_resource& allocator, uint32_t count) : allocator_(allocator), count_(count)
    {
        if (count <= Runtime::kFixedLocals) {
            slots_ = reinterpret_cast<LocalSlot*>(fixed_);
        } else {
            try {
                slots_ = static_cast<LocalSlot*>(allocator.allocate(sizeof(LocalSlot) * count, alignof(LocalSlot)));
                allocated_ = true;
            } catch (const std::bad_alloc&) {
                slots_ = nullptr;
                return;
            }
        }
        for (uint32_t i = 0; i < count; ++i) std::construct_at(slots_ + i);
    }
    ~LocalSlots()
    {
        if (allocated_) allocator_.deallocate(slots_, sizeof(LocalSlot) * count_, alignof(LocalSlot));
    }
    LocalSlots(const LocalSlots&) = delete;
    LocalSlots& operator=(const LocalSlots&) = delete;

    LocalSlot* get() const { return slots_; }

private:
    std::pmr::memory_resource& allocator_;
    uint32_t count_;
    LocalSlot* slots_ = nullptr;
    bool allocated_ = false;
    alignas(LocalSlot) unsigned char fixed_[sizeof(LocalSlot) * Runtime::kFixedLocals];
};

struct DepthGuard {
    explicit DepthGuard(uint32_t& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    uint32_t& depth_;
};

// Runs the hoisted statements of a flattened lifecycle function on the
// object, one call level deeper.
Error replayActions(Runtime& runtime, Object& object, const FnDecl& function, const MemoEntry& entry)
{
    const DepthGuard guard(runtime.depth);
    CallFrame frame;
    frame.self = &object;
    frame.function = &function;
    frame.returnValue = Value::ofInt(0);
    for (const MemoAction& action : entry.actions) {
        if (action.isCall) {
            Value ignored;
            QM_TRY(runtime.callById(frame, action.id, action.name, action.args, ignored));
            continue;
        }
        VarSlot* slot = object.varById(action.id);
        if (!slot) {
            QM_TRY(runtime.countName(runtime.missingVariables, action.name));
            continue;
        }
        // The constant lives in world storage already; only a conversion
        // makes a new value, and an object variable keeps it in world storage.
        if (evaluation::fitsKind(action.constant, slot->kind)) {
            slot->value = action.constant;
        } else {
            QM_TRY_ASSIGN(Value converted, action.constant.coerce(slot->kind, runtime.worldArena()));
            slot->value = converted;
        }
    }
    return Error::None;
}


// The frame of a function run on `self` over its local slots.
CallFrame frameOf(Object* self, const FnDecl& function, LocalSlot* locals)
{
    CallFrame frame;
    frame.self = self;
    frame.locals = locals;
    frame.localCount = function.localsCount;
    frame.returnValue = function.isScript ? Value::nil() : Value::ofInt(0);
    frame.function = &function;
    return frame;
}

// Binds positional values and named arguments to the parameters: defaults,
// declared types and trait checks.
Error bindParameters(Runtime& runtime, CallFrame& frame, const FnDecl& function, std::span<const Value> positional,
                     std::span<const NamedValue> named)
{
    for (uint32_t i = 0; i < function.params.size(); ++i) {
        const ParamDecl& param = function.params[i];
        Value value;
        bool bound = i < positional.size();
        if (bound) evaluation::copyValue(value, positional[i]);
        for (const NamedValue& argument : named) {
            if (argument.name != param.name) continue;
            value = argument.value;
            bound = true;
        }
        if (!bound) {
            if (param.defaultValue) {
                QM_TRY(runtime.evalInto(frame, *param.defaultValue, value));
            } else {
                value = evaluation::zeroOf(param.type);
            }
        }
        if (!evaluation::fitsKind(value, param.type)) {
            QM_TRY_ASSIGN(Value coerced, value.coerce(param.type, runtime.stringArena));
            value = coerced;
        }
        if (param.typeRef && param.typeRef->trait.tag != TraitRefTag::None && !value.isNil() &&
            !runtime.valueIs(value, param.typeRef->trait))
            return runtime.failIsNot(frame, function.name, param.name, targets::traitName(param.typeRef->trait));
        LocalSlot& slot = frame.locals[param.slot];
        evaluation::copyValue(slot.value, value);
        slot.kind = param.type;
        slot.assigned = true;
    }
    return Error::None;
}

// A function run as register code in a window of the value stack.
Error runWindow(Runtime& runtime, const registers::RegisterCode& code, LocalSlot* window, Object* self,
                std::span<const Value> positional, std::span<const NamedValue> named, Value& out)
{
    const registers::Engine::Hold hold(runtime.registerEngine, window + code.frameSize);
    for (uint32_t i = 0; i < code.function->localsCount; ++i) std::construct_at(window + i);
    CallFrame frame = frameOf(self, *code.function, window);
    if (code.positionalBinding && named.empty() && positional.size() >= code.paramCount) {
        for (uint32_t i = 0; i < code.paramCount; ++i) {
            evaluation::copyValue(window[i].value, positional[i]);
            window[i].assigned = true;
        }
    } else {
        QM_TRY(bindParameters(runtime, frame, *code.function, positional, named));
    }
    return registers::run(runtime, code, frame, out);
}

} // namespace

Error Runtime::runBody(Object* self, const FnDecl& function, std::span<const Value> positional,
                       std::span<const NamedValue> named, Value& out)
{
    if (depth >= kMaxDepth) return Error::StackOverflow;
    const OuterCall outer(*this);
    const DepthGuard guard(depth);
    if (!treeWalker && !function.transient) {
        if (const registers::RegisterCode* code = registerEngine.codeOf(function, generation)) {
            if (LocalSlot* window = registerEngine.window(code->frameSize))
                return runWindow(*this, *code, window, self, positional, named, out);
        }
    }
    LocalSlots slots(*allocator, function.localsCount);
    if (!slots.get()) return Error::OutOfMemory;

    CallFrame frame = frameOf(self, function, slots.get());
    QM_TRY(bindParameters(*this, frame, function, positional, named));
    const ExecResult result = execBlock(frame, function.body);
    QM_TRY(result.error);
    evaluation::copyValue(out, frame.returnValue);
    return Error::None;
}

Error Runtime::invoke(Object& object, ClassMethod& method, std::span<const Value> args, Value& out)
{
    if (depth >= kMaxDepth) return Error::StackOverflow;
    if (depth == 0) ++outerCalls;
    // A script method runs its own declaration and is never flattened; runBody
    // makes the outermost-call bookkeeping itself.
    if (method.isScript() && method.body) return runBody(&object, *method.body, args, {}, out);
    const OuterCall outer(*this);
    QM_TRY_ASSIGN(FnDecl* compiled, compileClassic(method));
    const FnDecl& function = *compiled;

    // A function the compiler would not cache is run whole: its memo could
    // not tell a stale flattening from a current one.
    if (memoLifecycle && !method.isScript() && method.source && object.cls &&
        lifecycle::isLifecycleName(method.source->name) && method.body == &function) {
        const MemoKey key{object.cls, &method};
        MemoEntry* entry = nullptr;
        if (const auto found = memo.find(key); found != memo.end()) entry = found->second;
        if (!entry || entry->generation != method.generation) {
            QM_TRY_ASSIGN(MemoEntry* made, lifecycle::flatten(*this, *object.cls, method, function));
            entry = made;
            QM_TRY(catchOutOfMemory([&]() -> Status {
                memo.insert_or_assign(key, entry);
                return success();
            }));
        }
        if (entry->memoisable) {
            QM_TRY(replayActions(*this, object, function, *entry));
            return runBody(&object, *entry->residual, args, {}, out);
        }
    }
    return runBody(&object, function, args, {}, out);
}

CallResult Runtime::callMethod(Object& object, names::NameId id, std::string_view name, std::span<const Value> args)
{
    const OuterCall outer(*this);
    Object* target = &object;
    ClassMethod* method = object.cls ? object.cls->findMethod(id) : nullptr;
    if (method) {
        // Ids match in any case; a script function also wants its own spelling.
        const std::string_view declared = method->body ? method->body->name : method->name;
        if (method->isScript() && declared != name) return {};
    } else {
        const ComponentMethod found = object.findComponentMethod(id, name);
        if (!found.method) return {};
        target = found.component;
        method = found.method;
    }
    CallResult result;
    Value value;
    if (const Error error = invoke(*target, *method, args, value); error != Error::None) {
        result.error = error;
        return result;
    }
    result.value = value;
    result.answered = true;
    return result;
}

} // namespace qm
