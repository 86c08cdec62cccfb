// The statement half of the classic compiler: functions, statements, locals
// and their states across if branches, and include lines in bodies.
#include "classic/classes/compiler.h"

#include "classic/classes/compiler_state.h"
#include "classic/classes/lexer.h"
#include "classic/classes/name_map.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <limits>

namespace qm::classic {

// Turns a function's statement tree into a flat run of Stmt records. compile() makes one Compiler
// per method; function() declares the parameters, then sends the body through statement() and
// nested(), which append to a growing vector that listOf() finally copies into the arena. Blocks
// and included files append to the list of the statement around them. slots_ always describes the
// point just reached, so the order of compilation matters. Too deep nesting, a failed include or
// too many locals becomes a Fail statement and compilation goes on, whereas running out of memory
// ends it.
StaticKind staticKindOf(DeclType type)
{
    switch (type) {
    case DeclType::Int: return StaticKind::Int;
    case DeclType::Float: return StaticKind::Float;
    default: return StaticKind::Other;
    }
}

Compiler::Compiler(Layer& layer, const Class* cls)
    : layer_(layer), runtime_(layer.runtime), arena_(layer.runtime.classArena)
{
    // Without a class, or with one that has no classic kind, hasKind_ stays false, and
    // resolveVar() passes that on to the field name lookup.
    if (cls && cls->hasClassicKind) {
        kind_ = cls->classicKind;
        hasKind_ = true;
    }
}

SourceSpan Compiler::spanOf(uint32_t start, uint32_t end) const
{
    // Offsets that do not fit the current source give an empty span, and checking start against
    // end keeps the unsigned subtraction from wrapping. Offsets 10 and 14 give start 10, length 4.
    if (source_.empty() || end < 1 || end > source_.size() || start > end) return {};
    return SourceSpan{start, end - start};
}

Stmt Compiler::made(StmtKind kind, uint32_t line, uint32_t start, uint32_t end) const
{
    Stmt stmt;
    stmt.source = sourceName_;
    stmt.kind = kind;
    stmt.line = line;
    stmt.span = spanOf(start, end);
    // Inside an include the span counts in the included file, so the statement also carries the
    // span of the include line in the function's own file.
    if (outerInclude_) stmt.includeSpan = *outerInclude_;
    return stmt;
}

// Just past a ";" that follows the node, blanks and comments skipped; else the node's end.
uint32_t Compiler::statementEnd(const Node& node) const
{
    // Also covers a source that could not be loaded: the text is empty then and there is nothing
    // to scan.
    if (node.end > source_.size()) return node.end;
    Lexer lexer(source_);
    lexer.restore({node.end, node.line});
    const Result<Token> next = lexer.next();
    if (!next || next->kind != TokenKind::Semicolon) return node.end;
    // The token's text points into source_, so the pointer difference is its offset. For a node
    // ending at 5 with the semicolon at 6 the result is 7.
    return static_cast<uint32_t>(next->text.data() - source_.data()) + 1;
}

Result<List<Stmt>> Compiler::listOf(const Statements& statements)
{
    // The vector is only a workspace; the records the interpreter runs must sit in the arena.
    QM_TRY_ASSIGN(Stmt* const storage, arena::allocateArray<Stmt>(arena_, statements.size()));
    for (size_t i = 0; i < statements.size(); ++i) std::construct_at(storage + i, statements[i]);
    return List<Stmt>{storage, static_cast<uint32_t>(statements.size())};
}

uint32_t Compiler::declareLocal(names::NameId id, std::string_view name)
{
    // Declaring a name again gives back its first slot. A new slot starts Hidden, so the caller
    // must set its state. slots_ and localNames_ grow together and share their index.
    if (const auto found = localSlots_.find(id); found != localSlots_.end()) return found->second;
    const auto slot = static_cast<uint32_t>(slots_.size());
    localSlots_.emplace(id, slot);
    slots_.push_back({});
    localNames_.push_back(name);
    return slot;
}

Result<VarTarget> Compiler::resolveVar(names::NameId id, std::string_view written)
{
    VarTarget target;
    target.name = written;
    const std::string_view field = engineFieldName(kind_, hasKind_, written);
    // Compares pointers, not text: a view into other storage means the engine uses another field
    // name, which needs its own id. Otherwise the id passed in already fits.
    if (field.data() != written.data()) {
        QM_TRY_ASSIGN(target.fieldId, names::intern(field));
    } else {
        target.fieldId = id;
    }
    target.isThis = text::equalsIgnoreCase(written, "this");
    // Locals are looked up by the written name's id, not by the engine field's. Known gives a
    // plain local, SomePaths only a slot to go with the class variable, and Hidden leaves the
    // target as if no local existed.
    if (const auto found = localSlots_.find(id); found != localSlots_.end()) {
        const SlotState& state = slots_[found->second];
        if (state.state == LocalState::Known) {
            target.isLocal = true;
            target.slot = found->second;
            target.kind = state.kind;
        } else if (state.state == LocalState::SomePaths) {
            target.slot = found->second;
            target.hasSlot = true;
        }
    }
    return target;
}

Status Compiler::assignment(const Node& node, Assignment& out)
{
    QM_TRY_ASSIGN(const ExprInfo value, expression(*node.left));
    QM_TRY_ASSIGN(const VarTarget target, resolveVar(node.nameId, node.text));
    out.value = value.expr;
    out.op = AssignOp::Set;
    // Only the member named by targetKind is constructed, so readers must check targetKind first.
    if (target.isLocal) {
        out.targetKind = AssignTargetKind::Local;
        std::construct_at(&out.local, LocalExpr{static_cast<uint16_t>(target.slot)});
    } else {
        out.targetKind = AssignTargetKind::ClassicVar;
        std::construct_at(&out.classicVar, ClassicVarExpr{target.name, target.fieldId,
                                                          static_cast<uint16_t>(target.slot), target.hasSlot,
                                                          target.isThis});
    }
    return success();
}

Status Compiler::statements(const List<Statement>& list, Statements& out)
{
    for (const Statement& inner : list) QM_TRY(statement(inner, out));
    return success();
}

Status Compiler::statement(const Statement& statement, Statements& out)
{
    // Counts every statement, those of the function's own body included, but the limit is tested
    // only at include lines. A long function without includes is never cut short.
    ++inlined_;
    if (nesting_ >= kMaxCompiledNesting)
        return failStatement({sourceName_, "nesting too deep", statement.line, Error::ParseError}, statement.start,
                             statement.end, out);
    ++nesting_;
    // The status is kept rather than returned at once, so that nesting_ goes down again on failure
    // too.
    const Status status = nested(statement, out);
    --nesting_;
    return status;
}

Status Compiler::nested(const Statement& statement, Statements& out)
{
    switch (statement.kind) {
    case StatementKind::Expression: {
        const Node& node = *statement.expr;
        const uint32_t end = statementEnd(node);
        // An assignment standing alone becomes an Assign statement, not an expression statement
        // around an AssignExpr; constVarInit() recognises only the former.
        if (node.kind == NodeKind::Assign) {
            Stmt stmt = made(StmtKind::Assign, node.line, node.start, end);
            // Must come before assignment(), which writes into the fields of an existing record.
            std::construct_at(&stmt.assign);
            QM_TRY(assignment(node, stmt.assign));
            out.push_back(stmt);
            return success();
        }
        QM_TRY_ASSIGN(const ExprInfo value, expression(node));
        Stmt stmt = made(StmtKind::Expression, node.line, node.start, end);
        std::construct_at(&stmt.expression, ExprStmt{value.expr});
        out.push_back(stmt);
        return success();
    }
    case StatementKind::VarDecl: {
        const VarDecl& var = statement.var;
        names::NameId id = var.nameId;
        // The tree may hold only the name; the id is then interned here, as slots are keyed by id.
        if (!var.nameIdValid) {
            QM_TRY_ASSIGN(id, names::intern(var.name));
        }
        const uint32_t slot = declareLocal(id, var.name);
        // A second declaration replaces the kind: after int x; float x; both share one slot and
        // later reads see Float.
        slots_[slot] = {LocalState::Known, staticKindOf(var.type)};
        Stmt stmt = made(StmtKind::LocalDecl, var.line, var.start, var.end);
        std::construct_at(&stmt.localDecl, LocalDeclStmt{static_cast<uint16_t>(slot), var.type});
        out.push_back(stmt);
        return success();
    }
    case StatementKind::Include: return inlineInclude(statement.argument, statement.directive, out);
    // A block opens no scope: its statements join the surrounding list and its locals stay visible
    // after it.
    case StatementKind::Block: return statements(statement.block, out);
    case StatementKind::If: return ifStatement(statement, out);
    case StatementKind::Return: {
        Expr* value = nullptr;
        uint32_t line = statement.line;
        if (statement.expr) {
            QM_TRY_ASSIGN(const ExprInfo info, expression(*statement.expr));
            value = info.expr;
            // A returned expression may start on a later line than the return itself, and the
            // statement reports the expression's line.
            line = statement.expr->line;
        } else {
            // A classic frame's return value starts as the int 0; "return;" gives it.
            Node zero;
            zero.line = statement.line;
            zero.start = statement.start;
            zero.end = statement.end;
            QM_TRY_ASSIGN(value, makeExpr(ExprKind::Literal, zero));
            std::construct_at(&value->literal, LiteralExpr{Value::ofInt(0)});
        }
        Stmt stmt = made(StmtKind::Return, line, statement.start, statement.end);
        std::construct_at(&stmt.returnStmt, ReturnStmt{value});
        out.push_back(stmt);
        return success();
    }
    case StatementKind::Empty: return success();
    }
    return success();
}

Status Compiler::ifStatement(const Statement& statement, Statements& out)
{
    // Compiled before either branch, so it sees only the locals declared ahead of the if.
    QM_TRY_ASSIGN(ExprInfo condition, expression(*statement.expr));
    Expr* test = condition.expr;
    if (condition.kind != StaticKind::Int) {
        QM_TRY_ASSIGN(test, truthy(condition, *statement.expr));
    }

    const std::vector<SlotState> before = slots_;
    Statements thenList;
    QM_TRY(this->statement(*statement.thenStmt, thenList));
    const std::vector<SlotState> afterThen = slots_;
    // The else branch starts from the state before the if. Slots first declared in the then branch
    // go back to Hidden but keep their number, as slots_ never shrinks here.
    for (size_t slot = 0; slot < slots_.size(); ++slot) slots_[slot] = slot < before.size() ? before[slot] : SlotState{};
    Statements elseList;
    if (statement.elseStmt) QM_TRY(this->statement(*statement.elseStmt, elseList));
    // Merges both paths. Known on both stays Known, with kind Dynamic if the kinds differ: int x
    // in one branch and float x in the other. Declared in just one branch, x becomes SomePaths.
    // Without an else, slots_ still holds the earlier state, so a local new in the then branch
    // ends as SomePaths too.
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
        // A slot past the end of afterThen was first declared in the else branch, so the then path
        // counts as Hidden.
        const SlotState first = slot < afterThen.size() ? afterThen[slot] : SlotState{};
        const SlotState second = slots_[slot];
        if (first.state == LocalState::Known && second.state == LocalState::Known) {
            slots_[slot] = {LocalState::Known, first.kind == second.kind ? first.kind : StaticKind::Dynamic};
        } else if (first.state != LocalState::Hidden || second.state != LocalState::Hidden) {
            slots_[slot] = {LocalState::SomePaths, StaticKind::Dynamic};
        } else {
            slots_[slot] = {};
        }
    }

