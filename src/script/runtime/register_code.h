// Register code: a checked script function or a compiled classic function,
// compiled on its first call into a flat array of operations over one window
// of registers (its local slots followed by temporaries), and the machine
// that runs it. The tree walker
// (eval*.cpp, exec.cpp) stays the reference: every failure runs its code out
// of line, a node the compiler does not handle becomes one operation that
// runs the tree walker in place over the same registers, and
// Runtime::treeWalker forces the walker everywhere.
#pragma once

#include "platform/result.h"
#include "script/front/ast_decl.h"
#include "script/runtime/call_frame.h"
#include "script/values/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace qm {

struct Runtime;
struct ClassMethod;
struct NativeEntry;
struct Class;

namespace registers {

// Operations. XX(name) for every arithmetic and comparison operator, in RR
// (two registers) and RK (register and constant) forms; the Unless forms
// compare and jump when the comparison is false.
#define QM_REGISTER_BINARY_OPS(XX) XX(Add) XX(Sub) XX(Mul) XX(Div) XX(Mod) XX(Eq) XX(Ne) XX(Lt) XX(Le) XX(Gt) XX(Ge)
#define QM_REGISTER_COMPARE_OPS(XX) XX(Eq) XX(Ne) XX(Lt) XX(Le) XX(Gt) XX(Ge)

enum class Op : uint8_t {
#define QM_BINARY_PAIR(name) name##RR, name##RK,
    QM_REGISTER_BINARY_OPS(QM_BINARY_PAIR)
#undef QM_BINARY_PAIR
#define QM_UNLESS_PAIR(name) Unless##name##RR, Unless##name##RK,
    QM_REGISTER_COMPARE_OPS(QM_UNLESS_PAIR)
#undef QM_UNLESS_PAIR
    Move,          // a = b
    LoadK,         // a = constant d
    Eval,          // a = the tree walker's value of expression node
    Not,           // a = !truthy(b)
    Negate,        // a = -b
    Truth,         // a = truthy(b) as a bool
    TruthJump,     // a = truthy(b) as a bool (an int with kTruthJumpInt); to d when it decides (or with
                   // kTruthJumpOr, else and), the line set when c
    JumpIfTrue,    // to d when truthy(b)
    JumpIfFalse,   // to d unless truthy(b)
    Jump,          // to d
    SetLine,       // the frame's line = d
    CallFunction,  // a = call site d with c arguments from b
    CallResolved,  // a = the resolved call node with c arguments from b
    MethodOfSelf,  // finds the method of call site b on self into pending slot c; on another path runs the whole call into a, to d
    CallMethod,    // a = the method pending for call site d with c arguments from b
    NativeFind,    // fails unless the native of call site d is registered
    CallNative,    // a = the native of call site d with c arguments from b
    InitLocal,     // local a takes the zero of kind `kind`
    StoreLocal,    // local a = b, converted to the local's kind
    Store,         // the assignment node = b
    Return,        // returns b
    ReturnConstant, // returns constant d
    ReturnNil,
    RangePrepare,  // counter a, a+1 from b..c (ints) into local `slot`; to d when empty
    RangeStep,     // next counter a into local `slot`; to d while below the end
    EachPrepare,   // items of b into a, a+1, the first into local `slot`; to d when none
    EachStep,      // the next item into local `slot`; to d while there is one
    Fail,          // the fail statement node
    // Classic functions: truth values are the ints 0 and 1, and the classic
    // operators keep their own rules.
    ClassicRR,     // a = classic operator `kind` of b and c
    ClassicRK,     // a = classic operator `kind` of b and constant c
    ClassicUnary,  // a = classic operator `kind` of b
    CompareIntRR,  // a = comparison `kind` of b and c as the int 0 or 1
    CompareIntRK,  // a = comparison `kind` of b and constant c as the int 0 or 1
    NotInt,        // a = !truthy(b) as the int 0 or 1
    TruthInt,      // a = truthy(b) as the int 0 or 1
    ClassicVar,    // a = the classic variable node
    CallById,      // a = call by name of site d with c arguments from b: self's class chain, then the natives
    StoreInto,     // the assignment node = b; a = the value stored
    // Nodes with operands in registers.
    SelfVar,       // a = the variable of self (or its owner) of the node
    SelfValue,     // a = self, or nil
    HostValue,     // a = self's owner, or nil
    ObjectByName,  // a = the object the node names, or nil
    PathValue,     // a = the path node's text without an enum's qualification
    Field,         // a = the field node of b
    Index,         // a = b[c]
    TraitQuery,    // a = the trait query node of b
    NewList,       // a = a list of d nils
    SetItem,       // item d of list a = b
    NewRecord,     // a = a record of d nil keys and no values yet
    RecordValues,  // record a takes d nil values
    SetKey,        // key d of record a = b
    SetValue,      // value d of record a = b
    MethodOf,      // finds the method of call site b on the receiver in `slot` into pending slot c; on another
                   // path runs the whole call into a, to d
    StoreField,    // the field assignment node = b on the object in c
    CallNamed,     // a = call site d's function with c positional arguments from b, its named ones after them
    BodyFind,      // the trait method or default body of call site `slot` (c positional arguments from b) into
                   // pending slot `kind`; without a body a = nil, to d
    CallBody,      // a = the body pending in slot `kind` of call site d, c positional arguments from b, named after
    RecordStart,   // a = a record of call site d's struct, its values yet to come
    RecordField,   // field d of record a = b, converted to the field's kind unless `kind`
    Count,
};

// The `kind` bits of TruthJump.
inline constexpr uint8_t kTruthJumpOr = 1;
inline constexpr uint8_t kTruthJumpInt = 2;

// A node of the parse tree that an operation hands to the tree walker.
union Node {
    constexpr Node() : none(nullptr) {}

