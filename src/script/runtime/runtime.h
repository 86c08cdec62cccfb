// The script runtime of one world: classes, objects, natives and engine hooks,
// the arenas script values live in, the errors, the call depth, and the
// interpreter that runs script and compiled classic functions over the parse
// tree (expressions in eval*.cpp, statements in exec.cpp, places in
// runtime_store.cpp, trait tests in runtime_traits.cpp, calls in
// eval_call.cpp, methods in invoke.cpp and lifecycle.cpp, engine events in
// events.cpp, subscriptions in subscriptions.cpp).
//
// Errors follow one rule: a script error is ScriptFault with its file, message
// and line in lastError; OutOfMemory and deeper codes pass up unchanged.
#pragma once

#include "platform/result.h"
#include "script/front/ast.h"
#include "script/runtime/call_frame.h"
#include "script/runtime/event_cache.h"
#include "script/runtime/classic_compiler.h"
#include "script/runtime/hooks.h"
#include "script/runtime/lifecycle.h"
#include "script/runtime/native.h"
#include "script/values/names.h"
#include "script/runtime/object.h"
#include "script/runtime/register_code.h"
#include "script/runtime/runtime_checker.h"
#include "script/runtime/runtime_class.h"
#include "script/runtime/subscription_list.h"
#include "script/values/script_error.h"
#include "script/values/value.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

// How a statement list ended.
enum class Control : uint8_t { Normal = 0, Return = 1, Break = 2, Continue = 3 };

// An error ends every list it passes through, so an Error converts to the
// result that carries it.
struct ExecResult {
    constexpr ExecResult() = default;
    constexpr ExecResult(Error error, Control control = Control::Normal) : error(error), control(control) {}

    Error error = Error::None;
    Control control = Control::Normal;
};

// A named argument of a call, evaluated.
struct NamedValue {
    std::string_view name;
    Value value;
};

struct TraitMethod;

struct Runtime {
    // Calls nested deeper than this fail with StackOverflow.
    static constexpr uint32_t kMaxDepth = 64;
    // Positional arguments a call evaluates into its fixed storage.
    static constexpr uint32_t kMaxArgs = 32;
    static constexpr uint32_t kMaxNamedArgs = 16;
    // Functions with more locals take their slots from `allocator`.
    static constexpr uint32_t kFixedLocals = 16;

    using NameCounts = std::pmr::unordered_map<std::string_view, uint32_t>;

    // Both arenas and the slot allocator draw on `upstream`, the world's allocator.
    explicit Runtime(std::pmr::memory_resource& upstream = *std::pmr::get_default_resource());
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Keeps the string arena's blocks when the arena is released, so a level
    // that releases it between calls reuses warm memory instead of asking the
    // world's allocator again.
    std::pmr::unsynchronized_pool_resource stringBlocks;

    // ---- state (the fields of the record, in order)
    ScriptError loadError;
    // Filled while the checker lives in the runtime; Runtimes of one game may
    // share one checker (and the parse trees it holds), read-only.
    std::shared_ptr<CheckerState> checker;
    std::pmr::monotonic_buffer_resource stringArena;  // every text and list the interpreter makes
    struct {
        void* context = nullptr;
        std::string_view (*resolve)(void* context, std::string_view name) = nullptr;
        // Why the last answer was empty when the text exists but could not
        // be had (StreamTooLong, OutOfMemory); set by the resolver, cleared by its caller.
        Error failure = Error::None;
    } nameResolver;
    std::unordered_map<std::string_view, Class*> classes;  // keyed by texts that live as long as the runtime
    std::vector<Object*> objects;                            // in creation order
    std::unordered_map<std::string_view, Object*> objectNames;  // lower-cased name
    std::pmr::unordered_map<names::NameId, NativeEntry> natives;  // in the world's memory, like the nativeScriptNames
    std::pmr::unordered_map<std::string_view, names::NameId> nativeScriptNames;
    std::unordered_set<names::NameId> scriptFunctionIds;
    Object* currentObject = nullptr;
    std::pmr::monotonic_buffer_resource classArena;  // classes, objects, compiled functions, escaped values
    NameCounts unmatchedCalls;
    NameCounts missingVariables;
    uint64_t outerCalls = 0;
    std::pmr::memory_resource* allocator;            // temporary buffers: local slots past the fixed ones
    const void* blockFieldHook = nullptr;            // handed to the checker; not read here
    std::span<const std::string_view> abilityNames;  // likewise
    ScriptError lastError;
    void* fieldHookContext = nullptr;
    hooks::EngineFieldRead engineFieldRead = nullptr;
    bool fieldHooksInstalled = false;
    hooks::StringToInt stringToInt = nullptr;
    void* methodHookContext = nullptr;
    hooks::NativeMethod nativeMethod = nullptr;
    bool methodHookInstalled = false;
    hooks::NativeComponentCall nativeComponentCall = nullptr;
    std::pmr::unordered_map<MemoKey, MemoEntry*, MemoKeyHash> memo;  // flattened lifecycle functions
    // The stand-ins for objects of other levels that saved references name,
    // by lower-cased "level::name" (keys in classArena), all of the class
    // "far", which is made with the first of them.
    Class* farClass = nullptr;
    std::unordered_map<std::string_view, Object*> farPlaceholders;
    SubscriptionList subscriptions;                                   // in the order they were added
    uint32_t depth = 0;
    uint32_t generation = 0;
    uint32_t emitDepth = 0;
    bool memoLifecycle = true;
    bool inNative = false;