    Stmt stmt = made(StmtKind::If, statement.expr->line, statement.start, statement.end);
    IfStmt branches;
    branches.condition = test;
    QM_TRY_ASSIGN(branches.thenBody, listOf(thenList));
    QM_TRY_ASSIGN(branches.elseBody, listOf(elseList));
    std::construct_at(&stmt.ifStmt, branches);
    out.push_back(stmt);
    return success();
}

Status Compiler::emitFail(Error code, std::string_view argument, std::string_view message, uint32_t line,
                          DirectiveSpan directive, Statements& out)
{
    // The lowered name is built in the arena because the failure record keeps only a view of it.
    QM_TRY_ASSIGN(const std::string_view file, lowerCopy(arena_, argument));
    return failStatement({file, message, line, code}, directive.start, directive.end, out);
}

Status Compiler::failStatement(const FailInfo& failure, uint32_t start, uint32_t end, Statements& out)
{
    // The statement holds a pointer, so the record goes to the arena. Success here means the
    // failure was recorded; only a failed allocation is reported to the caller.
    QM_TRY_ASSIGN(FailInfo* const info, arena::allocateArray<FailInfo>(arena_, 1));
    std::construct_at(info, failure);
    Stmt stmt = made(StmtKind::Fail, failure.line, start, end);
    stmt.fail = info;
    out.push_back(stmt);
    return success();
}

