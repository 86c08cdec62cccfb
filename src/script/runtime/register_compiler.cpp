// The compiler of register code: one pass over a checked function's tree,
// or a compiled classic function's (whose truth values are ints, whose
// classic operators keep their own instructions, and whose calls by name go
// through self's class chain).
// Locals keep their slots; temporaries follow them, taken and given back as a
// stack; a literal is a constant operand and a local a register operand, so
// neither costs an operation. The line each operation would fail at is the
// line the tree walker's frame holds there, worked out here and kept aside.
#include "script/runtime/register_code.h"

#include "script/runtime/call_texts.h"
#include "script/runtime/eval_calls.h"
#include "script/runtime/runtime.h"

#include <algorithm>
#include <new>
#include <optional>

namespace qm::registers {

namespace {

// Passed as `hint` when the caller has no register waiting for the value; destination() then
// claims a temporary.
constexpr uint16_t kNoHint = UINT16_MAX;

// Where a value can be read without further work. `index` counts in one of two number spaces, the
// frame's registers or the constant table, so `constant` has to be looked at before `index` is
// used.
struct Operand {
    uint16_t index = 0;
    bool constant = false;
};

// The positions in code_ of the jumps that break and continue statements emit. Their targets are
// unknown until the body has been compiled, so they are kept here and filled in by patchAll().
struct Loop {
    std::vector<size_t> breaks;
    std::vector<size_t> continues;
};

// Two callers depend on this set: binary() gives these operators int results in classic code, and
// condition() fuses them with the jump that follows.
bool isComparison(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: return true;
    default: return false;
    }
}

// The operation of a binary operator in its register or constant form.
Op binaryOperation(BinaryOp op, bool constantRight)
{
    // The macro makes one case for each operator in the list, pasting the operator's name to RK
    // when the right operand is a constant and to RR when it is a register. The left operand is a
    // register in both forms.
    switch (op) {
#define QM_BINARY_CASE(name) \
    case BinaryOp::name: return constantRight ? Op::name##RK : Op::name##RR;
        QM_REGISTER_BINARY_OPS(QM_BINARY_CASE)
#undef QM_BINARY_CASE
    }
    // Reached only by a value that none of the listed cases covers.
    return Op::AddRR;
}

// The comparison and the conditional jump in one instruction: the jump is taken when the
// comparison does not hold. condition() asks isComparison() first, so the default is there for
// operators it does not pass.
Op unlessOperation(BinaryOp op, bool constantRight)
{
    switch (op) {
#define QM_UNLESS_CASE(name) \
    case BinaryOp::name: return constantRight ? Op::Unless##name##RK : Op::Unless##name##RR;
        QM_REGISTER_COMPARE_OPS(QM_UNLESS_CASE)
#undef QM_UNLESS_CASE
    default: return Op::UnlessEqRR;
    }
}

// Whether evaluating the expression may assign a local: only the classic
// compiler makes assignment expressions.
bool assigns(const Expr& expr)
{
    // The answer may err towards true. A needless true costs steady() one extra Move, while a
    // wrong false would let an operand already read from a local's register change before its
    // operator runs.
    switch (expr.kind) {
    case ExprKind::Assignment: return true;
    case ExprKind::Call:
        for (const Expr* arg : expr.call.args)
            if (assigns(*arg)) return true;
        for (const NamedArg& named : expr.call.named)
            if (assigns(*named.value)) return true;
        return false;
    case ExprKind::ClassicOp:
        for (const Expr* arg : expr.classicOp.args)
            if (assigns(*arg)) return true;
        return false;
    case ExprKind::Unary: return assigns(*expr.unary.operand);
    case ExprKind::Binary: return assigns(*expr.binary.left) || assigns(*expr.binary.right);
    case ExprKind::Logical: return assigns(*expr.logical.left) || assigns(*expr.logical.right);
    case ExprKind::Literal:
    case ExprKind::Local:
    case ExprKind::ClassicVar:
    case ExprKind::SelfVar:
    case ExprKind::Self:
    case ExprKind::Host:
    case ExprKind::Path:
    case ExprKind::ObjectByName: return false;
    default: return true;  // not followed: taken as assigning
    }
}

// The tag of the values that bind to a parameter of the kind unchanged (the
// kinds evaluation::fitsKind lets through as they are).
uint8_t bindingTag(TypeKind kind)
{
    // Other accepts every value as it is. The four plain kinds accept their own tag, and for the
    // remaining kinds kNoTag says that no tag alone settles the match.
    switch (kind) {
    case TypeKind::Other: return RegisterCode::kAnyTag;
    case TypeKind::Int: return static_cast<uint8_t>(ValueTag::Int);
    case TypeKind::Float: return static_cast<uint8_t>(ValueTag::Float);
    case TypeKind::Bool: return static_cast<uint8_t>(ValueTag::Bool);
    case TypeKind::String: return static_cast<uint8_t>(ValueTag::String);
    default: return RegisterCode::kNoTag;
    }
}

// Holds the state of one pass over one function. The expression methods emit code and return an
// Operand, top_ moves up and down as a stack pointer, and line_ follows the line the frame would
// hold at that point. A problem sets ok_ and the pass carries on, so no method has to report
// failure to its caller. build() moves the results out, so an instance serves for one call.
class Compiler {
public:
    explicit Compiler(const FnDecl& function) : function_(function), classic_(!function.isScript) {}

