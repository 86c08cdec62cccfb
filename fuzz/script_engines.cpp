// The interpreter's two engines on arbitrary sources: every function of the
// first component runs on a fresh world under register code and under the
// forced tree walker, and both must print the same result or error, with the
// same file and line, and leave the same host variables. A source that is no
// script module with a component is taken as a classic class file: every
// function of the class it makes runs the same way on an object of it. A program whose
// bounded cost estimate is too high (no while loops, for loops over literal
// ranges or lists, no recursion) is skipped, so every run ends quickly; the
// runtime's memory is bounded and a run out of memory is not compared.
#include "../tests/script/runtime/runtime_harness.h"
#include "classic/classes/layer.h"
#include "platform/text.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using namespace qm;

// Runs each function with a bounded cost twice, with treeWalker off and then on, and aborts when
// the printed results or variables differ. A probe load picks the path: a module whose first
// declaration has a component goes through runUnder, anything else through compareClassic.
// CostBound filters the functions beforehand, because no other time limit is set here. Each run
// builds its own memory resource and world, so a function starts from the same variables under
// both engines.
constexpr uint64_t kMaxCost = 20000;
constexpr uint64_t kMaxIterations = 16;
constexpr size_t kMemoryLimit = size_t{64} << 20;

// Hands out at most kMemoryLimit bytes at once; past it, allocation fails.
class BoundedResource final : public std::pmr::memory_resource {
private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        // held_ never exceeds the limit, so the subtraction cannot wrap, whereas held_ + bytes
        // could overflow on a huge request.
        if (bytes > kMemoryLimit - held_) throw std::bad_alloc();
        held_ += bytes;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* pointer, size_t bytes, size_t alignment) override
    {
        held_ -= bytes;
        std::pmr::new_delete_resource()->deallocate(pointer, bytes, alignment);
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    size_t held_ = 0;
};

// An upper bound of the nodes a function runs, through the module's
// functions and methods by name; none for loops that are not bounded or for
// recursion.
class CostBound {
public:
    explicit CostBound(const Module& module)
    {
        // Functions of every declaration and component are gathered, since a call is matched by
        // name alone.
        for (const Decl& body : module.decls) {
            for (const FnDecl* fn : body.fns) byName_[std::string(fn->name)].push_back(fn);
            for (const ComponentDecl* component : body.components)
                for (const FnDecl* fn : component->fns) byName_[std::string(fn->name)].push_back(fn);
        }
    }
    // Compiled classic functions, whose calls by name match in any case.
    explicit CostBound(const std::vector<const FnDecl*>& functions) : anyCase_(true)
    {
        for (const FnDecl* fn : functions) byName_[text::toLower(fn->name)].push_back(fn);
    }

    // Recursion, while loops and loops of unknown length come out at kUnbounded, far above
    // kMaxCost, so they are refused by the same comparison.
    bool bounded(const FnDecl& fn) { return costOf(fn) <= kMaxCost; }

private:
    // A quarter of the range, so that two capped costs can be summed in 64 bits without wrapping
    // before add cuts the sum back.
    static constexpr uint64_t kUnbounded = UINT64_MAX / 4;

    static uint64_t add(uint64_t a, uint64_t b) { return a + b > kUnbounded ? kUnbounded : a + b; }
    // Dividing first finds an overflow before it happens. Zero iterations give 0 even when the
    // body is unbounded.
    static uint64_t times(uint64_t a, uint64_t b) { return b != 0 && a > kUnbounded / b ? kUnbounded : a * b; }

    // Works a function's cost out once and remembers it. If f calls g and g calls f, the inner
    // look-up of f finds kUnbounded, so both end up unbounded. Default values are counted whether
    // or not a call passes the argument, which keeps the sum an upper estimate.
    uint64_t costOf(const FnDecl& fn)
    {
        if (const auto known = costs_.find(&fn); known != costs_.end()) return known->second;
        costs_[&fn] = kUnbounded;  // while it is worked out: a call back to it is recursion
        uint64_t cost = statements(fn.body);
        for (const ParamDecl& param : fn.params)
            if (param.defaultValue) cost = add(cost, expression(*param.defaultValue));
        costs_[&fn] = cost;
        return cost;
    }