Status Compiler::inlineInclude(std::string_view argument, DirectiveSpan directive, Statements& out)
{
    // Tested before the file is parsed, so a file that includes itself ends in a Fail statement
    // instead of endless recursion.
    if (includeDepth_ > kMaxBodyIncludeDepth || inlined_ > kMaxInlined)
        return emitFail(Error::IncludeCycle, argument, {}, 0, directive, out);
    Result<ParsedFile> parsed = parseFile(layer_, argument);
    if (!parsed) {
        const Error error = parsed.error();
        if (error == Error::OutOfMemory) return error;
        if (error == Error::ScriptNotFound) {
            // The file may exist by the next call, so this result must not be kept. Other load
            // errors leave cacheable_ as it is.
            cacheable_ = false;
            return emitFail(error, argument, {}, 0, directive, out);
        }
        return emitFail(error, argument, runtime_.loadError.message, runtime_.loadError.line, directive, out);
    }

    const std::string_view savedName = sourceName_;
    const std::string_view savedSource = source_;
    const std::optional<SourceSpan> savedOuter = outerInclude_;
    // Only the outermost include line is recorded; nested ones keep it. This must happen before
    // source_ changes, since spanOf() checks the offsets against the current source.
    if (!outerInclude_) outerInclude_ = spanOf(directive.start, directive.end);
    ++includeDepth_;
    sourceName_ = parsed->key;
    source_ = parsed->file->source;
    Status status;
    // Each declaration is wrapped as a statement and goes through statement(), so it counts
    // towards inlined_ and nesting_. Kinds not named here, such as functions, are skipped.
    for (const Decl& decl : parsed->file->decls) {
        if (decl.kind == DeclKind::Include) {
            Statement include;
            include.kind = StatementKind::Include;
            include.argument = decl.argument;
            include.directive = decl.directive;
            include.line = decl.line;
            status = statement(include, out);
        } else if (decl.kind == DeclKind::Variable) {
            Statement var;
            var.kind = StatementKind::VarDecl;
            var.var = decl.var;
            status = statement(var, out);
        } else if (decl.kind == DeclKind::Statement) {
            status = statement(decl.statement, out);
        }
        // Leaves the loop rather than the method, so the saved source, name and depth are restored
        // on failure as well.
        if (!status) break;
    }
    --includeDepth_;
    sourceName_ = savedName;
    source_ = savedSource;
    outerInclude_ = savedOuter;
    return status;
}