    std::unique_ptr<RegisterCode> build()
    {
        // The locals take registers 0 to locals_ - 1 and the stack of temporaries starts right
        // after them: with 3 locals the first temporary is register 3.
        locals_ = function_.localsCount;
        top_ = base_ = maxTop_ = locals_;
        // Slots count as untyped until a parameter or declaration gives them a kind. This has to
        // be finished before block() runs, because assign() chooses its instruction by it, and a
        // declaration further down the tree counts too.
        untyped_.assign(locals_, true);
        for (const ParamDecl& param : function_.params) markKind(param.slot, param.type);
        markKinds(function_.body);
        block(function_.body);
        // Ends the paths that run off the body. It also gives jumps patched to the end of the body
        // an instruction to land on.
        emit(Instruction{.op = Op::ReturnNil});
        // This is where everything flagged during the pass takes effect: the emitted code is
        // dropped and the caller gets null.
        if (!ok_ || maxTop_ > kMaxFrame) return nullptr;

        auto code = std::make_unique<RegisterCode>();
        // The code keeps a pointer to the declaration, and its instructions and call sites point
        // at nodes of the tree, so both must outlive the returned object.
        code->function = &function_;
        code->code = std::move(code_);
        code->lines = std::move(lines_);
        code->constants = std::move(constants_);
        code->sites = std::move(sites_);
        // maxTop_ is the highest point the stack reached, locals included. A function with neither
        // locals nor temporaries still gets one register.
        code->frameSize = std::max<uint32_t>(maxTop_, 1);
        code->paramCount = function_.params.size();
        code->blankFrame.function = &function_;
        code->blankFrame.localCount = function_.localsCount;
        // A classic frame starts out with the int 0 as its return value, a script frame with nil.
        code->blankFrame.returnValue = classic_ ? Value::ofInt(0) : Value::nil();
        code->positionalBinding = true;
        code->slotBinding = true;
        code->classic = classic_;
        for (uint32_t i = 0; i < function_.params.size(); ++i) {
            // Both flags need parameter i to sit in slot i with no trait in its type.
            // positionalBinding further needs each kind to be Other. So an Int parameter in slot 0
            // followed by an untyped one in slot 1 clears positionalBinding and leaves slotBinding
            // set.
            const ParamDecl& param = function_.params[i];
            if (param.slot != i || (param.typeRef && param.typeRef->trait.tag != TraitRefTag::None)) {
                code->positionalBinding = false;
                code->slotBinding = false;
            }
            if (param.type != TypeKind::Other) code->positionalBinding = false;
            // Recorded for each parameter whatever the flags say, so paramKinds[i] belongs to
            // params[i].
            code->paramKinds.push_back(RegisterCode::ParamKind{param.type, bindingTag(param.type)});
        }
        return code;
    }

private:
    // ---- slots whose declared kind is always Other: assignments need no conversion
    void markKind(uint16_t slot, TypeKind kind)
    {
        // A slot outside the locals would index past untyped_, so the function is given up
        // instead.
        if (slot >= locals_) {
            ok_ = false;
            return;
        }
        // The flag is cleared and not set again: where several declarations use one slot, a single
        // typed one is enough to make assignments to it convert.
        if (kind != TypeKind::Other) untyped_[slot] = false;
    }
    void markKinds(const StmtList& statements)
    {
        // Declarations inside nested bodies count as well, since their slots belong to the same
        // frame; the recursion goes through both branches of an if and through loop bodies.
        for (const Stmt& stmt : statements) {
            switch (stmt.kind) {
            case StmtKind::LocalDecl: markKind(stmt.localDecl.slot, stmt.localDecl.type); break;
            case StmtKind::If:
                markKinds(stmt.ifStmt.thenBody);
                markKinds(stmt.ifStmt.elseBody);
                break;
            case StmtKind::While: markKinds(stmt.whileStmt.body); break;
            case StmtKind::For: markKinds(stmt.forStmt.body); break;
            default: break;
            }
        }
    }

    // ---- emission
    size_t emit(const Instruction& instruction)
    {
        // The two vectors grow together, so lines_[i] is the line of code_[i], and line_ must be
        // right before the call. An index is returned, not a reference, because later pushes may
        // move the instructions.
        code_.push_back(instruction);
        lines_.push_back(line_);
        return code_.size() - 1;
    }
    // The position the next instruction will get. Used as a jump target it means whatever is
    // emitted next.
    uint32_t here() const { return static_cast<uint32_t>(code_.size()); }
    // `d` is the jump target in each instruction patched this way, so such an instruction has to
    // carry its other data, a call site for example, in another field.
    void patch(size_t at) { code_[at].d = here(); }
    void patchAll(const std::vector<size_t>& jumps, uint32_t target)
    {
        for (const size_t at : jumps) code_[at].d = target;
    }

    uint16_t claim()
    {
        // Registers are handed out upwards and given back by setting top_ to an earlier value.
        // maxTop_ keeps the peak, which becomes the frame size.
        const uint16_t reg = top_++;
        maxTop_ = std::max(maxTop_, top_);
        // The register is still returned so that the pass can finish; build() then discards the
        // code.
        if (top_ >= kMaxFrame) ok_ = false;
        return reg;
    }
    // With a hint nothing is claimed. Callers usually set top_ back first, so the register may be
    // the one that held an operand; resultRegister() is for nodes that must not share it.
    uint16_t destination(uint16_t hint) { return hint != kNoHint ? hint : claim(); }

    Operand constant(const Value& value)
    {
        // Entries are appended without looking for an equal one, so a literal written twice takes
        // two entries.
        constants_.push_back(value);
        return Operand{static_cast<uint16_t>(constants_.size() - 1), true};
    }
    // The operand in a register: a constant is loaded into a new temporary.
    uint16_t inRegister(Operand operand)
    {
        // A local comes back as its own register, not as a copy. The caller may read it but must
        // not write to it as if it were a temporary.
        if (!operand.constant) return operand.index;
        const uint16_t reg = claim();
        emit(Instruction{.op = Op::LoadK, .a = reg, .d = operand.index});
        return reg;
    }
    // The expression's value in `reg`.
    void into(const Expr& expr, uint16_t reg)
    {
        // The hint lets many nodes write straight to `reg`, and then nothing more is emitted. A
        // literal needs a LoadK. A local needs a Move: local 1 wanted in register 4 comes back as
        // operand 1, so 4 is loaded from 1.
        const Operand operand = expression(expr, reg);
        if (operand.constant) {
            emit(Instruction{.op = Op::LoadK, .a = reg, .d = operand.index});
        } else if (operand.index != reg) {
            emit(Instruction{.op = Op::Move, .a = reg, .b = operand.index});
        }
    }