    // The classic compiler, installed by the world (classic methods do not run without it).
    ClassicCompiler classicCompiler;

    // Checked script functions run as register code unless this forces the
    // tree walker; both give the same values, errors, lines and output.
    bool treeWalker = registers::treeWalkerByDefault();
    registers::Engine registerEngine;
    // Changes whenever a native is registered or the classic generation
    // moves: what register code remembers of natives, and engine events of
    // methods, holds while it is the same. Methods enter class maps directly,
    // so what is remembered of a class also checks the chain's method count.
    uint32_t epoch = 0;
    // The methods that answered engine events, by event and class.
    EventCache eventAnswers;

    // Entry points that the engine calls hold this while they run; the holder
    // that starts an outermost call releases what the previous outermost call
    // left in stringArena. An answer the engine keeps therefore lives until
    // the engine's next call into the runtime; one it keeps longer, or passes
    // back in as an argument of a later call, it copies first.
    class OuterCall {
    public:
        explicit OuterCall(Runtime& runtime) : runtime_(runtime)
        {
            if (runtime_.outerHolds_++ == 0) runtime_.releaseScratch();
        }
        ~OuterCall() { --runtime_.outerHolds_; }
        OuterCall(const OuterCall&) = delete;
        OuterCall& operator=(const OuterCall&) = delete;

    private:
        Runtime& runtime_;
    };

    // Where values that outlive a call are kept: objects, their variables, classes.
    std::pmr::memory_resource& worldArena() { return classArena; }

    // ---- engine hooks: each set with its context word, marked installed. The
    // interpreter calls them on every engine-field read and native method
    // call, so they stay a context word and plain function pointers.
    void installFieldHooks(void* context, hooks::EngineFieldRead reader, hooks::StringToInt converter)
    {
        fieldHookContext = context;
        engineFieldRead = reader;
        stringToInt = converter;
        fieldHooksInstalled = true;
    }
    void installMethodHook(void* context, hooks::NativeMethod method)
    {
        methodHookContext = context;
        nativeMethod = method;
        methodHookInstalled = true;
    }

    // ---- objects, classes and natives
    // The object of that name, ASCII case-insensitively; the first created wins.
    Object* findObject(std::string_view name) const;
    // Appends the object to the objects list and enters its name unless taken.
    Status registerObject(Object& object);
    // A new class in classArena (not entered in `classes`).
    Result<Class*> makeClass(std::string_view name, Class* parent);
    // Enters a native under its classic name's id (replacing one of the same
    // id) and, unless classic-only, its script-side name (or classic name)
    // when no earlier registration holds that key. The classic name and the
    // descriptor's texts are constant texts that outlive the runtime.
    Status registerNative(std::string_view classicName, void* context, NativeFn fn,
                          const NativeDescriptor& descriptor);

    // ---- errors: ScriptFault with the message in lastError at the frame's file and line
    Error fail(const CallFrame& frame, std::string_view message);
    // The parts joined in stringArena, then `fail`; OutOfMemory when they do not fit.
    Error failWith(const CallFrame& frame, std::initializer_list<std::string_view> parts);
    Error failNoVariable(const CallFrame& frame, std::string_view name);
    // a + ": " + b + " is not " + c
    Error failIsNot(const CallFrame& frame, std::string_view a, std::string_view b, std::string_view c);
    // The printed form of a value, in stringArena.
    Result<std::string_view> printed(const Value& value);
    // One more call of the name in the map; the key is the caller's text itself.
    Status countName(NameCounts& counts, std::string_view name);