    // Does not resolve the target: the dearest function of that name counts, and a name with no
    // function in the table adds 0.
    uint64_t calls(std::string_view name)
    {
        uint64_t most = 0;
        const std::string key = anyCase_ ? text::toLower(name) : std::string(name);
        // costOf changes costs_ but not byName_, so this iterator stays valid through the
        // recursion.
        if (const auto found = byName_.find(key); found != byName_.end())
            for (const FnDecl* fn : found->second) most = std::max(most, costOf(*fn));
        return most;
    }

    uint64_t expressions(const ExprList& list)
    {
        uint64_t cost = 0;
        for (const Expr* expr : list) cost = add(cost, expression(*expr));
        return cost;
    }
    uint64_t named(const List<NamedArg>& list)
    {
        uint64_t cost = 0;
        for (const NamedArg& arg : list) cost = add(cost, expression(*arg.value));
        return cost;
    }

    // Counts 1 for the node plus the cost of its children, so adding two literals costs 3. Both
    // sides of a logical node count, whichever would run.
    uint64_t expression(const Expr& expr)
    {
        switch (expr.kind) {
        case ExprKind::Call:
            return add(add(1 + expressions(expr.call.args), named(expr.call.named)), calls(expr.call.name));
        case ExprKind::MethodCall: {
            const MethodCall& call = *expr.methodCall.call;
            return add(add(add(1, expression(*call.object)), add(expressions(call.args), named(call.named))),
                       calls(call.name));
        }
        case ExprKind::ClassicOp: return add(1, expressions(expr.classicOp.args));
        case ExprKind::Unary: return add(1, expression(*expr.unary.operand));
        case ExprKind::Binary: return add(1, add(expression(*expr.binary.left), expression(*expr.binary.right)));
        case ExprKind::Logical: return add(1, add(expression(*expr.logical.left), expression(*expr.logical.right)));
        case ExprKind::Assignment: return add(1, expression(*expr.assign.assignment->value));
        case ExprKind::Field: return add(1, expression(*expr.field.object));
        case ExprKind::Index: return add(1, add(expression(*expr.index.object), expression(*expr.index.index)));
        case ExprKind::List: return add(1, expressions(expr.list.items));
        case ExprKind::Map: return add(1, add(expressions(expr.map.keys), expressions(expr.map.values)));
        case ExprKind::TraitQuery: return add(1, expression(*expr.traitQuery.subject));
        default: return 1;
        }
    }

    // Iterations of a for loop: a literal int range or a literal list.
    static uint64_t iterations(const ForStmt& loop)
    {
        const Expr& first = *loop.iterable;
        // Without a range end, only a list written out in the loop has a length known before the
        // run; its length is not held to kMaxIterations.
        if (!loop.rangeEnd) return first.kind == ExprKind::List ? first.list.items.size() : kUnbounded;
        const Expr& end = *loop.rangeEnd;
        if (first.kind != ExprKind::Literal || end.kind != ExprKind::Literal || !first.literal.value.isInt() ||
            !end.literal.value.isInt())
            return kUnbounded;
        // Widened before the subtraction so that ends far apart cannot overflow. A range from 2 to
        // 5 counts 3, a backward one 0, and one longer than kMaxIterations is unbounded.
        const int64_t span = int64_t{end.literal.value.asInt()} - first.literal.value.asInt();
        if (span <= 0) return 0;
        return static_cast<uint64_t>(span) <= kMaxIterations ? static_cast<uint64_t>(span) : kUnbounded;
    }