Result<FnDecl*> Compiler::function(const Decl& decl, std::string_view fileName, std::string_view source)
{
    // Slots, counters and cacheable_ are not reset here, so a Compiler serves one function only.
    sourceName_ = fileName;
    source_ = source;
    const Function& function = decl.function;

    QM_TRY_ASSIGN(ParamDecl* const params, arena::allocateArray<ParamDecl>(arena_, function.params.size()));
    for (uint32_t i = 0; i < function.params.size(); ++i) {
        const Param& param = function.params[i];
        // Parameters are declared before the body, so they are Known from its first statement on.
        const uint32_t slot = declareLocal(param.nameId, param.name);
        slots_[slot] = {LocalState::Known, staticKindOf(param.type)};
        ParamDecl made;
        made.name = param.name;
        made.slot = static_cast<uint16_t>(slot);
        made.type = param.type;
        std::construct_at(params + i, made);
    }

    Statements body;
    QM_TRY(statements(function.body, body));
    // Checked after the body, when all slots exist; the narrowing casts made meanwhile do no harm
    // because the body is dropped. 65535 locals use slots 0 to 65534 and their count still fits,
    // while 65536 would store a count of 0.
    if (slots_.size() > std::numeric_limits<uint16_t>::max()) {
        // Slots are 16-bit: more locals would alias. The function only fails.
        body.clear();
        QM_TRY(failStatement({fileName, "too many locals", decl.line, Error::ParseError}, decl.start, decl.end, body));
        slots_.resize(function.params.size());
        localNames_.resize(function.params.size());
    }

    QM_TRY_ASSIGN(std::string_view* const names, arena::allocateArray<std::string_view>(arena_, localNames_.size()));
    for (size_t i = 0; i < localNames_.size(); ++i) std::construct_at(names + i, localNames_[i]);
    QM_TRY_ASSIGN(FnDecl* const out, arena::allocateArray<FnDecl>(arena_, 1));
    std::construct_at(out);
    out->name = function.name;
    out->sourceName = fileName;
    out->params = List<ParamDecl>{params, function.params.size()};
    QM_TRY_ASSIGN(out->body, listOf(body));
    out->locals = List<std::string_view>{names, static_cast<uint32_t>(localNames_.size())};
    out->line = decl.line;
    // Positions are set only when the text is at hand and reaches the end of the declaration;
    // otherwise they keep their defaults.
    if (!source.empty() && decl.end <= source.size()) {
        out->position = decl.start;
        out->bodyStart = function.bodyStart;
        out->bodyEnd = decl.end;
    }
    out->localsCount = static_cast<uint16_t>(localNames_.size());
    out->isScript = false;
    return out;
}

Result<CompiledClassic> compile(Layer& layer, const ClassMethod& method)
{
    if (!method.source || !method.source->function) return CompiledClassic{};
    // The pointer's type is erased in the method's source, so whoever fills it must store a Decl.
    const auto& decl = *static_cast<const Decl*>(method.source->function);
    // The vectors and the map used while compiling report exhaustion by throwing; this turns it
    // into the OutOfMemory result callers expect.
    return catchOutOfMemory([&]() -> Result<CompiledClassic> {
        std::string_view source;
        // The text is needed only for spans and positions. If loading fails for a reason other
        // than memory, the function is still compiled, with an empty source.
        Result<ParsedFile> parsed = parseFile(layer, method.source->file);
        if (parsed) {
            source = parsed->file->source;
        } else if (parsed.error() == Error::OutOfMemory) {
            return Error::OutOfMemory;
        }
        Compiler compiler(layer, method.owner);
        QM_TRY_ASSIGN(FnDecl* const function, compiler.function(decl, method.source->file, source));
        return CompiledClassic{function, compiler.cacheable()};
    });
}

} // namespace qm::classic
