// The register machine: runs register code over a window of the runtime's
// value stack, dispatching by a table of labels (a measured hot path). The
// frequent cases run inline; every failure sets the frame's line from the
// code's line table and calls the tree walker's own code out of line, so
// messages, lines and codes are the walker's.
#include "script/runtime/register_code.h"

#include "script/runtime/eval_calls.h"
#include "script/values/arena.h"
#include "script/runtime/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string_view>

namespace qm::registers {

// The environment is read once, on the first call, and the answer is kept for the life of the
// process, so changing QM_SCRIPT_ENGINE later has no effect. Just the exact text "tree" gives
// true; an unset variable or a value such as "Tree" gives false.
bool treeWalkerByDefault()
{
    static const bool forced = [] {
        const char* const engine = std::getenv("QM_SCRIPT_ENGINE");
        return engine != nullptr && std::string_view(engine) == "tree";
    }();
    return forced;
}

// Gives the first free register of the stack, or null when the size does not fit or the stack
// could not be allocated. It does not advance top_: a window stays free until a run holds it, so
// two calls in a row give the same one.
LocalSlot* Engine::window(uint32_t size)
{
    if (!stack_) {
        // Every window is at most kMaxFrame registers and every window is one
        // call level, so the depth limit bounds the stack.
        constexpr size_t kSlots = size_t{Runtime::kMaxDepth + 1} * kMaxFrame;
        try {
            // Allocated on first use and whole, so every slot is a constructed LocalSlot before a
            // window hands it out. When it throws, stack_ stays null and the next call tries
            // again.
            stack_ = std::make_unique<LocalSlot[]>(kSlots);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        top_ = stack_.get();
        end_ = top_ + kSlots;
    }
    return fits(top_, size) ? top_ : nullptr;
}

// Finds or makes the code for a function in the given generation. Null means that the function has
// no register code, either because compile gave none or because memory ran out. The first kind of
// null is stored in codes_ like any other result, so compile is not tried again on each call.
const RegisterCode* Engine::compiled(const FnDecl& function, uint32_t generation)
{
    try {
        // Room for all the codes is reserved before the first one moves, so the loop cannot throw
        // halfway. If the reservation fails, codes_ and generation_ are as before and the next
        // call starts the change over. recent_ is cleared too, since its entries point to codes
        // that are now retired.
        if (generation != generation_) {
            // Windows may still run the old code: it is kept until none does.
            retired_.reserve(retired_.size() + codes_.size());
            for (auto& entry : codes_)
                if (entry.second) retired_.push_back(std::move(entry.second));
            codes_.clear();
            std::fill(std::begin(recent_), std::end(recent_), Recent{});
            generation_ = generation;
        }
        // Retired codes are freed here and not when they are replaced, because a run higher up the
        // call stack may still be stepping through one. With running_ at zero no such run is left.
        if (running_ == 0 && !retired_.empty()) retired_.clear();
        const RegisterCode* code = nullptr;
        const bool classic = !function.isScript;
        auto found = codes_.find(&function);
        if (found != codes_.end() && found->second && found->second->classic != classic) {
            // The function changed sides since it was compiled: compiled again.
            retired_.push_back(std::move(found->second));
            // The entry must go and found must be reset, or the branch below would take the
            // emptied pointer for a remembered failure to compile.
            codes_.erase(found);
            found = codes_.end();
        }
        if (found != codes_.end()) {
            code = found->second.get();
        } else {
            std::unique_ptr<RegisterCode> made = compile(function);
            // The plain pointer is taken before the move. It stays good afterwards, because moving
            // a unique_ptr into the map passes on ownership and leaves the code where it is.
            code = made.get();
            codes_.emplace(&function, std::move(made));
        }
        // A function goes to its own slot when that is empty or already its own, otherwise to the
        // next one, whatever that holds. Say slot 3 belongs to another function: the entry goes to
        // slot 4, and from the last slot it wraps round to 0.
        const size_t slot = slotOf(function);
        const size_t home = recent_[slot].function == nullptr || recent_[slot].function == &function ? slot
                                                                                                    : (slot + 1) % kRecent;
        recent_[home] = Recent{&function, code, classic};
        return code;
    } catch (const std::bad_alloc&) {
        return nullptr;  // the tree walker runs it
    }
}

namespace {

// No initializers: a run's table of pending methods is filled before it is read.
struct PendingMethod {
    Object* target;
    // Null when the lookup found no script body. MethodOfSelf and MethodOf then call a native
    // method, and BodyFind answers nil, so a later call instruction can rely on it being set.
    const FnDecl* function;
};

// The line the tree walker's frame would hold at the operation.
inline void setLine(CallFrame& frame, const RegisterCode& code, const Instruction* pc)
{
    // The line table runs parallel to the code, one entry per instruction, so the distance of pc
    // from the start is the index. An entry of kFrameLine leaves the frame's line as it stands.
    const uint32_t line = code.lines[static_cast<size_t>(pc - code.code.data())];
    if (line != kFrameLine) frame.line = line;
}

// Compares without building a Value. In the handlers that name their operator as a constant the
// switch can fold away. An operator that is no comparison gives false and no error, so
// instructions that reach this must carry one of the six.
constexpr bool compareInts(BinaryOp op, int32_t left, int32_t right)
{
    switch (op) {
    case BinaryOp::Eq: return left == right;
    case BinaryOp::Ne: return left != right;
    case BinaryOp::Lt: return left < right;
    case BinaryOp::Le: return left <= right;
    case BinaryOp::Gt: return left > right;
    case BinaryOp::Ge: return left >= right;
    default: return false;
    }
}

// The path for operands that are not both ints. The operator comes from pc->kind, not from the
// label, so the compiler has to fill kind even for instructions whose opcode already names the
// operator.
[[gnu::noinline]] Error binaryOperator(Runtime& runtime, CallFrame& frame, const RegisterCode& code,
                                       const Instruction* pc, const Value& left, const Value& right, Value& out)
{
    setLine(frame, code, pc);
    return runtime.binaryOp(frame, static_cast<BinaryOp>(pc->kind), left, right, out);
}

// Serves the Unless instructions, which need a truth to branch on and have no result register. The
// value goes to a temporary, and truth is left alone when the operator fails.
[[gnu::noinline]] Error comparison(Runtime& runtime, CallFrame& frame, const RegisterCode& code,
                                   const Instruction* pc, const Value& left, const Value& right, bool& truth)
{
    Value result;
    QM_TRY(binaryOperator(runtime, frame, code, pc, left, right, result));
    truth = evaluation::isTrue(result);
    return Error::None;
}

// The arguments' values, for the calls that take a span of values.
class ArgumentValues {
public:
    // The buffer is raw bytes, so only count values are constructed and not all kMaxArgs. The
    // count must not exceed kMaxArgs; nothing here checks it. The values are copies, so the callee
    // may reuse the registers they came from.
    ArgumentValues(const LocalSlot* registers, uint32_t count) : count_(count)
    {
        for (uint32_t i = 0; i < count; ++i) std::construct_at(data() + i, registers[i].value);
    }
    // The span points into this object's own buffer, so it must not outlive the object.
    std::span<const Value> span() { return {data(), count_}; }

private:
    Value* data() { return reinterpret_cast<Value*>(bytes_); }

    alignas(Value) unsigned char bytes_[sizeof(Value) * Runtime::kMaxArgs];
    uint32_t count_;
};

// The general way into a body, used when the callee has no code that can run over the caller's
// registers: not compiled, too few arguments, or no room for its window. The empty braces stand
// for no named arguments.
[[gnu::noinline]] Error callThroughBody(Runtime& runtime, Object* self, const FnDecl& function,
                                        const LocalSlot* args, uint32_t count, Value& out)
{
    ArgumentValues values(args, count);
    return runtime.runBody(self, function, values.span(), {}, out);
}

// The arguments are copied out of the registers first, so the result register may be one of
// theirs.
[[gnu::noinline]] Error callResolved(Runtime& runtime, CallFrame& frame, const RegisterCode& code,
                                     const Instruction* pc, LocalSlot* registers)
{
    ArgumentValues values(registers + pc->b, pc->c);
    setLine(frame, code, pc);
    const CallExpr& call = *pc->node.call;
    return runtime.callResolved(frame, *call.target, values.span(), call, registers[pc->a].value);
}

// The positional arguments come from registers, but the named ones are handed on as the call's own
// nodes. This differs from callNamed, whose named values are already in registers.
[[gnu::noinline]] Error callWithNamed(Runtime& runtime, CallFrame& frame, const PendingMethod& method,
                                      const MethodCall& call, const LocalSlot* args, uint32_t count, Value& out)
{
    ArgumentValues values(args, count);
    return runtime.runWithNamed(frame, method.target, *method.function, values.span(), call.named, call.name, out);
}

// The lookup for a call on self. The last argument of findMethod is false because self is not a
// trait query; methodOfValue works that flag out from the node. A successful return can still
// leave found.function null.
[[gnu::noinline]] Error methodOf(Runtime& runtime, CallFrame& frame, Object& receiver, const MethodCall& call,
                                 PendingMethod& found)
{
    QM_TRY_ASSIGN(const evaluation::MethodTarget method, evaluation::findMethod(runtime, frame, receiver, call, false));
    found = PendingMethod{method.target, method.function};
    return Error::None;
}

// A call whose arguments are the first registers of the callee's window:
// positional, untyped parameters bind where the arguments already are.
// Runs the callee in its window once its parameters are in place: the
// locals after them start empty, the window is held for the run and the
// depth counts it. The frame starts from the code's blank frame: one built
// member by member here compiles to a slow block fill or copy.
inline Error runInWindow(Runtime& runtime, const RegisterCode& callee, Object* self, LocalSlot* window, Value& out)
{
    const uint32_t locals = callee.function->localsCount;
    // Slots below paramCount already hold arguments. The other locals are built anew, so nothing
    // from an earlier use of the stack shows through. With 2 parameters and 5 locals, slots 2 to 4
    // are reset, which also drops a surplus third argument. Registers from localsCount up keep old
    // contents, so code must write them before reading.
    for (uint32_t i = callee.paramCount; i < locals; ++i) std::construct_at(window + i);
    // Marks the stack as taken up to the end of this window, so that a window asked for during the
    // run starts above it. It has to be in place before run is called.
    const Engine::Nested hold(runtime.registerEngine, window + callee.frameSize);
    ++runtime.depth;
    CallFrame frame(self, window, callee.blankFrame);
    // The error is kept and returned at the end, not passed on with QM_TRY, so that the depth is
    // counted back down after a failure too.
    const Error error = run(runtime, callee, frame, out);
    --runtime.depth;
    return error;
}

// Runs a callee whose parameters are untyped. The caller must have checked that the code binds by
// position, that there are at least paramCount arguments and that the window fits. The depth is
// tested before any slot is touched.
inline Error callInWindow(Runtime& runtime, const RegisterCode& callee, Object* self, LocalSlot* window, Value& out)
{
    if (runtime.depth >= Runtime::kMaxDepth) return Error::StackOverflow;
    const uint32_t params = callee.paramCount;
    for (uint32_t i = 0; i < params; ++i) {
        // With the kind set to Other, a later StoreLocal to the parameter takes any value without
        // a check of its kind.
        window[i].kind = TypeKind::Other;
        window[i].assigned = true;
    }
    return runInWindow(runtime, callee, self, window, out);
}

// The callee's code, remembered by the site for the last function it called.
inline const RegisterCode* calleeCode(Runtime& runtime, const CallSite& site, const FnDecl& function)
{
    // The site remembers a null as well, so a classic function or one without code goes straight
    // to runBody on later calls. It remembers one function, so a site that alternates between two
    // asks the engine each time.
    if (site.seen != &function) {
        site.seenCode = function.isScript ? runtime.registerEngine.codeOf(function, runtime.generation) : nullptr;
        site.seen = &function;
    }
    return site.seenCode;
}

// The native entry of a call site, looked up again only when the runtime's epoch moved.
inline const NativeEntry* nativeOf(Runtime& runtime, const CallSite& site)
{
    // A missing native is remembered as null until the epoch moves. The pointer leads into
    // runtime.natives and is reused while the epoch holds, so whatever removes an entry there must
    // also move the epoch.
    if (site.epoch != runtime.epoch) {
        const auto found = runtime.natives.find(site.call->target->callee.native.id);
        site.native = found == runtime.natives.end() ? nullptr : &found->second;
        site.epoch = runtime.epoch;
    }
    return site.native;
}

// Always ends the run with an error. For a call of spawn the message would read "spawn: no
// builtin".
[[gnu::noinline]] Error noNative(Runtime& runtime, CallFrame& frame, const RegisterCode& code, const Instruction* pc,
                                 const CallSite& site)
{
    setLine(frame, code, pc);
    return runtime.failWith(frame, {site.call->name, ": no builtin"});
}

// A classic call by name, the way the tree walker makes it; then, when it
// reached a compiled classic method of self's class chain that is no
// lifecycle function (those may be flattened), the site remembers it.
[[gnu::noinline]] Error callByIdOnce(Runtime& runtime, CallFrame& frame, const RegisterCode& code,
                                     const Instruction* pc, const CallSite& site, const LocalSlot* args, Value& out)
{
    setLine(frame, code, pc);
    {
        ArgumentValues values(args, pc->c);
        // The call itself comes first, and a failure returns before anything is remembered. What
        // follows only prepares the site for the next call and does not change this one's answer.
        QM_TRY(runtime.callById(frame, site.call->nameId, site.call->name, values.span(), out));
    }
    Object* const self = frame.self;
    const Class* const cls = self ? self->cls : nullptr;
    const ClassMethod* const method = cls ? cls->findMethod(site.call->nameId) : nullptr;
    if (!method) {
        // A native: the same one while self's class chain gains no method
        // and the epoch holds.
        const auto native = runtime.natives.find(site.call->nameId);
        // Neither a method nor a native goes by this id, so there is nothing to remember and the
        // next call searches again.
        if (native == runtime.natives.end()) return Error::None;
        site.native = &native->second;
        // CallById tests seenCode first, so it must be null for the native branch to be reached.
        // Without a self the class is null and the count 0; CallById then compares the null class
        // and skips the count.
        site.seenCode = nullptr;
        site.receiverClass = cls;
        site.methodCount = cls ? cls->methodsAlongChain() : 0;
        site.epoch = runtime.epoch;
        site.generation = runtime.generation;
        return Error::None;
    }
    // These methods are looked up on every call: script ones, those without a body, those of
    // another generation, those with a transient body, and lifecycle functions. The site keeps
    // whatever it held before.
    if (method->isScript() || !method->body || method->generation != runtime.generation ||
        method->body->transient || lifecycle::isLifecycleName(method->source->name))
        return Error::None;
    const RegisterCode* const callee = runtime.registerEngine.codeOf(*method->body, runtime.generation);
    if (!callee || !callee->slotBinding || !callee->classic) return Error::None;
    site.receiverClass = cls;
    // The count is a cheap stamp of the class chain. If it was 12 here and a class of the chain
    // gains a method, it reads 13 at the next call, the comparison in CallById fails and the
    // method is looked up again.
    site.methodCount = cls->methodsAlongChain();
    site.epoch = runtime.epoch;
    site.generation = runtime.generation;
    site.seen = method->body;
    site.seenCode = callee;
    // Cleared so that CallById cannot fall into its native branch when the remembered method does
    // not bind in place.
    site.native = nullptr;
    return Error::None;
}

// The native a call by name remembered, called as Runtime::callById calls it.
[[gnu::noinline]] Error nativeById(Runtime& runtime, CallFrame& frame, const CallSite& site, const LocalSlot* args,
                                   uint32_t count, Value& out)
{
    ArgumentValues values(args, count);
    return evaluation::classicNative(runtime, frame, *site.native, site.call->name, values.span(), out);
}

// Whether the arguments already have the kinds the callee's parameters declare.
inline bool bindsInPlace(const RegisterCode& callee, const LocalSlot* args)
{
    const RegisterCode::ParamKind* const kinds = callee.paramKinds.data();
    for (uint32_t i = 0; i < callee.paramCount; ++i) {
        const uint8_t tag = kinds[i].tag;
        // Nothing is converted here. One argument of another kind makes CallById leave the window
        // path, and the call is then made by name through the runtime. Only the first paramCount
        // arguments are looked at, so the caller checks first that there are that many.
        if (tag != RegisterCode::kAnyTag && tag != static_cast<uint8_t>(args[i].value.tag)) return false;
    }
    return true;
}

// A remembered classic method run on self in a window over its arguments:
// what Runtime::invoke and runBody do once the method is known and compiled.
inline Error callClassicInWindow(Runtime& runtime, const RegisterCode& callee, Object* self, LocalSlot* window,
                                 Value& out)
{
    if (runtime.depth >= Runtime::kMaxDepth) return Error::StackOverflow;
    const RegisterCode::ParamKind* const kinds = callee.paramKinds.data();
    const uint32_t count = callee.paramCount;
    for (uint32_t i = 0; i < count; ++i) {
        // The slot takes the declared kind, where callInWindow sets Other, so later stores to the
        // parameter are still checked against its type. The values themselves were matched by
        // bindsInPlace.
        window[i].kind = kinds[i].kind;
        window[i].assigned = true;
    }
    return runInWindow(runtime, callee, self, window, out);
}

// Returns false for operators it does not handle, and the caller then uses classicOperator.
// Comparisons answer with the ints 1 and 0, not with a bool.
inline bool classicInts(ClassicOp op, int32_t left, int32_t right, Value& out)
{
    // The arithmetic is done unsigned because signed overflow is undefined in C++. It wraps
    // instead: 2147483647 + 1 gives -2147483648.
    const uint32_t l = static_cast<uint32_t>(left);
    const uint32_t r = static_cast<uint32_t>(right);
    switch (op) {
    case ClassicOp::Add: out = Value::ofInt(static_cast<int32_t>(l + r)); return true;
    case ClassicOp::Sub: out = Value::ofInt(static_cast<int32_t>(l - r)); return true;
    case ClassicOp::Mul: out = Value::ofInt(static_cast<int32_t>(l * r)); return true;
    case ClassicOp::Eq: out = Value::ofInt(left == right ? 1 : 0); return true;
    case ClassicOp::Ne: out = Value::ofInt(left != right ? 1 : 0); return true;
    default: return false;
    }
}

[[gnu::noinline]] void classicOperands(const Instruction* pc, const Value& left, const Value& right, Value& out)
{
    // Both operands are copied before out is written, so the result register may be one of theirs.
    // No Error comes back, which is why the handlers call this without QM_TRY.
    const Value operands[2] = {left, right};
    out = evaluation::classicOperator(static_cast<ClassicOp>(pc->kind), operands);
}

// The method a call on an evaluated receiver runs, as the tree walker finds
// it; `receiver` none for a reference to another level's object.
[[gnu::noinline]] Error methodOfValue(Runtime& runtime, CallFrame& frame, const Value& subject, const MethodCall& call,
                                      PendingMethod& found, Object*& receiver)
{
    QM_TRY_ASSIGN(Object* const resolved, evaluation::receiverOf(runtime, frame, subject, *call.object));
    receiver = resolved;
    // The table of pending methods starts uninitialized, so the entry is cleared before the early
    // return. A null receiver with Error::None is a valid outcome, and MethodOf answers nil for
    // it.
    found = PendingMethod{nullptr, nullptr};
    if (!resolved) return Error::None;
    QM_TRY_ASSIGN(const evaluation::MethodTarget method,
                  evaluation::findMethod(runtime, frame, *resolved, call, call.object->kind == ExprKind::TraitQuery));
    found = PendingMethod{method.target, method.function};
    return Error::None;
}

// Expects the positional values in the first count registers and the named ones right after them,
// in the order of the call's names. With 2 positional and 2 named arguments, the named values are
// args[2] and args[3]. There may be at most kMaxNamedArgs names.
[[gnu::noinline]] Error callNamed(Runtime& runtime, CallFrame& frame, const CallSite& site, const LocalSlot* args,
                                  uint32_t count, Value& out)
{
    ArgumentValues positional(args, count);
    const List<NamedArg>& names = site.call->named;
    alignas(NamedValue) unsigned char bytes[sizeof(NamedValue) * Runtime::kMaxNamedArgs];
    auto* const named = reinterpret_cast<NamedValue*>(bytes);
    for (uint32_t i = 0; i < names.size(); ++i)
        std::construct_at(named + i, NamedValue{names[i].name, args[count + i].value});
    return runtime.runBody(frame.self, *site.function, positional.span(), std::span<const NamedValue>(named, names.size()),
                           out);
}

// Chooses the body for a later CallBody and leaves it in the pending table. The argument values
// are passed along because bodyTarget takes them for its choice, so they must be in their
// registers by now.
[[gnu::noinline]] Error findBody(Runtime& runtime, CallFrame& frame, const RegisterCode& code, const Instruction* pc,
                                 const LocalSlot* args, PendingMethod& found)
{
    setLine(frame, code, pc);
    const CallExpr& call = *code.sites[pc->slot].call;
    ArgumentValues positional(args, pc->c);
    QM_TRY_ASSIGN(const evaluation::BodyTarget body,
                  evaluation::bodyTarget(runtime, frame, *call.target, positional.span(), call));
    found = PendingMethod{body.self, body.function};
    return Error::None;
}

[[gnu::noinline]] Error callBody(Runtime& runtime, const CallSite& site, const PendingMethod& body,
                                 const LocalSlot* args, uint32_t count, Value& out)
{
    const CallExpr& call = *site.call;
    // A default body call with a check carries one extra leading argument that the body itself
    // does not get. With the values a, b, c it receives b and c. Such a call needs at least one
    // positional argument, because subspan(1) of an empty span is undefined.
    const bool skipsFirst = call.target->kind == CallTargetKind::DefaultBody && call.target->callee.defaultBody.check;
    ArgumentValues positional(args, count);
    const List<NamedArg>& names = call.named;
    alignas(NamedValue) unsigned char bytes[sizeof(NamedValue) * Runtime::kMaxNamedArgs];
    auto* const named = reinterpret_cast<NamedValue*>(bytes);
    for (uint32_t i = 0; i < names.size(); ++i)
        std::construct_at(named + i, NamedValue{names[i].name, args[count + i].value});
    const std::span<const Value> values = skipsFirst ? positional.span().subspan(1) : positional.span();
    return runtime.runBody(body.target, *body.function, values, std::span<const NamedValue>(named, names.size()), out);
}

// A struct's record with its keys, its values still to come, in the order the
// tree walker allocates them.
[[gnu::noinline]] Error recordStart(Runtime& runtime, const CallSite& site, Value& out)
{
    // The field names become the keys, and the values start as nil for RecordField to fill. The
    // register is written last, so a failed allocation leaves it as it was.
    const HostDecl& structure = *site.call->target->callee.record;
    const uint32_t count = structure.fields.size();
    QM_TRY_ASSIGN(RecordBody* const body, arena::allocateArray<RecordBody>(runtime.stringArena, 1));
    QM_TRY_ASSIGN(Value* const keys, arena::allocateArray<Value>(runtime.stringArena, count));
    QM_TRY_ASSIGN(Value* const values, arena::allocateArray<Value>(runtime.stringArena, count));
    for (uint32_t i = 0; i < count; ++i) {
        std::construct_at(keys + i, Value::ofString(structure.fields[i].name));
        std::construct_at(values + i);
    }
    std::construct_at(body, RecordBody{keys, count, values, count});
    out = Value::ofRecord(body);
    return Error::None;
}

[[gnu::noinline]] Error recordField(Runtime& runtime, const RegisterCode& code, const Instruction* pc,
                                    const LocalSlot* r)
{
    RecordBody& body = *r[pc->a].value.asRecord();
    Value value = r[pc->b].value;
    // Kind 0 converts the value to the field's declared type, and any other kind stores it as it
    // is. pc->d indexes both the declaration's fields and the record's values, which recordStart
    // laid out in the same order. A failed conversion returns before the record is touched.
    if (pc->kind == 0) {
        const FieldDecl& field = code.sites[pc->slot].call->target->callee.record->fields[pc->d];
        QM_TRY_ASSIGN(const Value coerced, value.coerce(field.type, runtime.stringArena));
        value = coerced;
    }
    body.values[pc->d] = value;
    return Error::None;
}

// Values of a new list or record, nil until the node's items run into them.
Result<Value*> nilValues(Runtime& runtime, uint32_t count)
{
    QM_TRY_ASSIGN(Value* const values, arena::allocateArray<Value>(runtime.stringArena, count));
    // Arena memory is raw, so each value is constructed at once. An item's expression may fail or
    // run other code while the list or record is only partly filled, and it must not hold unset
    // values then.
    for (uint32_t i = 0; i < count; ++i) std::construct_at(values + i);
    return values;
}

[[gnu::noinline]] Error newList(Runtime& runtime, uint32_t count, Value& out)
{
    QM_TRY_ASSIGN(Value* const items, nilValues(runtime, count));
    out = Value::ofList(items, count);
    return Error::None;
}

// A record body in the order the tree walker makes one: the body, its keys;
// its values later, once the keys ran.
[[gnu::noinline]] Error newRecord(Runtime& runtime, uint32_t keyCount, Value& out)
{
    QM_TRY_ASSIGN(RecordBody* const body, arena::allocateArray<RecordBody>(runtime.stringArena, 1));
    QM_TRY_ASSIGN(Value* const keys, nilValues(runtime, keyCount));
    // Until RecordValues runs there are no values: the pointer is null and the count 0. A SetValue
    // before that would write through null.
    std::construct_at(body, RecordBody{keys, keyCount, nullptr, 0});
    out = Value::ofRecord(body);
    return Error::None;
}

[[gnu::noinline]] Error recordValues(Runtime& runtime, uint32_t count, RecordBody& body)
{
    QM_TRY_ASSIGN(Value* const values, nilValues(runtime, count));
    body.values = values;
    body.valueCount = count;
    return Error::None;
}

inline void setLoopVariable(LocalSlot& variable, const Value& value)
{
    // The kind is reset on each round, so the loop body may assign any value to the variable and
    // the next round still starts the same way.
    variable.assigned = true;
    variable.kind = TypeKind::Other;
    evaluation::copyValue(variable.value, value);
}

// A script method found along the receiver's own class chain: the call site
// keeps it while the chain gains no method and the epoch holds.
inline void rememberMethod(const CallSite& site, const Object& receiver, const FnDecl* function, uint32_t epoch)
{
    // The receiver must have a class, which both callers check. Only the function is stored here;
    // its code is found when the call is made.
    site.receiverClass = receiver.cls;
    site.methodCount = receiver.cls->methodsAlongChain();
    site.epoch = epoch;
    site.seen = function;
}

} // namespace

Error run(Runtime& runtime, const RegisterCode& code, CallFrame& frame, Value& out)
{
    // The address of each handler, indexed by opcode, using the GNU labels-as-values extension.
    // The order must be that of Op: first the RR and RK pair of each binary operator, then the
    // Unless pairs, then the rest as listed.
    static const void* const kLabels[] = {
#define QM_BINARY_LABELS(name) &&op_##name##RR, &&op_##name##RK,
        QM_REGISTER_BINARY_OPS(QM_BINARY_LABELS)
#undef QM_BINARY_LABELS
#define QM_UNLESS_LABELS(name) &&op_Unless##name##RR, &&op_Unless##name##RK,
        QM_REGISTER_COMPARE_OPS(QM_UNLESS_LABELS)
#undef QM_UNLESS_LABELS
        &&op_Move, &&op_LoadK, &&op_Eval, &&op_Not, &&op_Negate, &&op_Truth, &&op_TruthJump, &&op_JumpIfTrue,
        &&op_JumpIfFalse, &&op_Jump, &&op_SetLine, &&op_CallFunction, &&op_CallResolved, &&op_MethodOfSelf,
        &&op_CallMethod, &&op_NativeFind, &&op_CallNative, &&op_InitLocal, &&op_StoreLocal, &&op_Store, &&op_Return, &&op_ReturnConstant,
        &&op_ReturnNil, &&op_RangePrepare, &&op_RangeStep, &&op_EachPrepare, &&op_EachStep, &&op_Fail,
        &&op_ClassicRR, &&op_ClassicRK, &&op_ClassicUnary, &&op_CompareIntRR, &&op_CompareIntRK, &&op_NotInt,
        &&op_TruthInt, &&op_ClassicVar, &&op_CallById, &&op_StoreInto, &&op_SelfVar, &&op_SelfValue,
        &&op_HostValue, &&op_ObjectByName, &&op_PathValue, &&op_Field, &&op_Index, &&op_TraitQuery, &&op_NewList,
        &&op_SetItem, &&op_NewRecord, &&op_RecordValues, &&op_SetKey, &&op_SetValue, &&op_MethodOf, &&op_StoreField,
        &&op_CallNamed, &&op_BodyFind, &&op_CallBody, &&op_RecordStart, &&op_RecordField,
    };
    // Catches an opcode added without a label or the reverse. Two labels in swapped places pass it
    // and would run the wrong handlers, so the order has to be compared by eye.
    static_assert(std::size(kLabels) == static_cast<size_t>(Op::Count));

    // Kept in a local for speed. The engine allocates its stack once and does not regrow it, so
    // the pointer stays good through nested calls.
    LocalSlot* const r = frame.locals;
    const Value* const k = code.constants.data();
    const Instruction* const start = code.code.data();
    const Instruction* pc = start;
    // MethodOf and BodyFind fill entries too. The table belongs to this one run, so a recursive
    // call cannot overwrite an entry that is still waiting for its arguments.
    PendingMethod pending[kMaxPending];  // filled by MethodOfSelf before CallMethod reads it

#define QM_DISPATCH() goto* kLabels[static_cast<uint8_t>(pc->op)]
// The loop that runs once makes the macro a single statement, so it can follow an if without
// braces.
#define QM_NEXT()      \
    do {               \
        ++pc;          \
        QM_DISPATCH(); \
    } while (0)
// Targets are absolute: 7 means the eighth instruction of the code, wherever the jump stands.
#define QM_JUMP(target)          \
    do {                         \
        pc = start + (target);   \
        QM_DISPATCH();           \
    } while (0)

    // From here control moves only from handler to handler. Nothing checks for the end of the
    // code, so every path through it must reach a return, a Fail or an error.
    QM_DISPATCH();

// One handler of each form: `right` is the right operand's register or constant.
#define QM_BINARY_HANDLER(label, name, right_operand)                                                         \
    label : {                                                                                                 \
        const Value& left = r[pc->b].value;                                                                   \
        const Value& right = right_operand;                                                                   \
        if (left.isInt() && right.isInt()) {                                                                  \
            (void)evaluation::intOperator(BinaryOp::name, left.asInt(), right.asInt(), false, r[pc->a].value); \
            QM_NEXT();                                                                                        \
        }                                                                                                     \
        QM_TRY(binaryOperator(runtime, frame, code, pc, left, right, r[pc->a].value));                        \
        QM_NEXT();                                                                                            \
    }
// The two forms differ only in what c means: a register in RR, an index into the constants in RK.
// The left operand is a register in both.
#define QM_BINARY_HANDLERS(name)                                  \
    QM_BINARY_HANDLER(op_##name##RR, name, r[pc->c].value)        \
    QM_BINARY_HANDLER(op_##name##RK, name, k[pc->c])
    QM_REGISTER_BINARY_OPS(QM_BINARY_HANDLERS)
#undef QM_BINARY_HANDLERS
#undef QM_BINARY_HANDLER

#define QM_UNLESS_HANDLER(label, name, right_operand)                                      \
    label : {                                                                              \
        const Value& left = r[pc->b].value;                                                \
        const Value& right = right_operand;                                                \
        bool truth = false;                                                                \
        if (left.isInt() && right.isInt()) {                                               \
            truth = compareInts(BinaryOp::name, left.asInt(), right.asInt());              \
        } else {                                                                           \
            QM_TRY(comparison(runtime, frame, code, pc, left, right, truth));              \
        }                                                                                  \
        if (!truth) QM_JUMP(pc->d);                                                        \
        QM_NEXT();                                                                         \
    }
#define QM_UNLESS_HANDLERS(name)                                     \
    QM_UNLESS_HANDLER(op_Unless##name##RR, name, r[pc->c].value)     \
    QM_UNLESS_HANDLER(op_Unless##name##RK, name, k[pc->c])
    QM_REGISTER_COMPARE_OPS(QM_UNLESS_HANDLERS)
#undef QM_UNLESS_HANDLERS
#undef QM_UNLESS_HANDLER

op_Move:
    evaluation::copyValue(r[pc->a].value, r[pc->b].value);
    QM_NEXT();
op_LoadK:
    evaluation::copyValue(r[pc->a].value, k[pc->d]);
    QM_NEXT();
op_Eval:
    // The walker evaluates the node on this same frame, so it reads and writes the same locals as
    // the registers.
    QM_TRY(runtime.evalInto(frame, *pc->node.expr, r[pc->a].value));
    QM_NEXT();
op_Not:
    r[pc->a].value = Value::ofBool(!evaluation::isTrue(r[pc->b].value));
    QM_NEXT();
op_Negate : {
    const Value operand = r[pc->b].value;
    if (operand.isInt()) {
        // Negated as unsigned so that the smallest int does not overflow: -2147483648 negates to
        // itself.
        r[pc->a].value = Value::ofInt(static_cast<int32_t>(0u - static_cast<uint32_t>(operand.asInt())));
        QM_NEXT();
    }
    setLine(frame, code, pc);
    QM_TRY(evaluation::negate(runtime, frame, operand, r[pc->a].value));
    QM_NEXT();
}
op_Truth:
    r[pc->a].value = Value::ofBool(evaluation::isTrue(r[pc->b].value));
    QM_NEXT();
op_TruthJump : {
    const bool truth = evaluation::isTrue(r[pc->b].value);
    // Serves the short-circuit operators. The truth is written before the jump, so a skipped right
    // operand leaves the answer in place. With the Or flag a true operand jumps, without it a
    // false one does: in "a and b" a false a jumps over b.
    r[pc->a].value = Value::ofTruth(truth, (pc->kind & kTruthJumpInt) != 0);
    if (truth == ((pc->kind & kTruthJumpOr) != 0)) {
        // A nonzero c asks for the line to be set on the jump as well, since the instructions
        // being skipped will not do it.
        if (pc->c != 0) setLine(frame, code, pc);
        QM_JUMP(pc->d);
    }
    QM_NEXT();
}
op_JumpIfTrue:
    if (evaluation::isTrue(r[pc->b].value)) QM_JUMP(pc->d);
    QM_NEXT();
op_JumpIfFalse:
    if (!evaluation::isTrue(r[pc->b].value)) QM_JUMP(pc->d);
    QM_NEXT();
op_Jump:
    QM_JUMP(pc->d);
op_SetLine:
    frame.line = pc->d;
    QM_NEXT();

op_CallFunction : {
    const CallSite& site = code.sites[pc->d];
    LocalSlot* const args = r + pc->b;
    const RegisterCode* const callee = calleeCode(runtime, site, *site.function);
    // The callee's window lies directly over the arguments: with b = 5, the caller's registers 5
    // and 6 become the callee's 0 and 1. Missing arguments rule this out, while surplus ones are
    // allowed and ignored.
    if (callee && callee->positionalBinding && pc->c >= callee->paramCount &&
        runtime.registerEngine.fits(args, callee->frameSize)) {
        // Written once the callee's window is done with (see CallById).
        QM_TRY(callInWindow(runtime, *callee, frame.self, args, r[pc->a].value));
        QM_NEXT();
    }
    Value result;
    QM_TRY(callThroughBody(runtime, frame.self, *site.function, args, pc->c, result));
    evaluation::copyValue(r[pc->a].value, result);
    QM_NEXT();
}
op_CallResolved:
    QM_TRY(callResolved(runtime, frame, code, pc, r));
    QM_NEXT();
op_MethodOfSelf : {
    const MethodCall& call = *pc->node.method;
    Object* const receiver = frame.self;
    // Without a self the walker makes the whole call from its node. The jump then skips the
    // instructions for the arguments and the CallMethod, which would otherwise run a second time.
    if (!receiver) {
        QM_TRY(evaluation::methodCall(runtime, frame, call, *call.object, r[pc->a].value));
        QM_JUMP(pc->d);
    }
    setLine(frame, code, pc);
    // A reference with a qualifier names an object of another level. The call answers nil and its
    // arguments are not evaluated.
    if (!receiver->reference.qualifier.empty()) {
        r[pc->a].value = Value::nil();
        QM_JUMP(pc->d);
    }
    PendingMethod& found = pending[pc->c];
    const CallSite& site = code.sites[pc->b];
    // The remembered method holds while the class, the epoch and the number of methods along the
    // chain are all unchanged. The target is the present receiver, not the object seen before, so
    // objects of one class share the entry.
    if (receiver->cls == site.receiverClass && site.epoch == runtime.epoch &&
        receiver->cls->methodsAlongChain() == site.methodCount) {
        found = PendingMethod{receiver, site.seen};
        QM_NEXT();
    }
    QM_TRY(methodOf(runtime, frame, *receiver, call, found));
    // Only a script method found on the receiver itself is kept. Had the search ended at another
    // object, the receiver's class alone would not decide the answer.
    if (found.function && found.target == receiver && found.function->isScript && receiver->cls) {
        rememberMethod(site, *receiver, found.function, runtime.epoch);
    }
    if (!found.function) {
        // callNativeMethod gets the call's node rather than registers, so the argument
        // instructions are jumped over.
        QM_TRY(runtime.callNativeMethod(frame, *receiver, call, r[pc->a].value));
        QM_JUMP(pc->d);
    }
    QM_NEXT();
}
op_CallMethod : {
    const CallSite& site = code.sites[pc->d];
    const PendingMethod& method = pending[site.pending];
    LocalSlot* const args = r + pc->b;
    // Set again although the lookup set it, because evaluating the arguments in between may have
    // moved the frame's line.
    setLine(frame, code, pc);
    Value result;
    if (!site.method->named.empty()) {
        QM_TRY(callWithNamed(runtime, frame, method, *site.method, args, pc->c, result));
    } else {
        const RegisterCode* const callee = calleeCode(runtime, site, *method.function);
        if (callee && callee->positionalBinding && pc->c >= callee->paramCount &&
            runtime.registerEngine.fits(args, callee->frameSize)) {
            QM_TRY(callInWindow(runtime, *callee, method.target, args, r[pc->a].value));
            QM_NEXT();
        } else {
            QM_TRY(callThroughBody(runtime, method.target, *method.function, args, pc->c, result));
        }
    }
    evaluation::copyValue(r[pc->a].value, result);
    QM_NEXT();
}

op_NativeFind : {
    const CallSite& site = code.sites[pc->d];
    // Fails on a missing native without touching any arguments. CallNative asks again, because
    // code that ran in between may have moved the epoch.
    if (!nativeOf(runtime, site)) return noNative(runtime, frame, code, pc, site);
    QM_NEXT();
}
op_CallNative : {
    const CallSite& site = code.sites[pc->d];
    const NativeEntry* const native = nativeOf(runtime, site);
    if (!native) return noNative(runtime, frame, code, pc, site);
    alignas(Value) unsigned char bytes[sizeof(Value) * Runtime::kMaxArgs];
    Value* const args = reinterpret_cast<Value*>(bytes);
    const LocalSlot* const from = r + pc->b;
    // convertArguments changes the values in place, so it works on copies and the registers keep
    // the originals.
    for (uint32_t i = 0; i < pc->c; ++i) evaluation::copyValue(*std::construct_at(args + i), from[i].value);
    evaluation::convertArguments(*native, args, pc->c);
    const NativeResult result = evaluation::invokeNative(runtime, frame.self, *native, args, pc->c);
    // The line is needed only for the failure message, so a successful call does not pay for
    // setting it.
    if (result.error != Error::None) {
        setLine(frame, code, pc);
        return evaluation::nativeFailure(runtime, frame, site.call->name, result.error);
    }
    Value& answer = r[pc->a].value;
    evaluation::copyValue(answer, result.value);
    // Some natives report a truth as an int. A result of 5 becomes a plain true, in the form that
    // classic or script code uses.
    if (native->answersBool && answer.isInt()) answer = Value::ofTruth(answer.asInt() != 0, code.classic);
    QM_NEXT();
}
op_InitLocal : {
    LocalSlot& slot = r[pc->a];
    slot.assigned = true;
    slot.kind = static_cast<TypeKind>(pc->kind);
    // The slot starts with the zero of its declared kind. A declaration inside a loop resets its
    // local each time it is executed.
    slot.value = evaluation::zeroOf(slot.kind);
    QM_NEXT();
}
op_StoreLocal : {
    LocalSlot& slot = r[pc->a];
    // The inline store is right only when no conversion is needed: the slot takes anything, or the
    // value already has its kind. Everything else goes to runtime.store, which converts the value
    // or reports the error.
    if (slot.kind == TypeKind::Other || evaluation::fitsKind(r[pc->b].value, slot.kind)) {
        evaluation::copyValue(slot.value, r[pc->b].value);
        QM_NEXT();
    }
    setLine(frame, code, pc);
    Value stored;
    QM_TRY(runtime.store(frame, *pc->node.assignment, r[pc->b].value, stored));
    QM_NEXT();
}
op_Store : {
    setLine(frame, code, pc);
    // The value as stored is not wanted here; StoreInto is the form that keeps it.
    Value stored;
    QM_TRY(runtime.store(frame, *pc->node.assignment, r[pc->b].value, stored));
    QM_NEXT();
}
op_Return:
    // out may be a register of the caller that lies inside this window, so it is written as the
    // very last step, after which nothing here is read.
    evaluation::copyValue(out, r[pc->b].value);
    return Error::None;
op_ReturnConstant:
    evaluation::copyValue(out, k[pc->d]);
    return Error::None;
op_ReturnNil:
    // Answers with whatever the frame holds as its return value, which is not necessarily nil.
    out = frame.returnValue;
    return Error::None;

op_RangePrepare : {
    const Value& first = r[pc->b].value;
    const Value& end = r[pc->c].value;
    if (!first.isInt() || !end.isInt()) {
        setLine(frame, code, pc);
        return evaluation::failRange(runtime, frame, first, end);
    }
    // The counter goes to a and the excluded end to a + 1. A range from 0 to 3 runs the body with
    // 0, 1 and 2. If the first value is not below the end, the body is skipped and the loop
    // variable keeps what it had.
    r[pc->a].value = first;
    r[pc->a + 1].value = end;
    if (first.asInt() >= end.asInt()) QM_JUMP(pc->d);
    setLoopVariable(r[pc->slot], first);
    QM_NEXT();
}
op_RangeStep : {
    LocalSlot* const counter = r + pc->a;
    // Counts in the hidden register, so assigning to the loop variable in the body does not change
    // the number of rounds. Adding 1 cannot overflow, as the counter is below the end, itself an
    // int.
    const int32_t next = counter[0].value.asInt() + 1;
    if (next < counter[1].value.asInt()) {
        // Only the payload changes; the tag has been that of an int since RangePrepare.
        counter[0].value.payload.scalar.low = static_cast<uint32_t>(next);
        LocalSlot& variable = r[pc->slot];
        variable.assigned = true;
        variable.kind = TypeKind::Other;
        variable.value = Value::ofInt(next);
        QM_JUMP(pc->d);
    }
    QM_NEXT();
}
op_EachPrepare : {
    const Value& iterable = r[pc->b].value;
    Value* items = nullptr;
    uint64_t count = 0;
    if (iterable.isList()) {
        items = iterable.payload.list.items;
        count = iterable.payload.list.count;
    } else if (iterable.isRecord()) {
        // A loop over a record walks its keys, not its values.
        items = iterable.asRecord()->keys;
        count = iterable.asRecord()->keyCount;
    } else {
        setLine(frame, code, pc);
        return evaluation::failForOver(runtime, frame, iterable);
    }
    // The items and their count, then the index, kept where no script reads them.
    r[pc->a].value.payload.list = ListPayload{items, count};
    r[pc->a + 1].value.payload.scalar = ScalarPayload{0, 0};
    if (count == 0) QM_JUMP(pc->d);
    setLoopVariable(r[pc->slot], items[0]);
    QM_NEXT();
}
op_EachStep : {
    LocalSlot* const hidden = r + pc->a;
    // Prepare has already handed out item 0. For 3 items this gives 1 and 2, and at 3 it falls
    // through to the instruction after the loop. The count was fixed when the loop began.
    const uint64_t next = hidden[1].value.payload.scalar.low + 1;
    if (next < hidden[0].value.payload.list.count) {
        hidden[1].value.payload.scalar.low = next;
        setLoopVariable(r[pc->slot], hidden[0].value.payload.list.items[next]);
        QM_JUMP(pc->d);
    }
    QM_NEXT();
}
op_Fail:
    return evaluation::failStatement(runtime, frame, *pc->node.fail);

// Addition of two ints is tested ahead of the switch in classicInts. Mixed operands and operators
// that classicInts refuses go to classicOperator. No branch can fail, so none sets a line.
#define QM_CLASSIC_HANDLER(label, right_operand)                                                                  \
    label : {                                                                                                     \
        const Value& left = r[pc->b].value;                                                                       \
        const Value& right = right_operand;                                                                       \
        if (left.isInt() && right.isInt()) {                                                                      \
            if (pc->kind == static_cast<uint8_t>(ClassicOp::Add)) {                                               \
                r[pc->a].value = Value::ofInt(static_cast<int32_t>(static_cast<uint32_t>(left.asInt()) +          \
                                                                   static_cast<uint32_t>(right.asInt())));        \
                QM_NEXT();                                                                                        \
            }                                                                                                     \
            if (classicInts(static_cast<ClassicOp>(pc->kind), left.asInt(), right.asInt(), r[pc->a].value))       \
                QM_NEXT();                                                                                        \
        }                                                                                                         \
        classicOperands(pc, left, right, r[pc->a].value);                                                         \
        QM_NEXT();                                                                                                \
    }
    QM_CLASSIC_HANDLER(op_ClassicRR, r[pc->c].value)
    QM_CLASSIC_HANDLER(op_ClassicRK, k[pc->c])
#undef QM_CLASSIC_HANDLER
op_ClassicUnary:
    // Passes nil as the unused second operand, so unary operators share the out-of-line path of
    // the binary ones.
    classicOperands(pc, r[pc->b].value, Value::nil(), r[pc->a].value);
    QM_NEXT();

// Differs from the plain comparisons in its answer for two ints, which is 1 or 0 instead of a
// bool. Other operands get the answer that runtime.binaryOp gives.
#define QM_COMPARE_INT_HANDLER(label, right_operand)                                                             \
    label : {                                                                                                    \
        const Value& left = r[pc->b].value;                                                                      \
        const Value& right = right_operand;                                                                      \
        if (left.isInt() && right.isInt()) {                                                                     \
            r[pc->a].value =                                                                                     \
                Value::ofInt(compareInts(static_cast<BinaryOp>(pc->kind), left.asInt(), right.asInt()) ? 1 : 0); \
            QM_NEXT();                                                                                           \
        }                                                                                                        \
        QM_TRY(binaryOperator(runtime, frame, code, pc, left, right, r[pc->a].value));                           \
        QM_NEXT();                                                                                               \
    }
    QM_COMPARE_INT_HANDLER(op_CompareIntRR, r[pc->c].value)
    QM_COMPARE_INT_HANDLER(op_CompareIntRK, k[pc->c])
#undef QM_COMPARE_INT_HANDLER
op_NotInt:
    r[pc->a].value = Value::ofInt(evaluation::isTrue(r[pc->b].value) ? 0 : 1);
    QM_NEXT();
op_TruthInt:
    r[pc->a].value = Value::ofInt(evaluation::isTrue(r[pc->b].value) ? 1 : 0);
    QM_NEXT();
op_ClassicVar:
    QM_TRY(evaluation::classicVariable(runtime, frame, pc->node.expr->classicVar, r[pc->a].value));
    QM_NEXT();
op_CallById : {
    const CallSite& site = code.sites[pc->d];
    Object* const self = frame.self;
    LocalSlot* const args = r + pc->b;
    const RegisterCode* const callee = site.seenCode;
    // Three ways are tried, the cheapest first: the remembered method in a window, the remembered
    // native, then the full call by name, which refreshes the site. Every stamp must match before
    // the remembered code is used, and callee must be tested before its fields are read.
    if (callee && self && self->cls == site.receiverClass && site.epoch == runtime.epoch &&
        site.generation == runtime.generation && pc->c >= callee->paramCount &&
        self->cls->methodsAlongChain() == site.methodCount && runtime.registerEngine.fits(args, callee->frameSize) &&
        bindsInPlace(*callee, args)) {
        // The answer is written once the callee's window is done with, so it
        // may go straight to its register even where that window overlaps.
        QM_TRY(callClassicInWindow(runtime, *callee, self, args, r[pc->a].value));
        QM_NEXT();
    }
    if (site.native && site.epoch == runtime.epoch && site.generation == runtime.generation) {
        const Class* const cls = self ? self->cls : nullptr;
        // A call without a self matches a site that was remembered without one. The method count
        // is compared only when there is a class to ask.
        if (cls == site.receiverClass && (!cls || cls->methodsAlongChain() == site.methodCount)) {
            QM_TRY(nativeById(runtime, frame, site, args, pc->c, r[pc->a].value));
            QM_NEXT();
        }
    }
    Value result;
    QM_TRY(callByIdOnce(runtime, frame, code, pc, site, args, result));
    evaluation::copyValue(r[pc->a].value, result);
    QM_NEXT();
}
op_SelfVar : {
    const SelfVarExpr& variable = pc->node.expr->selfVar;
    if (Object* const self = frame.self) {
        // Only a variable held by self is read inline. When there is no self or it has no such
        // variable, selfVariable decides the result, and the line is set first in case that fails.
        if (const VarSlot* const slot = self->varById(variable.nameId)) {
            evaluation::copyValue(r[pc->a].value, slot->value);
            QM_NEXT();
        }
    }
    setLine(frame, code, pc);
    QM_TRY(evaluation::selfVariable(runtime, frame, variable, r[pc->a].value));
    QM_NEXT();
}
op_SelfValue:
    r[pc->a].value = frame.self ? frame.self->asValue() : Value::nil();
    QM_NEXT();
op_HostValue:
    r[pc->a].value = frame.self && frame.self->owner ? frame.self->owner->asValue() : Value::nil();
    QM_NEXT();
op_ObjectByName : {
    // Looked up by name each time it is executed and not kept at the site, so it follows objects
    // that come and go. An unknown name gives nil.
    Object* const object = runtime.findObject(pc->node.expr->objectByName.name);
    r[pc->a].value = object ? object->asValue() : Value::nil();
    QM_NEXT();
}
op_PathValue:
    r[pc->a].value = Value::ofString(runtime.stripEnumPrefix(pc->node.expr->path.text));
    QM_NEXT();
op_Field : {
    const FieldExpr& node = pc->node.expr->field;
    const Value& holder = r[pc->b].value;
    // The inline read needs an unqualified object and kind 0. A holder of another type, a
    // reference to another level and a variable that is not there all go to fieldOf.
    if (const Object* const object = Object::fromValue(holder);
        object && pc->kind == 0 && object->reference.qualifier.empty()) {
        if (const VarSlot* const slot = object->varById(node.nameId)) {
            evaluation::copyValue(r[pc->a].value, slot->value);
            QM_NEXT();
        }
    }
    setLine(frame, code, pc);
    QM_TRY(evaluation::fieldOf(runtime, frame, node, holder, r[pc->a].value));
    QM_NEXT();
}
op_Index : {
    const Value& container = r[pc->b].value;
    const Value& index = r[pc->c].value;
    // The index is tested for being negative before it is widened to unsigned, or -1 would turn
    // into a huge number. In a list of 3, index 2 is read inline, while 3, -1 and non-int indexes
    // go to indexOf.
    if (container.isList() && index.isInt() && index.asInt() >= 0 &&
        static_cast<uint64_t>(index.asInt()) < container.payload.list.count) {
        evaluation::copyValue(r[pc->a].value, container.payload.list.items[index.asInt()]);
        QM_NEXT();
    }
    setLine(frame, code, pc);
    QM_TRY(evaluation::indexOf(runtime, frame, container, index, r[pc->a].value));
    QM_NEXT();
}
op_TraitQuery:
    setLine(frame, code, pc);
    QM_TRY(evaluation::traitQueryOf(runtime, frame, pc->node.expr->traitQuery, r[pc->b].value, r[pc->a].value));
    QM_NEXT();
op_NewList:
    QM_TRY(newList(runtime, pc->d, r[pc->a].value));
    QM_NEXT();
op_SetItem:
    // Register a must still hold the list that NewList made, and d must be below its count;
    // neither is checked here.
    evaluation::copyValue(r[pc->a].value.payload.list.items[pc->d], r[pc->b].value);
    QM_NEXT();
op_NewRecord:
    QM_TRY(newRecord(runtime, pc->d, r[pc->a].value));
    QM_NEXT();
op_RecordValues:
    // Has to run after NewRecord and before the first SetValue, since it supplies the array that
    // SetValue writes to.
    QM_TRY(recordValues(runtime, pc->d, *r[pc->a].value.asRecord()));
    QM_NEXT();
op_SetKey:
    evaluation::copyValue(r[pc->a].value.asRecord()->keys[pc->d], r[pc->b].value);
    QM_NEXT();
op_SetValue:
    evaluation::copyValue(r[pc->a].value.asRecord()->values[pc->d], r[pc->b].value);
    QM_NEXT();
op_MethodOf : {
    const MethodCall& call = *pc->node.method;
    const CallSite& site = code.sites[pc->b];
    PendingMethod& found = pending[pc->c];
    // The receiver was evaluated into register slot, since b holds the site, c the pending entry
    // and d the jump target. Unlike self it may be any value, so the class is checked for null
    // before it is compared.
    Object* receiver = Object::fromValue(r[pc->slot].value);
    if (receiver && receiver->cls && receiver->cls == site.receiverClass && site.epoch == runtime.epoch &&
        receiver->reference.qualifier.empty() && receiver->cls->methodsAlongChain() == site.methodCount) {
        found = PendingMethod{receiver, site.seen};
        QM_NEXT();
    }
    setLine(frame, code, pc);
    QM_TRY(methodOfValue(runtime, frame, r[pc->slot].value, call, found, receiver));
    if (!receiver) {
        r[pc->a].value = Value::nil();
        QM_JUMP(pc->d);
    }
    // Methods reached through a trait query are not remembered: they are searched with a different
    // flag, and the receiver's class alone does not settle them.
    if (found.function && found.target == receiver && found.function->isScript && receiver->cls &&
        call.object->kind != ExprKind::TraitQuery) {
        rememberMethod(site, *receiver, found.function, runtime.epoch);
    }
    if (!found.function) {
        QM_TRY(runtime.callNativeMethod(frame, *receiver, call, r[pc->a].value));
        QM_JUMP(pc->d);
    }
    QM_NEXT();
}
op_StoreField : {
    setLine(frame, code, pc);
    Value stored;
    // The holder comes from register c and the new value from b, both already evaluated by earlier
    // instructions.
    QM_TRY(runtime.storeField(frame, *pc->node.assignment, &r[pc->c].value, r[pc->b].value, stored));
    QM_NEXT();
}
op_CallNamed : {
    Value result;
    QM_TRY(callNamed(runtime, frame, code.sites[pc->d], r + pc->b, pc->c, result));
    evaluation::copyValue(r[pc->a].value, result);
    QM_NEXT();
}
op_BodyFind : {
    // The pending entry is numbered by kind here, as slot holds the site, c the argument count and
    // d the jump target. CallBody has no jump and takes its site from d, but must use the same
    // kind to find this entry.
    PendingMethod& found = pending[pc->kind];
    QM_TRY(findBody(runtime, frame, code, pc, r + pc->b, found));
    if (!found.function) {
        r[pc->a].value = Value::nil();
        QM_JUMP(pc->d);
    }
    QM_NEXT();
}
op_CallBody : {
    Value result;
    QM_TRY(callBody(runtime, code.sites[pc->d], pending[pc->kind], r + pc->b, pc->c, result));
    evaluation::copyValue(r[pc->a].value, result);
    QM_NEXT();
}
op_RecordStart:
    QM_TRY(recordStart(runtime, code.sites[pc->d], r[pc->a].value));
    QM_NEXT();
op_RecordField:
    QM_TRY(recordField(runtime, code, pc, r));
    QM_NEXT();
op_StoreInto : {
    setLine(frame, code, pc);
    Value stored;
    QM_TRY(runtime.store(frame, *pc->node.assignment, r[pc->b].value, stored));
    // The result is the value as stored, which may differ from the one assigned if the store
    // converted it.
    evaluation::copyValue(r[pc->a].value, stored);
    QM_NEXT();
}

#undef QM_DISPATCH
#undef QM_NEXT
#undef QM_JUMP
}

} // namespace qm::registers