    // ---- expressions: `hint` is a register the value may be written to
    // when the node writes it last; the operand says where it is.
    Operand expression(const Expr& expr, uint16_t hint)
    {
        switch (expr.kind) {
        // No instruction is emitted, but line_ still moves: a node that fails at the line its
        // operand left has to see the literal's line.
        case ExprKind::Literal: line_ = expr.line; return constant(expr.literal.value);
        case ExprKind::Local:
            line_ = expr.line;
            // The operand is returned all the same; ok_ keeps the code that uses it from being
            // handed out.
            if (expr.local.slot >= locals_) ok_ = false;
            return Operand{expr.local.slot, false};
        case ExprKind::Binary: return binary(expr, hint);
        case ExprKind::Unary: return unary(expr, hint);
        case ExprKind::Logical: return logical(expr);
        case ExprKind::Call: return call(expr, hint);
        case ExprKind::MethodCall: return methodCall(expr, hint);
        case ExprKind::ClassicOp: return classicOperator(expr, hint);
        case ExprKind::ClassicVar: {
            line_ = expr.line;
            const uint16_t dst = destination(hint);
            Instruction instruction{.op = Op::ClassicVar, .a = dst};
            instruction.node.expr = &expr;
            emit(instruction);
            return Operand{dst, false};
        }
        case ExprKind::Assignment: return assignmentValue(expr, hint);
        case ExprKind::SelfVar: return leaf(expr, Op::SelfVar, hint);
        case ExprKind::Self: return leaf(expr, Op::SelfValue, hint);
        case ExprKind::Host: return leaf(expr, Op::HostValue, hint);
        case ExprKind::ObjectByName: return leaf(expr, Op::ObjectByName, hint);
        case ExprKind::Path: return leaf(expr, Op::PathValue, hint);
        case ExprKind::Field: return unaryNode(expr, *expr.field.object, Op::Field, hint);
        case ExprKind::TraitQuery: return unaryNode(expr, *expr.traitQuery.subject, Op::TraitQuery, hint);
        case ExprKind::Index: return index(expr, hint);
        case ExprKind::List: return list(expr, hint);
        case ExprKind::Map: return map(expr, hint);
        default: return fallback(expr, hint);
        }
    }

    // A node without operands, at its own line.
    Operand leaf(const Expr& expr, Op op, uint16_t hint)
    {
        // With no operands to run, nothing can move the line between here and the instruction.
        line_ = expr.line;
        const uint16_t dst = destination(hint);
        Instruction instruction{.op = op, .a = dst};
        // The instruction points into the tree instead of copying the node.
        instruction.node.expr = &expr;
        emit(instruction);
        return Operand{dst, false};
    }

    // A register to write a node's value to that is none of its operands.
    uint16_t resultRegister(uint16_t hint, uint16_t first, uint16_t second)
    {
        // In `a = a[i]` the hint is a's own register, which is also the container. The hint is
        // refused, the result goes to a temporary, and into() moves it to a afterwards.
        if (hint != kNoHint && hint != first && hint != second) return hint;
        // The caller has already set top_ back, so a fresh claim may hand out an operand's
        // register again. With the operand in 5 and top_ at 5, the first claim gives 5 and is
        // passed over, and the second gives 6.
        uint16_t reg = claim();
        while (reg == first || reg == second) reg = claim();
        return reg;
    }

    // A node of one operand, which fails at the line its operand left.
    Operand unaryNode(const Expr& expr, const Expr& operandExpr, Op op, uint16_t hint)
    {
        // An operand that sets a line of its own replaces this one. It matters for one that emits
        // first, as fallback() does.
        line_ = expr.line;
        const uint16_t saved = top_;
        const uint16_t operand = inRegister(expression(operandExpr, kNoHint));
        // The operand's temporaries are free from here on, although its register is still read by
        // the instruction below; resultRegister() keeps the two apart.
        top_ = saved;
        const uint16_t dst = resultRegister(hint, operand, operand);
        Instruction instruction{.op = op, .a = dst, .b = operand};
        // A field's kind marks the name every object answers with its own name.
        if (op == Op::Field && names::isName(expr.field.name)) instruction.kind = 1;
        instruction.node.expr = &expr;
        emit(instruction);
        return Operand{dst, false};
    }

    Operand index(const Expr& expr, uint16_t hint)
    {
        line_ = expr.line;
        const uint16_t saved = top_;
        // The container is in a register before the key's code runs, which keeps the order object,
        // then key. If the key may assign, a container held in a local is copied first.
        const uint16_t container = inRegister(steady(expression(*expr.index.object, kNoHint), *expr.index.index));
        const uint16_t key = inRegister(expression(*expr.index.index, kNoHint));
        top_ = saved;
        const uint16_t dst = resultRegister(hint, container, key);
        emit(Instruction{.op = Op::Index, .a = dst, .b = container, .c = key});
        return Operand{dst, false};
    }

    // The list is made first, then its items run into it in order.
    Operand list(const Expr& expr, uint16_t hint)
    {
        line_ = expr.line;
        const ExprList& items = expr.list.items;
        // The list is not built in the hint. In `x = [x, 1]` the hint is x itself, and NewList
        // would overwrite it before the first item reads it.
        const uint16_t dst = claim();
        emit(Instruction{.op = Op::NewList, .a = dst, .d = items.size()});
        for (uint32_t i = 0; i < items.size(); ++i) {
            // Taken above dst, so the list survives while each item's temporaries are reused. A
            // long list therefore needs no more registers than its most demanding item.
            const uint16_t saved = top_;
            const uint16_t item = inRegister(expression(*items[i], kNoHint));
            emit(Instruction{.op = Op::SetItem, .a = dst, .b = item, .d = i});
            top_ = saved;
        }
        return moved(dst, hint);
    }

    // The record and its keys are made, the keys run, then its values.
    Operand map(const Expr& expr, uint16_t hint)
    {
        line_ = expr.line;
        const MapExpr& node = expr.map;
        // A register of its own for the same reason as in list(): keys and values may still read
        // the local that the hint stands for.
        const uint16_t dst = claim();
        emit(Instruction{.op = Op::NewRecord, .a = dst, .d = node.keys.size()});
        for (uint32_t i = 0; i < node.keys.size(); ++i) {
            const uint16_t saved = top_;
            const uint16_t key = inRegister(expression(*node.keys[i], kNoHint));
            emit(Instruction{.op = Op::SetKey, .a = dst, .b = key, .d = i});
            top_ = saved;
        }
        // Separates the two loops: emitted once, after the last key and before the first value,
        // even when the map is empty.
        emit(Instruction{.op = Op::RecordValues, .a = dst, .d = node.values.size()});
        for (uint32_t i = 0; i < node.values.size(); ++i) {
            const uint16_t saved = top_;
            const uint16_t value = inRegister(expression(*node.values[i], kNoHint));
            emit(Instruction{.op = Op::SetValue, .a = dst, .b = value, .d = i});
            top_ = saved;
        }
        return moved(dst, hint);
    }

    // A value built in its own register, moved to the hint when there is one.
    Operand moved(uint16_t reg, uint16_t hint)
    {
        // top_ is left alone, so the register the value was built in stays claimed until an
        // enclosing node or the next statement sets top_ back.
        if (hint == kNoHint || hint == reg) return Operand{reg, false};
        emit(Instruction{.op = Op::Move, .a = hint, .b = reg});
        return Operand{hint, false};
    }