    // ---- values
    // The binary operators with their checks, messages, concatenation and truth values.
    Error binaryOp(const CallFrame& frame, BinaryOp op, const Value& left, const Value& right, Value& out);

    // ---- evaluation and execution
    Result<Value> eval(CallFrame& frame, const Expr& expr);
    Error evalInto(CallFrame& frame, const Expr& expr, Value& out);
    ExecResult execBlock(CallFrame& frame, const StmtList& statements);
    // Writes an evaluated value into the assignment's place; gives the value stored.
    Error store(CallFrame& frame, const Assignment& assignment, const Value& value, Value& out);
    // The same with a field target's object already evaluated into `holder`
    // (none: evaluated here, after the value).
    Error storeField(CallFrame& frame, const Assignment& assignment, const Value* holder, const Value& value,
                     Value& out);
    Result<Object*> asObject(const CallFrame& frame, const Value& value);

    // ---- trait tests
    bool valueIs(const Value& value, const TraitRef& trait) const;
    bool hasTraitRef(const Object& object, const TraitRef& trait) const;

    // ---- running functions
    // Runs a function on `self` with positional values and named arguments:
    // binding, defaults, declared types and trait checks, then the body.
    Error runBody(Object* self, const FnDecl& function, std::span<const Value> positional,
                  std::span<const NamedValue> named, Value& out);
    // Evaluates the named arguments in the caller's frame, then runBody.
    Error runWithNamed(CallFrame& frame, Object* self, const FnDecl& function, std::span<const Value> positional,
                       const List<NamedArg>& named, std::string_view name, Value& out);
    // A call by name whose target the checker resolved.
    Error callResolved(CallFrame& frame, const CallTarget& target, std::span<const Value> positional,
                       const CallExpr& call, Value& out);
    // A call by name without resolution (classic code): self's class chain,
    // then the natives (a "bool(" native's int answer a truth value of the
    // caller's language); anything else counts the name and gives the int 0.
    Error callById(CallFrame& frame, names::NameId id, std::string_view name, std::span<const Value> args,
                   Value& out);
    // The expressions evaluated in order into an array in stringArena.
    Result<std::span<Value>> evalArgs(CallFrame& frame, const ExprList& expressions);
    // The native-method fallback of a method call.
    Error callNativeMethod(CallFrame& frame, Object& object, const MethodCall& call, Value& out);
    // The function a class method runs: a script method's own declaration; a
    // classic method's cached function while its generation is current, else
    // the classic compiler's, cached unless it says otherwise.
    Result<FnDecl*> compileClassic(ClassMethod& method);
    // How classic code may call the id: all false for a name that classic
    // classes define as a function or that no native has.
    NativeCallInfo nativeCallInfo(names::NameId id) const;
    // The class of a classic class file through the installed classic layer;
    // ScriptNotFound without one.
    Result<Class*> classicClass(std::string_view fileName);
    // The text without an enum's qualification: "E::V" gives "V" when E (or
    // m::E) is a registered enum, and the text itself otherwise.
    std::string_view stripEnumPrefix(std::string_view text) const;

    // ---- methods of objects
    // The method of the object's class chain with that id (a script method
    // only under a byte-equal name), else a component's; run with the
    // arguments. Unanswered when neither has it.
    CallResult callMethod(Object& object, names::NameId id, std::string_view name, std::span<const Value> args);
    // Runs a class method on the object with positional arguments: the depth
    // limit, compilation, and the replay of flattened lifecycle functions.
    Error invoke(Object& object, ClassMethod& method, std::span<const Value> args, Value& out);

    // ---- engine events
    // Runs the method on every component of the hosts that may answer, in
    // attach order, and folds the answers by the method's combine mode. A
    // chain method's answers are written into the last argument.
    CallResult callEvent(std::span<Object* const> hosts, const TraitMethod& method, std::span<Value> args);
    CallResult callEvent(Object& host, const TraitMethod& method, std::span<Value> args)
    {
        Object* const hosts[] = {&host};
        return callEvent(hosts, method, args);
    }
    // Records that the component's method wants to hear the event. Gives
    // whether a subscription was added (an equal one may exist); fails with
    // NotInComponent, NoSuchMethod or OutOfMemory.
    Result<bool> subscribe(Object& component, std::string_view event, std::string_view methodName);

private:
    void releaseScratch();

    uint32_t outerHolds_ = 0;
    std::string lastErrorText_;  // keeps lastError's texts across a scratch release
};

} // namespace qm
