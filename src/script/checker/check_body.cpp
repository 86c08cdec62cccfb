// The walk of function bodies, parameter defaults and field defaults: each
// statement and expression once, with the host method rule, "::" paths used
// as values, trait queries, self variables of trait bodies and the enum
// comparison rules; call targets and trait references are written in place.
#include "script/checker/checker_context.h"

#include "platform/text.h"
#include "script/runtime/runtime_targets.h"
#include "script/traits/traits.h"

namespace qm::checker {

namespace {

// Checks one method at a time and stops at the first error, which goes straight back up to the
// caller. checkMethod records the current method and hands the body to checkStmts, which recurses
// into nested blocks and passes expressions to checkExpr, and that recurses into operands and runs
// the rule for each kind. Everything shared travels in the CheckContext: the method, component,
// trait and trait list in force. Results go through pointers held by the otherwise constant tree,
// so operands must be checked before the rule of their parent, which may read what they wrote.
constexpr std::string_view kQueryWords[] = {"is", "as", "get", "all"};

// The fields a self variable of the current component is looked up in.
std::span<const FieldDecl> componentFields(const CheckContext& context)
{
    // Without a component the span is empty, so a self variable has no known type and the enum
    // rules let it pass.
    if (!context.component) return {};
    // The fields gathered in componentInfo win over the declaration's own list, which serves only
    // while the component has no entry there.
    if (const auto info = context.checker.componentInfo.find(context.component);
        info != context.checker.componentInfo.end())
        return info->second.fields;
    return context.component->fields.span();
}

const FieldDecl* selfField(const CheckContext& context, std::string_view name)
{
    // Field names match without regard to case, so a field Speed is found for self variable speed;
    // the first match wins.
    for (const FieldDecl& field : componentFields(context))
        if (text::equalsIgnoreCase(field.name, name)) return &field;
    return nullptr;
}

const ParamDecl* parameterOfSlot(const CheckContext& context, uint16_t slot)
{
    // The method is null outside checkMethod, for instance after MethodScope has ended, and then
    // no slot can be traced to a parameter.
    if (!context.method) return nullptr;
    for (const ParamDecl& param : context.method->params)
        if (param.slot == slot) return &param;
    // A local that is not a parameter ends here. Its type stays unknown, which the callers take as
    // "cannot tell" and not as an error.
    return nullptr;
}

const EnumDecl* enumNamed(const CheckContext& context, std::string_view typeText)
{
    // Null when the text names no enum as seen from the current module.
    return lookupQualified(context.checker, context.module, typeText).enumeration;
}

// The enum whose value the expression gives, when the checker can tell.
const EnumDecl* enumOf(const CheckContext& context, const Expr& expr)
{
    switch (expr.kind) {
    case ExprKind::Local: {
        const ParamDecl* param = parameterOfSlot(context, expr.local.slot);
        return param ? enumNamed(context, param->typeText) : nullptr;
    }
    case ExprKind::Call:
        // The target is filled in by checkExpr, so this answer is right only once the call itself
        // has been checked. Only the from call of an enum counts; a function that returns an enum
        // gives null.
        return expr.call.target && expr.call.target->kind == CallTargetKind::EnumFromName
                   ? targets::enumOf(*expr.call.target)
                   : nullptr;
    case ExprKind::SelfVar: {
        const FieldDecl* field = selfField(context, expr.selfVar.name);
        return field ? enumNamed(context, field->typeText) : nullptr;
    }
    case ExprKind::Path: {
        const std::string_view text = expr.path.text;
        const size_t colons = text.rfind("::");
        if (text.size() < 2 || colons == std::string_view::npos) return nullptr;
        // Cuts at the last "::", so ui::Color::Red asks for the enum ui::Color and Color::Red for
        // Color. The value name is not looked at here, as pathRule does that.
        return enumNamed(context, text.substr(0, colons));
    }
    default: return nullptr;
    }
}

bool givesString(const CheckContext& context, const Expr& expr)
{
    // False means "not known to be a string", so a caller may report an error on true but must not
    // conclude anything from false.
    switch (expr.kind) {
    case ExprKind::Literal: return expr.literal.value.isString();
    case ExprKind::Local: {
        const ParamDecl* param = parameterOfSlot(context, expr.local.slot);
        return param && param->type == TypeKind::String;
    }
    case ExprKind::Call:
        // The name alone is not enough: a script function called str binds to another target kind
        // and may return anything.
        return expr.call.name == "str" && expr.call.target && expr.call.target->kind == CallTargetKind::Native;
    case ExprKind::SelfVar: {
        const FieldDecl* field = selfField(context, expr.selfVar.name);
        return field && field->type == TypeKind::String;
    }
    default: return false;
    }
}

bool givesNumber(const Expr& expr)
{
    // Only literals count. A number held in a variable or given by a call is not recognised and
    // passes the enum comparison.
    return expr.kind == ExprKind::Literal && (expr.literal.value.isInt() || expr.literal.value.isFloat());
}

// Runs after both operands have been checked, since enumOf and givesString read the call targets
// written by that step.
Error enumComparison(CheckContext& context, const Expr& expr)
{
    const BinaryExpr& binary = expr.binary;
    const EnumDecl* left = enumOf(context, *binary.left);
    const EnumDecl* right = enumOf(context, *binary.right);
    // With no known enum on either side there is nothing to judge, so ordinary arithmetic and
    // comparisons leave here.
    if (!left && !right) return Error::None;
    const EnumDecl& shown = left ? *left : *right;
    // Every binary operator but these two is refused once one side is an enum, whatever the other
    // side is.
    if (binary.op != BinaryOp::Eq && binary.op != BinaryOp::Ne)
        return context.fail(expr.line, {shown.name, ": an enum compares with == and != only"});
    // Enums are compared by declaration and not by name, so two enums of the same name in
    // different modules still differ.
    if (left && right && left != right) return context.fail(expr.line, {"comparing ", left->name, " with ", right->name});
    // Picks the side opposite the known enum: for 3 == color the left is no enum, so other becomes
    // the 3 and the number error follows. An operand of unknown type passes both tests.
    const Expr& other = left ? *binary.right : *binary.left;
    if (givesNumber(other)) return context.fail(expr.line, {"comparing ", shown.name, " with a number"});
    if (givesString(context, other)) return context.fail(expr.line, {"comparing ", shown.name, " with a string"});
    return Error::None;
}

Error hostMethodRule(CheckContext& context, const Expr& expr)
{
    const MethodCall& call = *expr.methodCall.call;
    // Applies only to a call made directly on host, and only when the kind of host is known;
    // otherwise there is nothing to compare the method's trait with.
    if (call.object->kind != ExprKind::Host || context.hostKind.empty()) return Error::None;
    for (const Trait& row : qm::traits::table().traits)
        for (const TraitMethod& method : row.methods) {
            // Script methods of a trait are skipped, and a name that matches no native trait
            // method in the table goes through without an error.
            if (!method.native || method.name != call.name) continue;
            // A trait already in the current trait list offers its methods on host directly,
            // without the host.as step the message suggests.
            if (qm::traits::contains(context.traitList, targets::foundationTrait(row.name))) continue;
            return context.fail(expr.line, {"host.", call.name, "(): host is ", context.hostKind, ", ", call.name,
                                            " is ", row.name, "'s (if (host is foundation::", row.name,
                                            ") host.as(foundation::", row.name, ").", call.name, "())"});
        }
    return Error::None;
}

Error pathRule(CheckContext& context, const Expr& expr)
{
    const std::string_view text = expr.path.text;
    const size_t colons = text.rfind("::");
    if (text.size() < 2 || colons == std::string_view::npos) return context.fail(expr.line, {"unknown name ", text});
    // For ui::Color::Red the prefix is ui::Color and the name is Red; the two skipped characters
    // are the colons.
    const std::string_view prefix = text.substr(0, colons);
    const std::string_view name = text.substr(colons + 2);
    if (const EnumDecl* enumeration = lookupQualified(context.checker, context.module, prefix).enumeration) {
        // Value names must match exactly, case included, unlike the names of self variables.
        for (const EnumValue& value : enumeration->values)
            if (value.name == name) return Error::None;
        return context.fail(expr.line, {enumeration->name, " has no value ", name});
    }
    // A hint about the foundation replaces the advice to write a call, so the message carries one
    // suggestion and not both.
    const std::string hint = diag::foundationHint(context.checker, prefix);
    if (!hint.empty()) return context.fail(expr.line, {"no enum ", prefix, hint});
    return context.fail(expr.line, {"no enum ", prefix, " (write ", text, "(", kEllipsis, ") to call)"});
}

Error traitQueryRule(CheckContext& context, const Expr& expr)
{
    const TraitQueryExpr& query = expr.traitQuery;
    const std::string_view name = query.traitName;
    // The table order has to follow the numeric values of TraitQueryKind. The mask keeps the index
    // within the four words.
    const std::string_view word = kQueryWords[static_cast<size_t>(query.query) & 3];
    TraitRef found;
    // Three steps in order: a visible trait, then an ability, then resolve. A trait therefore
    // hides an ability of the same name.
    if (auto looked = qm::traits::lookup(context, context.modulePath(), context.uses(), name)) {
        found = *looked;
    } else {
        bool ability = false;
        for (const Ability& candidate : context.hooks.abilities)
            if (candidate.name == name) {
                found = targets::ability(candidate.name);
                ability = true;
                break;
            }
        if (!ability) {
            std::string prefix;
            if (query.query != TraitQueryKind::Is) prefix.append(word).append("(").append(name).append("): ");
            // Reached when neither earlier step knew the name. Its error is returned as it stands,
            // with a prefix such as "get(Name): " for every query but a plain is.
            QM_TRY_ASSIGN(TraitRef resolved, qm::traits::resolve(context, prefix, name, expr.line));
            found = resolved;
        }
    }
    // Only get and all are restricted; is and as may name any trait that was found.
    if ((query.query == TraitQueryKind::Get || query.query == TraitQueryKind::All) &&
        found.tag == TraitRefTag::FoundationTrait) {
        const Trait* row = qm::traits::findTrait(targets::traitName(found));
        // Marks may be queried as component traits, while a role or host kind is refused. A name
        // without a row in the trait table passes.
        if (row && row->kind != TraitKind::Mark) {
            const std::string_view kindWord = row->kind == TraitKind::Role ? "role" : "host kind";
            return context.fail(expr.line, {word, "(", name, "): a ", kindWord, " is not a component trait (host.as(",
                                            name, "))"});
        }
    }
    // The slot may be null, and it is written only after the rules have passed, so a refused query
    // leaves it as it was.
    if (query.trait) *query.trait = found;
    return Error::None;
}

Error checkList(CheckContext& context, const ExprList& list)
{
    for (const Expr* item : list)
        QM_TRY(checkExpr(context, *item));
    return Error::None;
}

Error checkNamed(CheckContext& context, const List<NamedArg>& named)
{
    for (const NamedArg& argument : named)
        QM_TRY(checkExpr(context, *argument.value));
    return Error::None;
}

// Leaves the method when its check ends, however it ends.
struct MethodScope {
    CheckContext& context;
    // Sets null and does not restore an earlier method, so checkMethod must not be called while
    // another method is being checked.
    ~MethodScope() { context.method = nullptr; }
};

} // namespace

Error checkMethod(CheckContext& context, const FnDecl& fn)
{
    context.source = fn.sourceName;
    context.method = &fn;
    // The QM_TRY steps below can return early; the scope makes sure no pointer to this method
    // stays behind in the context.
    const MethodScope scope{context};
    for (const ParamDecl& param : fn.params) {
        if (param.defaultValue) {
            // The walk comes before the type check, so calls inside the default already have their
            // targets when checkTyped looks at it.
            QM_TRY(checkExpr(context, *param.defaultValue));
            QM_TRY(checkTyped(context, param.typeText, param.name, *param.defaultValue, false));
        }
        // Only some parameters carry a type reference to fill in. A failure is reported at the
        // line of the function, not of the parameter.
        if (param.typeRef) {
            QM_TRY_ASSIGN(param.typeRef->trait, resolveTypeRef(context, param.typeText, fn.line));
        }
    }
    return checkStmts(context, fn.body);
}

Error checkStmts(CheckContext& context, const StmtList& statements)
{
    for (const Stmt& stmt : statements) {
        // Each case leaves its result here and a single test after the switch returns it; the
        // steps within a case must test it themselves before going on.
        Error error = Error::None;
        switch (stmt.kind) {
        case StmtKind::Expression: error = checkExpr(context, *stmt.expression.expr); break;
        // The value is followed without a null test, so the tree has to supply an expression for
        // every return statement.
        case StmtKind::Return: error = checkExpr(context, *stmt.returnStmt.value); break;
        case StmtKind::Assign: {
            const Assignment& assign = stmt.assign;
            // The target is checked before the value, so its error is the one reported when both
            // are wrong. Target kinds other than these two need no check of their own.
            if (assign.targetKind == AssignTargetKind::SelfVar)
                error = checkTraitField(context, stmt.line, assign.selfVar.name);
            else if (assign.targetKind == AssignTargetKind::Field)
                error = checkExpr(context, *assign.field.object);
            if (error == Error::None) error = checkExpr(context, *assign.value);
            break;
        }
        case StmtKind::If:
            error = checkExpr(context, *stmt.ifStmt.condition);
            if (error == Error::None) error = checkStmts(context, stmt.ifStmt.thenBody);
            if (error == Error::None) error = checkStmts(context, stmt.ifStmt.elseBody);
            break;
        case StmtKind::While:
            error = checkExpr(context, *stmt.whileStmt.condition);
            if (error == Error::None) error = checkStmts(context, stmt.whileStmt.body);
            break;
        case StmtKind::For:
            error = checkExpr(context, *stmt.forStmt.iterable);
            // The range end is null for a loop over a plain iterable; it is set only when the loop
            // has two bounds.
            if (error == Error::None && stmt.forStmt.rangeEnd) error = checkExpr(context, *stmt.forStmt.rangeEnd);
            if (error == Error::None) error = checkStmts(context, stmt.forStmt.body);
            break;
        default: break;
        }
        QM_TRY(error);
    }
    return Error::None;
}

Error checkExpr(CheckContext& context, const Expr& expr)
{
    if (expr.sigil != SigilKind::None)
        QM_TRY(checkSigil(context, expr));
    switch (expr.kind) {
    case ExprKind::Call: {
        // Arguments go first: in f(g(1)) the call g has its target before f is bound, and an error
        // inside g is reported ahead of one about f.
        QM_TRY(checkList(context, expr.call.args));
        QM_TRY(checkNamed(context, expr.call.named));
        // A call node without a slot still has its arguments checked, but no binding takes place.
        if (!expr.call.target) return Error::None;
        QM_TRY_ASSIGN(CallTarget target, bindCall(context, expr.line, expr));
        *expr.call.target = target;
        return Error::None;
    }
    case ExprKind::ClassicOp: return checkList(context, expr.classicOp.args);
    case ExprKind::Unary: return checkExpr(context, *expr.unary.operand);
    case ExprKind::Field: return checkExpr(context, *expr.field.object);
    case ExprKind::Binary:
        QM_TRY(checkExpr(context, *expr.binary.left));
        QM_TRY(checkExpr(context, *expr.binary.right));
        // Must stay after both operands; before them, a from call would have no target yet and a
        // wrong comparison would pass.
        return enumComparison(context, expr);
    case ExprKind::Logical:
        QM_TRY(checkExpr(context, *expr.logical.left));
        return checkExpr(context, *expr.logical.right);
    case ExprKind::Index:
        QM_TRY(checkExpr(context, *expr.index.object));
        return checkExpr(context, *expr.index.index);
    case ExprKind::Assignment:
        return expr.assign.assignment ? checkExpr(context, *expr.assign.assignment->value) : Error::None;
    case ExprKind::SelfVar: return checkTraitField(context, expr.line, expr.selfVar.name);
    case ExprKind::List: return checkList(context, expr.list.items);
    case ExprKind::Map:
        QM_TRY(checkList(context, expr.map.keys));
        return checkList(context, expr.map.values);
    case ExprKind::MethodCall: {
        const MethodCall& call = *expr.methodCall.call;
        // Comes before the object and arguments, so a method the host does not have is reported
        // ahead of mistakes in its arguments.
        QM_TRY(hostMethodRule(context, expr));
        QM_TRY(checkExpr(context, *call.object));
        QM_TRY(checkList(context, call.args));
        return checkNamed(context, call.named);
    }
    case ExprKind::Path: return pathRule(context, expr);
    case ExprKind::TraitQuery:
        QM_TRY(checkExpr(context, *expr.traitQuery.subject));
        return traitQueryRule(context, expr);
    default: return Error::None;
    }
}

Error checkTraitField(CheckContext& context, uint32_t line, std::string_view name)
{
    // The rule concerns trait bodies only. Elsewhere a self variable passes without a look at its
    // name.
    if (!context.trait) return Error::None;
    for (const TraitRef& trait : context.traitList)
        if (const TraitDecl* declaration = targets::projectTraitOf(trait))
            for (const FieldDecl& param : declaration->params)
                if (text::equalsIgnoreCase(param.name, name)) return Error::None;
    return context.fail(line, {"a trait has no fields: ", name, " (add fn ", name, "(); and define it in the component)"});
}

} // namespace qm::checker