    // An operand that a later sibling's assignment must not change under it:
    // a local is copied first when the sibling may assign.
    Operand steady(Operand operand, const Expr& later)
    {
        // Four cases need no copy: script code, which has no assignment expressions; a constant; a
        // temporary, which no assignment targets; and a sibling that cannot assign. Otherwise, in
        // `x + (x = 5)` with x holding 1, the copy keeps the 1 for the addition, where x's own
        // register would already hold 5.
        if (!classic_ || operand.constant || operand.index >= locals_ || !assigns(later)) return operand;
        const uint16_t copy = claim();
        emit(Instruction{.op = Op::Move, .a = copy, .b = operand.index});
        return Operand{copy, false};
    }

    // A classic operator: its operands run last to first, and it never fails.
    Operand classicOperator(const Expr& expr, uint16_t hint)
    {
        const ClassicOpExpr& node = expr.classicOp;
        line_ = expr.line;
        const uint32_t count = node.args.size() < 2 ? node.args.size() : 2;
        // With no operand there is nothing to put in a register, so the tree walker handles the
        // node.
        if (count == 0) return fallback(expr, hint);
        const uint16_t saved = top_;
        // One instruction serves all operators of its shape, so the operator itself travels in the
        // `kind` field.
        const auto kind = static_cast<uint8_t>(node.op);
        if (count == 1) {
            const uint16_t operand = inRegister(expression(*node.args[0], kNoHint));
            top_ = saved;
            const uint16_t dst = destination(hint);
            emit(Instruction{.op = Op::ClassicUnary, .kind = kind, .a = dst, .b = operand});
            return Operand{dst, false};
        }
        // The second argument is compiled first, so the first argument is the later sibling whose
        // assignments steady() must guard against. The right operand may stay a constant; the left
        // one has to be in a register.
        const Operand right = steady(expression(*node.args[1], kNoHint), *node.args[0]);
        const uint16_t left = inRegister(expression(*node.args[0], kNoHint));
        top_ = saved;
        const uint16_t dst = destination(hint);
        emit(Instruction{.op = right.constant ? Op::ClassicRK : Op::ClassicRR,
                         .kind = kind,
                         .a = dst,
                         .b = left,
                         .c = right.index});
        return Operand{dst, false};
    }

    // A classic assignment inside an expression: its value is the value stored.
    Operand assignmentValue(const Expr& expr, uint16_t hint)
    {
        line_ = expr.line;
        const uint16_t saved = top_;
        // The value is computed without the hint, because StoreInto writes two places: the target
        // named by the assignment node, and dst for the enclosing expression.
        const uint16_t value = inRegister(expression(*expr.assign.assignment->value, kNoHint));
        top_ = saved;
        const uint16_t dst = destination(hint);
        Instruction instruction{.op = Op::StoreInto, .a = dst, .b = value};
        instruction.node.assignment = expr.assign.assignment;
        emit(instruction);
        return Operand{dst, false};
    }

    // The tree walker runs the node in place; it keeps the frame's line.
    Operand fallback(const Expr& expr, uint16_t hint)
    {
        // line_ is not set here, so Eval is recorded at the line the code before it left.
        const uint16_t dst = destination(hint);
        Instruction instruction{.op = Op::Eval, .a = dst};
        instruction.node.expr = &expr;
        emit(instruction);
        // The node may have moved the frame's line while running, so from here the line can be
        // read only from the frame.
        line_ = kFrameLine;
        return Operand{dst, false};
    }

    Operand binary(const Expr& expr, uint16_t hint)
    {
        // Both operands are compiled before a constant on the left is loaded; the right side's
        // code cannot change a constant, so the delay is harmless. line_ is set last, which makes
        // a failing operator report its own line and not that of an operand.
        const BinaryExpr& node = expr.binary;
        const uint16_t saved = top_;
        const Operand left = steady(expression(*node.left, kNoHint), *node.right);
        const Operand right = expression(*node.right, kNoHint);
        const uint16_t leftReg = inRegister(left);
        line_ = expr.line;
        // Lets the result reuse an operand's temporary. For `(a + b) + c` with three locals, the
        // inner sum goes to register 3, top_ returns to 3, and the outer sum is written to 3
        // again.
        top_ = saved;
        const uint16_t dst = destination(hint);
        // A classic frame's comparisons give the ints 0 and 1.
        const bool intTruth = classic_ && isComparison(node.op);
        // The two int comparison instructions serve all six operators and tell them apart by
        // `kind`; the other instructions have the operator in their name.
        const Op op = intTruth ? (right.constant ? Op::CompareIntRK : Op::CompareIntRR)
                               : binaryOperation(node.op, right.constant);
        emit(Instruction{.op = op,
                         .kind = static_cast<uint8_t>(node.op),
                         .a = dst,
                         .b = leftReg,
                         .c = right.index});
        return Operand{dst, false};
    }

    Operand unary(const Expr& expr, uint16_t hint)
    {
        // line_ is not set to the node's own line at any point here; the instruction takes
        // whatever line the operand ended on.
        const uint16_t saved = top_;
        const uint16_t operand = inRegister(expression(*expr.unary.operand, kNoHint));
        top_ = saved;
        const uint16_t dst = destination(hint);
        // A failing minus reports the line its operand left in the frame.
        const Op op = expr.unary.op == UnaryOp::Not ? (classic_ ? Op::NotInt : Op::Not) : Op::Negate;
        emit(Instruction{.op = op, .a = dst, .b = operand});
        return Operand{dst, false};
    }

    // and/or: the truth of the left operand, and of the right one unless
    // the left one decides. Where the two ways leave the frame at different
    // lines, each writes its line into the frame.
    Operand logical(const Expr& expr)
    {
        const LogicalExpr& node = expr.logical;
        // The result has its own register and takes no hint, because it can be written before the
        // right operand runs. In `x = a or x` a result placed straight in x could destroy the
        // value the right side still has to read.
        const uint16_t dst = claim();
        // Taken after dst is claimed, so setting top_ back to it frees the operands' temporaries
        // and keeps dst.
        const uint16_t saved = top_;
        const uint16_t left = inRegister(expression(*node.left, kNoHint));
        const uint32_t leftLine = line_;
        const auto kind = static_cast<uint8_t>((node.isOr ? kTruthJumpOr : 0) | (classic_ ? kTruthJumpInt : 0));
        // When the left side decides, its truth goes to dst and the jump skips the right side.
        // Otherwise the right side runs and its truth is written to dst. Either way the result is
        // in the same register where the two paths meet.
        const size_t test = emit(Instruction{.op = Op::TruthJump, .kind = kind, .a = dst, .b = left});
        top_ = saved;
        const uint16_t right = inRegister(expression(*node.right, kNoHint));
        emit(Instruction{.op = classic_ ? Op::TruthInt : Op::Truth, .a = dst, .b = right});
        top_ = saved;
        if (line_ != leftLine) {
            if (leftLine != kFrameLine) code_[test].c = 1;
            if (line_ != kFrameLine) emit(Instruction{.op = Op::SetLine, .d = line_});
            line_ = kFrameLine;
        }
        // Patched after SetLine has been emitted, so the path that jumps does not pick up the
        // right side's line.
        patch(test);
        return Operand{dst, false};
    }