    // Adds 1 for each statement on top of its expressions, so returning a literal costs 2.
    uint64_t statements(const StmtList& list)
    {
        uint64_t cost = 0;
        for (const Stmt& stmt : list) {
            uint64_t one = 1;
            switch (stmt.kind) {
            case StmtKind::Expression: one = expression(*stmt.expression.expr); break;
            case StmtKind::Assign:
                one = expression(*stmt.assign.value);
                if (stmt.assign.targetKind == AssignTargetKind::Field)
                    one = add(one, expression(*stmt.assign.field.object));
                break;
            case StmtKind::If:
                // Both branches are added although one of them runs, which errs on the high side.
                one = add(expression(*stmt.ifStmt.condition),
                          add(statements(stmt.ifStmt.thenBody), statements(stmt.ifStmt.elseBody)));
                break;
            case StmtKind::Return: one = expression(*stmt.returnStmt.value); break;
            case StmtKind::While: one = kUnbounded; break;
            case StmtKind::For: {
                uint64_t head = expression(*stmt.forStmt.iterable);
                if (stmt.forStmt.rangeEnd) head = add(head, expression(*stmt.forStmt.rangeEnd));
                // The head is costed once and the body, plus 1, per iteration. Over a literal
                // range 0 to 3 with one literal as its body, that is 2 + 3 * (1 + 2) = 11. Nesting
                // multiplies: three empty nested loops of 16 cost 5187 and pass, a fourth around
                // them goes past kMaxCost.
                one = add(head, times(iterations(stmt.forStmt), add(1, statements(stmt.forStmt.body))));
                break;
            }
            default: break;
            }
            cost = add(cost, add(1, one));
        }
        return cost;
    }

    // One name can stand for several functions, in different components or, with anyCase_, spelled
    // in different case. The pointers are borrowed, so the module or runtime that owns the
    // functions must outlive this object.
    std::unordered_map<std::string, std::vector<const FnDecl*>> byName_;
    // Holds finished costs, and kUnbounded for a function still being worked out.
    std::unordered_map<const FnDecl*, uint64_t> costs_;
    bool anyCase_ = false;
};

// Holds everything as text, so that an outcome can be compared after the runtime that produced it
// is gone.
struct EngineOutcome {
    std::string result;
    std::string variables;
    bool outOfMemory = false;
};

std::string variablesOf(const Object& object)
{
    std::string text;
    for (const char* name : {"trail", "hp"}) {
        // A variable that is missing prints as "none", so losing one under a single engine shows
        // up as a difference.
        const VarSlot* slot = object.varById(*names::intern(name));
        text += slot ? testing::ScriptHarness::printed(slot->value) : "none";
        text += ";";
    }
    return text;
}

EngineOutcome runUnder(std::string_view source, std::string_view function, bool treeWalker)
{
    // Declared before the harness so that it is destroyed after it: the runtime's memory goes back
    // to a resource that still exists.
    BoundedResource upstream;
    EngineOutcome outcome;
    testing::ScriptHarness harness(upstream);
    harness.runtime.treeWalker = treeWalker;
    if (!harness.load(source)) std::abort();  // it parsed before
    harness.setVar(*harness.host, "trail", Value::ofString(""), TypeKind::String);
    harness.setVar(*harness.host, "hp", Value::ofInt(10), TypeKind::Int);
    outcome.result = harness.run(function);
    // The harness gives its result as text, so lack of memory is recognised by the error's name.
    outcome.outOfMemory = outcome.result == errorName(Error::OutOfMemory);
    outcome.variables = variablesOf(*harness.host);
    return outcome;
}

constexpr std::string_view kClassFile = "fuzz.s";

// A runtime with the classic layer over the one class file; other files are empty.
struct ClassicWorld {
    ClassicWorld(std::pmr::memory_resource& upstream, std::string_view source) : runtime(upstream), text(source)
    {
        // The resolver keeps a raw pointer to this world, so the object must not be copied or
        // moved once built.
        runtime.nameResolver.context = this;
        runtime.nameResolver.resolve = [](void* context, std::string_view name) -> std::string_view {
            auto& self = *static_cast<ClassicWorld*>(context);
            return text::equalsIgnoreCase(name, kClassFile) ? self.text : std::string_view();
        };
        if (!classic::install(runtime)) return;
        // Runs after text is set, because building the class may ask the resolver for the source.
        // cls stays null when the install or the class fails.
        cls = runtime.classicClass(kClassFile).valueOr(nullptr);
    }

    Runtime runtime;
    // Borrowed from the caller, whose source must outlive the world.
    std::string_view text;
    Class* cls = nullptr;
};