    const void* none;
    const Expr* expr;
    const CallExpr* call;
    const MethodCall* method;
    const Assignment* assignment;
    const FailInfo* fail;
};

struct Instruction {
    Op op = Op::ReturnNil;
    uint8_t kind = 0;   // BinaryOp of a generic path, TypeKind of InitLocal, ClassicOp of the classic forms
    uint16_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;
    uint32_t d = 0;
    uint16_t slot = 0;  // the loop variable of the loop operations
    Node node = {};
};

struct RegisterCode;

// A call of a script function, a script method or a native; remembers the
// callee's code, or the native's entry while the runtime's epoch holds.
struct CallSite {
    const FnDecl* function = nullptr;  // CallFunction: the callee
    const MethodCall* method = nullptr;  // CallMethod: the call node
    const CallExpr* call = nullptr;
    uint32_t pending = 0;  // CallMethod: the slot the method was found into
    // Cache of the last callee seen and its code (none: runs through runBody).
    mutable const FnDecl* seen = nullptr;
    mutable const RegisterCode* seenCode = nullptr;
    mutable const NativeEntry* native = nullptr;
    mutable uint32_t epoch = UINT32_MAX;
    // MethodOfSelf and CallById: the receiver's class and the count of
    // methods along its chain when `seen` was found there (classes only ever
    // gain methods); CallById also the classic generation it was found in.
    mutable const Class* receiverClass = nullptr;
    mutable uint32_t methodCount = 0;
    mutable uint32_t generation = UINT32_MAX;
};

// The line the tree walker's frame would report at an operation, or this
// when the frame's own line is current there.
inline constexpr uint32_t kFrameLine = UINT32_MAX;

struct RegisterCode {
    const FnDecl* function = nullptr;
    std::vector<Instruction> code;
    std::vector<uint32_t> lines;  // one per operation, read only on failure
    std::vector<Value> constants;
    std::vector<CallSite> sites;
    uint32_t frameSize = 0;   // registers: locals, then temporaries
    uint32_t paramCount = 0;
    // Parameters that positional arguments bind as they are: no type, no
    // trait, each in the slot of its position.
    bool positionalBinding = false;
    // Parameters each in the slot of its position, without a trait: positional
    // arguments that already have the declared kinds bind in place.
    bool slotBinding = false;
    bool classic = false;  // compiled for a classic frame
    // Per parameter of a slot binding: its declared kind, and the one tag an
    // argument binds in place with (kAnyTag: any value, kNoTag: none).
    struct ParamKind {
        TypeKind kind = TypeKind::Other;
        uint8_t tag = 0;
    };
    static constexpr uint8_t kAnyTag = 0xFF;
    static constexpr uint8_t kNoTag = 0xFE;
    std::vector<ParamKind> paramKinds;
    // The frame a call starts from: the function, its locals' count and the
    // value it returns without a return statement; self and locals unset.
    CallFrame blankFrame;
};

// Functions whose register window would be larger stay with the tree walker.
inline constexpr uint32_t kMaxFrame = 128;

// At most this many method calls wait for their arguments at once in one
// function; a call nested deeper runs through the tree walker.
inline constexpr uint32_t kMaxPending = 8;

// Whether runtimes start with the tree walker forced: QM_SCRIPT_ENGINE=tree
// in the environment, which the test suites use to run under both engines.
bool treeWalkerByDefault();

// What a runtime keeps of register code: the compiled functions of the
// current classic generation and the one value stack that windows live on.
class Engine {
public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The code of a script function, compiled on first use; none when the
    // function stays with the tree walker. Code of an older generation is
    // dropped, once no window runs it. Code is found by the declaration's
    // address, so a parse tree that goes away while the runtime lives must
    // take a new generation with it, as the classic functions' cache wants.
    const RegisterCode* codeOf(const FnDecl& function, uint32_t generation)
    {
        if (generation == generation_) {
            const size_t slot = slotOf(function);
            if (recent_[slot].function == &function && recent_[slot].classic != function.isScript)
                return recent_[slot].code;
            const Recent& neighbour = recent_[(slot + 1) % kRecent];
            if (neighbour.function == &function && neighbour.classic != function.isScript) return neighbour.code;
        }
        return compiled(function, generation);
    }