    // Positional arguments into consecutive registers from the top.
    uint16_t arguments(const ExprList& args)
    {
        // With top_ at 5, three arguments land in 5, 6 and 7 and 5 is returned. With no arguments
        // nothing is claimed, and the number is just the current top.
        const uint16_t first = top_;
        for (uint32_t i = 0; i < args.size(); ++i) {
            // Claimed before the argument is compiled, so the argument's own temporaries lie above
            // it and are dropped by the next line that sets top_.
            const uint16_t reg = claim();
            into(*args[i], reg);
            top_ = reg + 1;
        }
        return first;
    }

    Operand call(const Expr& expr, uint16_t hint)
    {
        const CallExpr& node = expr.call;
        if (!node.target && node.args.size() > Runtime::kMaxArgs && classic_) {
            // Classic code calls nothing past the argument storage: the int 0.
            line_ = expr.line;
            return constant(Value::ofInt(0));
        }
        if (!node.target) return callById(expr, hint);
        // More positional arguments than the storage holds are left to the tree walker.
        if (node.args.size() > Runtime::kMaxArgs) return fallback(expr, hint);
        line_ = expr.line;
        const uint16_t saved = top_;
        const uint16_t first = arguments(node.args);
        // The argument registers count as free from here, so the result may share the first of
        // them. Branches that still have arguments to compile must raise top_ again first.
        top_ = saved;
        const uint16_t dst = destination(hint);
        const auto count = static_cast<uint16_t>(node.args.size());
        if (node.target->kind == CallTargetKind::Function && !node.named.empty() && node.target->callee.function &&
            node.named.size() <= Runtime::kMaxNamedArgs && node.args.size() + node.named.size() <= kMaxFrame) {
            // The named arguments run after the positional ones, into the registers that follow them.
            top_ = static_cast<uint16_t>(first + count);
            for (const NamedArg& named : node.named) {
                const uint16_t reg = claim();
                into(*named.value, reg);
                top_ = reg + 1;
            }
            // From the same starting point destination() gives the register it gave for dst above,
            // so the named arguments do not shift the result.
            top_ = saved;
            const uint16_t result = destination(hint);
            // The site keeps the callee and the call node together; the instruction finds it
            // through its index in `d`.
            sites_.push_back(CallSite{.function = node.target->callee.function, .call = &node});
            emit(Instruction{.op = Op::CallNamed,
                             .a = result,
                             .b = first,
                             .c = count,
                             .d = static_cast<uint32_t>(sites_.size() - 1)});
            return Operand{result, false};
        }
        if (node.target->kind == CallTargetKind::Function && node.named.empty() && node.target->callee.function) {
            // The callee runs in a frame of its own: the caller's line stays.
            sites_.push_back(CallSite{.function = node.target->callee.function, .call = &node});
            emit(Instruction{.op = Op::CallFunction,
                             .a = dst,
                             .b = first,
                             .c = count,
                             .d = static_cast<uint32_t>(sites_.size() - 1)});
            return Operand{dst, false};
        }
        if ((node.target->kind == CallTargetKind::TraitMethod || node.target->kind == CallTargetKind::DefaultBody) &&
            node.named.size() <= Runtime::kMaxNamedArgs && pending_ < kMaxPending &&
            node.args.size() + node.named.size() <= kMaxFrame)
            return bodyCall(node, first, count, dst);
        if (node.target->kind == CallTargetKind::Record) return recordCall(node, saved, hint);
        if (node.target->kind == CallTargetKind::Native) {
            // When the layout does not fit, control falls through to CallResolved below.
            if (const std::optional<uint16_t> total = nativeLayout(node)) {
                sites_.push_back(CallSite{.call = &node});
                const auto site = static_cast<uint32_t>(sites_.size() - 1);
                if (!node.named.empty()) {
                    // The native is looked up before its named arguments run.
                    emit(Instruction{.op = Op::NativeFind, .d = site});
                    // Without named arguments the positional ones already are the whole layout,
                    // and neither this step nor NativeFind is needed.
                    namedArguments(node, first, count, *total);
                }
                top_ = saved;
                const uint16_t result = destination(hint);
                emit(Instruction{.op = Op::CallNative, .a = result, .b = first, .c = *total, .d = site});
                return Operand{result, false};
            }
        }
        // The general form, for calls none of the branches above took. Only the positional
        // arguments have been compiled; the rest is worked out from the call node when the
        // instruction runs, which is why the line afterwards is known only to the frame.
        Instruction instruction{.op = Op::CallResolved, .a = dst, .b = first, .c = count};
        instruction.node.call = &node;
        emit(instruction);
        line_ = kFrameLine;
        return Operand{dst, false};
    }

    // A trait method or a trait's default body: found (or its absence known)
    // after the positional arguments, before the named ones run.
    Operand bodyCall(const CallExpr& node, uint16_t first, uint16_t count, uint16_t dst)
    {
        // The nesting depth doubles as the number that pairs BodyFind with its CallBody. A call
        // inside the named arguments of call 0 gets number 1, so it cannot replace what the outer
        // one found.
        const auto pending = static_cast<uint8_t>(pending_++);
        sites_.push_back(CallSite{.call = &node});
        const auto site = static_cast<uint32_t>(sites_.size() - 1);
        // BodyFind keeps the site in its 16-bit `slot`, because `d` is taken by the jump target;
        // an index that does not fit gives the function up.
        if (site > UINT16_MAX) ok_ = false;
        const uint32_t foundLine = line_;
        const size_t find = emit(Instruction{.op = Op::BodyFind,
                                             .kind = pending,
                                             .a = dst,
                                             .b = first,
                                             .c = count,
                                             .slot = static_cast<uint16_t>(site)});
        // call() had set top_ back to choose dst, so it is raised past the positional values
        // before any named argument can claim a register.
        top_ = static_cast<uint16_t>(first + count);
        for (const NamedArg& named : node.named) {
            const uint16_t reg = claim();
            into(*named.value, reg);
            top_ = reg + 1;
        }
        emit(Instruction{.op = Op::CallBody, .kind = pending, .a = dst, .b = first, .c = count, .d = site});
        // The number is released once the call is emitted, so calls that follow one another share
        // numbers and only nested ones use more.
        --pending_;
        if (line_ != foundLine) {
            // The call without a body leaves the frame at its own line, the
            // other way at the line its named arguments left.
            if (line_ != kFrameLine) emit(Instruction{.op = Op::SetLine, .d = line_});
            line_ = kFrameLine;
        }
        patch(find);
        // Frees the arguments but keeps the result when it is a temporary. With first at 5 and dst
        // at 5, top_ becomes 6; with the result hinted to local 2, it becomes 5.
        top_ = static_cast<uint16_t>(std::max<uint32_t>(first, dst + 1u));
        return Operand{dst, false};
    }