EngineOutcome runClassicUnder(std::string_view source, std::string_view function, bool treeWalker)
{
    BoundedResource upstream;
    EngineOutcome outcome;
    ClassicWorld world(upstream, source);
    world.runtime.treeWalker = treeWalker;
    if (!world.cls) {
        outcome.outOfMemory = true;  // it was built before: only memory can fail it now
        return outcome;
    }
    Object* object = Object::make(world.runtime.worldArena(), "keeper", world.cls).valueOr(nullptr);
    if (!object || !world.runtime.registerObject(*object).ok()) {
        outcome.outOfMemory = true;
        return outcome;
    }
    (void)object->putVar(world.runtime.worldArena(), "trail", VarSlot{Value::ofString(""), TypeKind::String});
    (void)object->putVar(world.runtime.worldArena(), "hp", VarSlot{Value::ofInt(10), TypeKind::Int});
    const CallResult result = world.runtime.callMethod(*object, *names::intern(function), function, {});
    // A script fault is described by the runtime's last error, any other failure by its name and
    // the load error. Both texts are compared, so the engines must agree on the message as well as
    // on failing.
    if (result.error == Error::ScriptFault) {
        outcome.result = world.runtime.lastError.text();
    } else if (result.error != Error::None) {
        outcome.result = std::string(errorName(result.error)) + " " + world.runtime.loadError.text();
    } else {
        outcome.result = testing::ScriptHarness::printed(result.value);
    }
    outcome.outOfMemory = result.error == Error::OutOfMemory;
    outcome.variables = variablesOf(*object);
    return outcome;
}

// The functions of the class file that run in bounded time.
std::vector<std::string> classicFunctions(std::string_view source)
{
    std::vector<std::string> names;
    // Uses the plain heap, not the bounded resource, so kMemoryLimit does not decide which
    // functions are found.
    ClassicWorld world(*std::pmr::new_delete_resource(), source);
    if (!world.cls) return names;
    std::vector<const FnDecl*> compiled;
    for (const auto& entry : world.cls->methods.entries()) {
        if (!entry.value || entry.value->isScript()) continue;
        const Result<FnDecl*> function = world.runtime.compileClassic(*entry.value);
        if (!function) continue;
        // compiled and names grow together, so one index serves both in the loop below.
        compiled.push_back(*function);
        names.emplace_back(entry.value->name);
    }
    // Built after the loop because a function's cost depends on the others it calls by name.
    CostBound bound(compiled);
    std::vector<std::string> bounded;
    for (size_t i = 0; i < compiled.size(); ++i)
        if (bound.bounded(*compiled[i])) bounded.push_back(names[i]);
    // The names are copies, since the world that holds the originals ends here.
    return bounded;
}

void compareClassic(std::string_view source)
{
    for (const std::string& function : classicFunctions(source)) {
        const EngineOutcome registers = runClassicUnder(source, function, false);
        const EngineOutcome walker = runClassicUnder(source, function, true);
        // One engine may reach the memory limit where the other does not, so such a pair proves
        // nothing and the next function is tried.
        if (registers.outOfMemory || walker.outOfMemory) continue;
        if (registers.result != walker.result || registers.variables != walker.variables) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static initialiser, so the traits are loaded once per process, on the first input, and
    // before any script is.
    static const bool loaded = [] {
        traits::load();
        traits::resolveBits();
        return true;
    }();
    (void)loaded;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> functions;
    {
        // The probe lives in its own block, so its runtime is gone before the compared runs start;
        // the names are copied out as strings for that reason.
        testing::ScriptHarness probe;
        if (!probe.load(source) || probe.module->decls[0].components.empty()) {
            compareClassic(source);
            return 0;
        }
        // The bound covers the whole module although only the first component's functions are run,
        // as those may call functions elsewhere in it.
        CostBound bound(*probe.module);
        for (const FnDecl* fn : probe.module->decls[0].components[0]->fns)
            if (bound.bounded(*fn)) functions.emplace_back(fn->name);
    }
    for (const std::string& function : functions) {
        const EngineOutcome registers = runUnder(source, function, false);
        const EngineOutcome walker = runUnder(source, function, true);
        if (registers.outOfMemory || walker.outOfMemory) continue;
        if (registers.result != walker.result || registers.variables != walker.variables) std::abort();
    }
    return 0;
}