    // A window of `size` registers above every window in use; none when the
    // stack is full or cannot be made.
    LocalSlot* window(uint32_t size);
    bool fits(const LocalSlot* base, uint32_t size) const { return size <= static_cast<uint64_t>(end_ - base); }

    // Marks the stack used up to `top` while a window runs.
    class Hold {
    public:
        Hold(Engine& engine, LocalSlot* top) : engine_(engine), saved_(engine.top_)
        {
            engine.top_ = top;
            ++engine.running_;
        }
        ~Hold()
        {
            --engine_.running_;
            engine_.top_ = saved_;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Engine& engine_;
        LocalSlot* saved_;
    };

    // Marks the stack used up to `top` while a window runs inside another
    // one, which already counts as running.
    class Nested {
    public:
        Nested(Engine& engine, LocalSlot* top) : engine_(engine), saved_(engine.top_) { engine.top_ = top; }
        ~Nested() { engine_.top_ = saved_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Engine& engine_;
        LocalSlot* saved_;
    };

private:
    const RegisterCode* compiled(const FnDecl& function, uint32_t generation);

    // The last functions asked for, by a hash of their address (in its slot
    // or the next): most calls from outside register code find their code
    // here without the map.
    struct Recent {
        const FnDecl* function = nullptr;
        const RegisterCode* code = nullptr;
        bool classic = false;  // what the code was compiled for: a function's flag may change
    };
    static constexpr uint32_t kRecent = 256;  // the hash below keeps 8 bits
    static size_t slotOf(const FnDecl& function)
    {
        // Fibonacci hashing: declarations a fixed stride apart spread over the table.
        return static_cast<size_t>((uint64_t{std::hash<const FnDecl*>{}(&function)} * 0x9E3779B97F4A7C15u) >> 56);
    }
    Recent recent_[kRecent];
    std::unordered_map<const FnDecl*, std::unique_ptr<RegisterCode>> codes_;
    std::vector<std::unique_ptr<RegisterCode>> retired_;  // stale code that windows may still run
    std::unique_ptr<LocalSlot[]> stack_;
    LocalSlot* top_ = nullptr;
    LocalSlot* end_ = nullptr;
    uint32_t running_ = 0;  // windows active on the stack
    uint32_t generation_ = 0;
};

// Compiles a script or classic function; none when it stays with the tree walker.
std::unique_ptr<RegisterCode> compile(const FnDecl& function);

// Runs the code in a frame whose locals are the window's first registers,
// parameters bound; the value returned in `out`.
Error run(Runtime& runtime, const RegisterCode& code, CallFrame& frame, Value& out);

} // namespace registers

} // namespace qm