    // A struct's record: its fields in declaration order, each the named
    // argument of its name, else its default, else the zero of its kind.
    Operand recordCall(const CallExpr& node, uint16_t saved, uint16_t hint)
    {
        const HostDecl& structure = *node.target->callee.record;
        // Gives back what call() had claimed; the record takes its own register, because field
        // values may still read the local behind the hint.
        top_ = saved;
        const uint16_t record = claim();
        sites_.push_back(CallSite{.call = &node});
        const auto site = static_cast<uint32_t>(sites_.size() - 1);
        // RecordField uses `d` for the field's number, so the site has to fit in the 16-bit
        // `slot`.
        if (site > UINT16_MAX) ok_ = false;
        emit(Instruction{.op = Op::RecordStart, .a = record, .d = site});
        // The loop follows the declaration and not the call. With fields a and b, `S(b: 1, a: 2)`
        // runs the value of a first.
        for (uint32_t i = 0; i < structure.fields.size(); ++i) {
            const FieldDecl& field = structure.fields[i];
            const uint16_t before = top_;
            const NamedArg* named = fields::findByName(node.named, field.name);
            const Expr* given = named ? named->value : field.defaultValue;
            if (!given) {
                // `kind` 1 marks a value made here at compile time; a value that an expression
                // computes is passed with 0.
                const uint16_t value = inRegister(constant(evaluation::zeroOf(field.type)));
                emit(Instruction{.op = Op::RecordField, .kind = 1, .a = record, .b = value, .d = i, .slot = static_cast<uint16_t>(site)});
            } else if (given->kind == ExprKind::ObjectByName &&
                       (field.type == TypeKind::String || field.type == TypeKind::Object)) {
                // For a String or Object field the bare name is stored as a string, and no
                // instruction looks the object up.
                const uint16_t value = inRegister(constant(Value::ofString(given->objectByName.name)));
                emit(Instruction{.op = Op::RecordField, .kind = 1, .a = record, .b = value, .d = i, .slot = static_cast<uint16_t>(site)});
            } else {
                const uint16_t value = inRegister(expression(*given, kNoHint));
                emit(Instruction{.op = Op::RecordField, .a = record, .b = value, .d = i, .slot = static_cast<uint16_t>(site)});
            }
            // The record lies below `before`, so each field starts from the same top and the
            // record stays claimed.
            top_ = before;
        }
        return moved(record, hint);
    }

    // A call by name without resolution: self's class chain, then the natives.
    Operand callById(const Expr& expr, uint16_t hint)
    {
        const CallExpr& node = expr.call;
        // Classic calls with too many arguments were answered in call() already, so that half of
        // the test concerns script functions. Named arguments go to the tree walker in both.
        if (node.args.size() > Runtime::kMaxArgs || !node.named.empty()) return fallback(expr, hint);
        line_ = expr.line;
        const uint16_t saved = top_;
        const uint16_t first = arguments(node.args);
        top_ = saved;
        const uint16_t dst = destination(hint);
        sites_.push_back(CallSite{.call = &node});
        emit(Instruction{.op = Op::CallById,
                         .a = dst,
                         .b = first,
                         .c = static_cast<uint16_t>(node.args.size()),
                         .d = static_cast<uint32_t>(sites_.size() - 1)});
        return Operand{dst, false};
    }

    // The native's arguments as it takes them: positional ones first, each
    // named one at its parameter's index, the rest nil. None when an index is
    // out of range (the tree walker reports it).
    static std::optional<uint16_t> nativeLayout(const CallExpr& node)
    {
        // May be null; the named arguments then simply follow the positional ones in the order
        // written.
        const uint16_t* indices = node.target->callee.native.namedIndices;
        uint32_t count = node.args.size();
        for (uint32_t i = 0; i < node.named.size(); ++i) {
            const uint32_t index = indices ? indices[i] : count;
            if (index >= Runtime::kMaxArgs) return std::nullopt;
            // The total reaches to the highest index used. Two positional arguments and one named
            // at index 4 give 5, with indices 2 and 3 left as gaps.
            count = std::max(count, index + 1);
        }
        return static_cast<uint16_t>(count);
    }

    void namedArguments(const CallExpr& node, uint16_t first, uint16_t positional, uint16_t total)
    {
        // The whole range is claimed up front, so temporaries of the named values land above it
        // and cannot overwrite an argument not yet passed.
        top_ = first;
        for (uint16_t i = 0; i < total; ++i) (void)claim();
        const uint16_t* indices = node.target->callee.native.namedIndices;
        std::vector<bool> named(total, false);
        // The same walk as in nativeLayout(), so each index is below the total computed there.
        uint32_t count = positional;
        for (uint32_t i = 0; i < node.named.size(); ++i) {
            const uint32_t index = indices ? indices[i] : count;
            named[index] = true;
            count = std::max(count, index + 1);
        }
        // Fills the gaps with nil and skips the places a named value will take. With first at 10,
        // two positional arguments and one named at index 4, registers 12 and 13 get nil and the
        // value goes to 14.
        for (uint16_t i = positional; i < total; ++i)
            if (!named[i]) emit(Instruction{.op = Op::LoadK, .a = static_cast<uint16_t>(first + i), .d = constant(Value::nil()).index});
        // Starts the walk over, so that each argument gets the index that was marked for it above.
        count = positional;
        for (uint32_t i = 0; i < node.named.size(); ++i) {
            const uint32_t index = indices ? indices[i] : count;
            into(*node.named[i].value, static_cast<uint16_t>(first + index));
            // Drops the value's temporaries while keeping the whole argument range claimed.
            top_ = static_cast<uint16_t>(first + total);
            count = std::max(count, index + 1);
        }
    }

    // x.m(...): the receiver runs, then the method is found before the
    // arguments run, as the tree walker does.
    Operand methodCall(const Expr& expr, uint16_t hint)
    {
        // Needs two instructions with the arguments between them: a lookup, and the call itself.
        // The lookup can also jump past both the arguments and the call, and both instructions
        // name the same dst so that the paths meet with the result in one place.
        const MethodCall& node = *expr.methodCall.call;
        if (node.args.size() > Runtime::kMaxArgs || pending_ >= kMaxPending) return fallback(expr, hint);
        const bool onSelf = node.object->kind == ExprKind::Self;
        const uint16_t saved = top_;
        // Claimed before the receiver and the arguments, so the result sits below them and stays
        // when they are given back.
        const uint16_t dst = destination(hint);
        // Taken before the receiver is compiled. In `a.m().n()` the outer call to n holds number 0
        // while the inner call to m gets 1.
        const uint16_t pending = static_cast<uint16_t>(pending_++);
        uint16_t receiver = 0;
        if (onSelf) {
            // Self needs no register, since MethodOfSelf takes it from the frame's side;
            // `receiver` keeps its 0.
            line_ = node.object->line;
        } else {
            line_ = expr.line;
            receiver = inRegister(expression(*node.object, kNoHint));
        }
        sites_.push_back(CallSite{.method = &node});
        // The lookup holds its site in the 16-bit `b`, as `d` is kept for the jump target.
        if (sites_.size() > UINT16_MAX) ok_ = false;
        Instruction lookup{.op = onSelf ? Op::MethodOfSelf : Op::MethodOf,
                           .a = dst,
                           .b = static_cast<uint16_t>(sites_.size() - 1),
                           .c = pending,
                           .slot = receiver};
        lookup.node.method = &node;
        const size_t found = emit(lookup);
        const uint16_t first = arguments(node.args);
        // A second site for the same node; this one also records which pending lookup the call
        // belongs to.
        sites_.push_back(CallSite{.method = &node, .pending = pending});
        emit(Instruction{.op = Op::CallMethod,
                         .a = dst,
                         .b = first,
                         .c = static_cast<uint16_t>(node.args.size()),
                         .d = static_cast<uint32_t>(sites_.size() - 1)});
        --pending_;
        patch(found);
        // The path that skipped the call and the path that made it may leave different lines, so
        // the frame is the one place to read it.
        line_ = kFrameLine;
        // With saved at 5 and no hint, dst is 5 and top_ becomes 6, which keeps the result. With a
        // hint the result lives elsewhere and top_ returns to 5.
        top_ = hint != kNoHint ? saved : static_cast<uint16_t>(saved + 1);
        return Operand{dst, false};
    }

    // A condition: jumps recorded in `whenFalse` leave when it is false.
    void condition(const Expr& expr, std::vector<size_t>& whenFalse)
    {
        const uint16_t saved = top_;
        // A comparison is fused with its jump, so `x < 3` takes one instruction and writes no
        // truth value to a register. That also removes the difference between classic ints and
        // script bools here.
        if (expr.kind == ExprKind::Binary && isComparison(expr.binary.op)) {
            const BinaryExpr& node = expr.binary;
            const Operand left = steady(expression(*node.left, kNoHint), *node.right);
            const Operand right = expression(*node.right, kNoHint);
            // As in binary(), a constant on the left is loaded after the right side has run, and
            // the line is set last so that a failing comparison reports its own.
            const uint16_t leftReg = inRegister(left);
            line_ = expr.line;
            whenFalse.push_back(emit(Instruction{.op = unlessOperation(node.op, right.constant),
                                                 .kind = static_cast<uint8_t>(node.op),
                                                 .b = leftReg,
                                                 .c = right.index}));
        } else {
            // Other conditions, and/or included, are computed into a register and then tested.
            const uint16_t value = inRegister(expression(expr, kNoHint));
            whenFalse.push_back(emit(Instruction{.op = Op::JumpIfFalse, .b = value}));
        }
        top_ = saved;
    }

    // ---- statements: a statement's temporaries are given back at its end,
    // and no statement fails at a line an earlier one left in the frame.
    void block(const StmtList& statements)
    {
        for (const Stmt& stmt : statements) statement(stmt);
    }

    void statement(const Stmt& stmt)
    {
        // base_ and not locals_: inside a for loop it lies above the loop's hidden registers,
        // which must survive each statement of the body.
        top_ = base_;
        line_ = kFrameLine;
        switch (stmt.kind) {
        case StmtKind::Expression: (void)expression(*stmt.expression.expr, kNoHint); break;
        case StmtKind::LocalDecl:
            emit(Instruction{
                .op = Op::InitLocal, .kind = static_cast<uint8_t>(stmt.localDecl.type), .a = stmt.localDecl.slot});
            break;
        case StmtKind::Assign: assign(stmt.assign); break;
        case StmtKind::If: {
            std::vector<size_t> whenFalse;
            condition(*stmt.ifStmt.condition, whenFalse);
            block(stmt.ifStmt.thenBody);
            // Without an else the false path continues right after the then-branch, and no jump
            // over anything is needed.
            if (stmt.ifStmt.elseBody.empty()) {
                patchAll(whenFalse, here());
                break;
            }
            const size_t skip = emit(Instruction{.op = Op::Jump});
            // The false jumps land behind the skip jump, at the first instruction of the
            // else-branch; the skip jump itself goes to the end.
            patchAll(whenFalse, here());
            block(stmt.ifStmt.elseBody);
            patch(skip);
            break;
        }
        case StmtKind::Return: {
            const Operand value = expression(*stmt.returnStmt.value, kNoHint);
            // A constant is returned without being loaded first, and a local straight from its own
            // register.
            if (value.constant) {
                emit(Instruction{.op = Op::ReturnConstant, .d = value.index});
            } else {
                emit(Instruction{.op = Op::Return, .b = value.index});
            }
            break;
        }
        case StmtKind::While: whileLoop(stmt.whileStmt); break;
        case StmtKind::For: forLoop(stmt.forStmt); break;
        case StmtKind::Break:
        case StmtKind::Continue:
            // Outside a loop both end the function, which returns nil.
            if (loops_.empty()) {
                emit(Instruction{.op = Op::ReturnNil});
            } else {
                // The innermost loop, as loopBody() pushes one entry for each nested body.
                Loop& loop = loops_.back();
                (stmt.kind == StmtKind::Break ? loop.breaks : loop.continues).push_back(emit(Instruction{.op = Op::Jump}));
            }
            break;
        case StmtKind::Fail: {
            Instruction instruction{.op = Op::Fail};
            instruction.node.fail = stmt.fail;
            emit(instruction);
            break;
        }
        }
    }

    void assign(const Assignment& assignment)
    {
        // Only a plain set of a local is handled here. Compound assignments to locals go on to
        // Store, which takes the operator from the assignment node.
        if (assignment.targetKind == AssignTargetKind::Local && assignment.op == AssignOp::Set) {
            const uint16_t slot = assignment.local.slot;
            if (slot >= locals_) {
                ok_ = false;
                return;
            }
            if (untyped_[slot]) {
                // The slot is the hint, so `x = x + 1` with x in slot 0 becomes one addition that
                // reads and writes register 0.
                into(*assignment.value, slot);
                return;
            }
            // A typed slot is not offered as the hint: the raw value stays outside until
            // StoreLocal puts it there according to the assignment node.
            const uint16_t value = inRegister(expression(*assignment.value, kNoHint));
            Instruction instruction{.op = Op::StoreLocal, .a = slot, .b = value};
            instruction.node.assignment = &assignment;
            emit(instruction);
            return;
        }
        const uint16_t value = inRegister(expression(*assignment.value, kNoHint));
        if (assignment.targetKind == AssignTargetKind::Field) {
            // The object runs after the value, as the tree walker's store does.
            const uint16_t holder = inRegister(expression(*assignment.field.object, kNoHint));
            Instruction instruction{.op = Op::StoreField, .b = value, .c = holder};
            instruction.node.assignment = &assignment;
            emit(instruction);
            return;
        }
        Instruction instruction{.op = Op::Store, .b = value};
        instruction.node.assignment = &assignment;
        emit(instruction);
    }

    void loopBody(const StmtList& body, uint32_t& continueTarget, Loop& loop)
    {
        // Pushed before the body is compiled and popped after it, so a break or continue is
        // recorded with the loop directly around it.
        loops_.emplace_back();
        block(body);
        // Moved out before pop_back() destroys the entry; the caller needs the jumps once it knows
        // where they lead.
        loop = std::move(loops_.back());
        loops_.pop_back();
        // The position right behind the body, where forLoop() puts its step instruction.
        continueTarget = here();
    }

    void whileLoop(const WhileStmt& loop)
    {
        // Taken before the condition is compiled, so each pass evaluates the condition again.
        const uint32_t head = here();
        std::vector<size_t> whenFalse;
        condition(*loop.condition, whenFalse);
        Loop jumps;
        uint32_t continueTarget = 0;
        loopBody(loop.body, continueTarget, jumps);
        emit(Instruction{.op = Op::Jump, .d = head});
        patchAll(whenFalse, here());
        patchAll(jumps.breaks, here());
        // A continue goes straight to the condition instead of passing through the jump at the end
        // of the body.
        patchAll(jumps.continues, head);
    }

    // The counter (and the range's end, or the items) live in two hidden
    // registers below the body's temporaries.
    void forLoop(const ForStmt& loop)
    {
        if (loop.slot >= locals_) {
            ok_ = false;
            return;
        }
        // The two claims are consecutive, so the instructions name only the first register. With 3
        // locals an outer loop holds 3 and 4 and its body starts at 5; a loop nested in it then
        // holds 5 and 6.
        const uint16_t hidden = claim();
        (void)claim();
        const uint16_t outerBase = base_;
        size_t prepare = 0;
        if (loop.rangeEnd) {
            // Start and end are evaluated once, before the loop; the step does not run these
            // expressions again.
            const uint16_t first = inRegister(expression(*loop.iterable, kNoHint));
            const uint16_t end = inRegister(expression(*loop.rangeEnd, kNoHint));
            prepare = emit(Instruction{.op = Op::RangePrepare, .a = hidden, .b = first, .c = end, .slot = loop.slot});
        } else {
            const uint16_t items = inRegister(expression(*loop.iterable, kNoHint));
            prepare = emit(Instruction{.op = Op::EachPrepare, .a = hidden, .b = items, .slot = loop.slot});
        }
        // Raised only now, after the range or the items have been evaluated. From here each
        // statement of the body sets top_ back to this point and leaves the hidden pair alone.
        base_ = static_cast<uint16_t>(hidden + 2);
        // Lies behind the prepare instruction, so a further pass does not set the loop up again.
        const uint32_t bodyStart = here();
        Loop jumps;
        uint32_t continueTarget = 0;
        loopBody(loop.body, continueTarget, jumps);
        emit(Instruction{.op = loop.rangeEnd ? Op::RangeStep : Op::EachStep, .a = hidden, .d = bodyStart, .slot = loop.slot});
        // Prepare leaves past the step when there is nothing to run, so an empty range or list
        // skips the body entirely.
        patch(prepare);
        patchAll(jumps.breaks, here());
        // A continue has to reach the step. Jumping to the start of the body instead would repeat
        // the pass with the same counter.
        patchAll(jumps.continues, continueTarget);
        // Statements after the loop may use the two hidden registers again.
        base_ = outerBase;
    }

    const FnDecl& function_;
    const bool classic_;
    std::vector<Instruction> code_;
    std::vector<uint32_t> lines_;
    std::vector<Value> constants_;
    std::vector<CallSite> sites_;
    // For each local slot, whether no parameter or declaration gives it a kind; a plain assignment
    // may then write the register directly.
    std::vector<bool> untyped_;
    std::vector<Loop> loops_;
    // The line the next instruction is recorded at. kFrameLine means it is not known here and the
    // frame holds it.
    uint32_t line_ = kFrameLine;
    // How many found methods and bodies still wait for their call at this point; bounded by
    // kMaxPending.
    uint32_t pending_ = 0;
    uint16_t locals_ = 0;
    uint16_t top_ = 0;
    // Where a statement's temporaries start: locals_, plus two for each for loop around the
    // statement.
    uint16_t base_ = 0;
    uint16_t maxTop_ = 0;
    bool ok_ = true;
};

} // namespace

// A null result means the function has no register code. The declaration and its tree must outlive
// a result that is not null, since the code points into them.
std::unique_ptr<RegisterCode> compile(const FnDecl& function)
{
    // Tested before the Compiler stores the count in 16 bits. A count equal to kMaxFrame is
    // refused too, as it would leave no room for a temporary.
    if (function.transient || function.localsCount >= kMaxFrame) return nullptr;
    return Compiler(function).build();
}

} // namespace qm::registers
