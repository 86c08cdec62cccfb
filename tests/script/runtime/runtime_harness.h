// Runs script snippets for the interpreter's tests and benchmark: parses a
// module, binds what only the checker would bind (calls of the module's
// functions, trait queries on foundation traits and abilities), builds a
// host object with a component object whose class holds the component's
// methods, and runs a function in a frame it makes itself.
#pragma once

#include "script/front/parser.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_targets.h"
#include "script/values/text_writer.h"
#include "script/traits/traits.h"

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// A module whose first component Probe has run() with `body` from line 3 of
// probe.qms, followed by the other members given.
inline std::string probeModule(std::string_view body, std::string_view members, std::string_view after = {})
{
    return std::string("component Probe for fighter {\n"
                       "    fn run() {\n") +
           std::string(body) + "\n    }\n" + std::string(members) + "}\n" + std::string(after);
}

class ScriptHarness {
public:
    ScriptHarness() = default;
    // A runtime whose arenas and buffers draw on `upstream`.
    explicit ScriptHarness(std::pmr::memory_resource& upstream) : runtime(upstream) {}

    // The host object "hero" (a fighter) and its component "probe", whose class
    // is the module's first component with its methods.
    Object* host = nullptr;
    Object* probe = nullptr;
    Runtime runtime;
    Module* module = nullptr;
    std::string loadError;

    // Natives registered before load() are bound by their script-side names.
    bool load(std::string_view source, std::string_view sourceName = "probe.qms")
    {
        ParseDiagnostic diagnostic;
        Result<Module*> parsed = parseModule(tree_, source, sourceName, diagnostic);
        if (!parsed) {
            loadError = std::to_string(diagnostic.line) + ": " + std::string(diagnostic.message);
            return false;
        }
        module = *parsed;
        for (const Decl& body : module->decls) {
            for (FnDecl* fn : body.fns) functions_.push_back(fn);
            for (ComponentDecl* component : body.components)
                for (FnDecl* fn : component->fns) functions_.push_back(fn);
        }
        for (FnDecl* fn : functions_) bindStatements(fn->body);
        for (FnDecl* fn : functions_)
            for (ParamDecl& param : fn->params)
                if (param.defaultValue) bindExpr(*param.defaultValue);

        Class* hostClass = *runtime.makeClass("hero", nullptr);
        host = *Object::make(runtime.worldArena(), "hero", hostClass);
        host->hostTrait = traits::findTrait("Fighter");
        (void)runtime.registerObject(*host);

        Class* probeClass = *runtime.makeClass("probe", nullptr);
        if (!module->decls[0].components.empty()) {
            const ComponentDecl* component = module->decls[0].components[0];
            probeClass->componentDecl = component;
            for (FnDecl* fn : component->fns) addMethod(*probeClass, *fn);
        }
        probe = *Object::make(runtime.worldArena(), "probe", probeClass);
        (void)host->attach(runtime.worldArena(), *probe);
        return true;
    }

    // A declared component of the module by name.
    const ComponentDecl* component(std::string_view name) const
    {
        for (const Decl& body : module->decls)
            for (const ComponentDecl* declared : body.components)
                if (declared->name == name) return declared;
        return nullptr;
    }

    // The class of a declared component, one per component, with its methods.
    Class* componentClass(std::string_view name)
    {
        const ComponentDecl* declared = component(name);
        if (!declared) return nullptr;
        for (auto& [decl, cls] : componentClasses_)
            if (decl == declared) return cls;
        Class* cls = *runtime.makeClass(declared->name, nullptr);
        cls->componentDecl = declared;
        for (FnDecl* fn : declared->fns) addMethod(*cls, *fn);
        componentClasses_.emplace_back(declared, cls);
        return cls;
    }

    // A new object of a declared component attached to `host` (named after
    // the component unless a name is given).
    Object* attachComponent(Object& host, std::string_view componentName, std::string_view objectName = {},
                            uint8_t roleFilter = 0)
    {
        Class* cls = componentClass(componentName);
        if (!cls) return nullptr;
        Object* object = *Object::make(runtime.worldArena(), objectName.empty() ? componentName : objectName, cls);
        object->roleFilter = roleFilter;
        (void)host.attach(runtime.worldArena(), *object);
        return object;
    }

    // A component function by name.
    FnDecl* function(std::string_view name) const
    {
        for (FnDecl* fn : functions_)
            if (fn->name == name) return fn;
        return nullptr;
    }

    void addMethod(Class& cls, FnDecl& fn)
    {
        auto* method = static_cast<ClassMethod*>(runtime.worldArena().allocate(sizeof(ClassMethod), alignof(ClassMethod)));
        std::construct_at(method);
        method->body = &fn;
        method->owner = &cls;
        method->name = fn.name;
        (void)cls.methods.insert(runtime.worldArena(), *names::intern(fn.name), method);
    }

    // Declares a variable of an object, set to `value`.
    void setVar(Object& object, std::string_view name, Value value, TypeKind kind = TypeKind::Other)
    {
        std::string lowered(name);
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        (void)object.putVar(runtime.worldArena(), lowered, VarSlot{value, kind});
    }

    // Another object of the world, registered by name.
    Object* addObject(std::string_view name)
    {
        Class* cls = *runtime.makeClass(name, nullptr);
        Object* object = *Object::make(runtime.worldArena(), name, cls);
        (void)runtime.registerObject(*object);
        return object;
    }

    // Runs a component function on the probe: its returned value printed, or
    // "file:line: message" for a script fault, or the error's name.
    std::string run(std::string_view name = "run", bool classic = false, std::span<const Value> args = {})
    {
        FnDecl* fn = function(name);
        if (!fn) return "no function " + std::string(name);
        fn->isScript = !classic;
        Value result;
        const Error error = runtime.runBody(probe, *fn, args, {}, result);
        if (error == Error::ScriptFault) return runtime.lastError.text();
        if (error != Error::None) return std::string(errorName(error));
        return printed(result);
    }

    static std::string printed(const Value& value)
    {
        std::string text;
        StringWriter out(text);
        (void)value.format(out);
        return text;
    }

private:
    void bindStatements(StmtList& statements)
    {
        for (Stmt& stmt : statements) {
            switch (stmt.kind) {
            case StmtKind::Expression: bindExpr(*stmt.expression.expr); break;
            case StmtKind::Assign:
                bindExpr(*stmt.assign.value);
                if (stmt.assign.targetKind == AssignTargetKind::Field) bindExpr(*stmt.assign.field.object);
                break;
            case StmtKind::If:
                bindExpr(*stmt.ifStmt.condition);
                bindStatements(stmt.ifStmt.thenBody);
                bindStatements(stmt.ifStmt.elseBody);
                break;
            case StmtKind::Return: bindExpr(*stmt.returnStmt.value); break;
            case StmtKind::While:
                bindExpr(*stmt.whileStmt.condition);
                bindStatements(stmt.whileStmt.body);
                break;
            case StmtKind::For:
                bindExpr(*stmt.forStmt.iterable);
                if (stmt.forStmt.rangeEnd) bindExpr(*stmt.forStmt.rangeEnd);
                bindStatements(stmt.forStmt.body);
                break;
            default: break;
            }
        }
    }

    void bindExprs(const ExprList& list)
    {
        for (Expr* expr : list) bindExpr(*expr);
    }

    void bindExpr(Expr& expr)
    {
        switch (expr.kind) {
        case ExprKind::Call:
            bindExprs(expr.call.args);
            for (NamedArg& named : expr.call.named) bindExpr(*named.value);
            if (expr.call.target) {
                if (const FnDecl* fn = function(expr.call.name)) {
                    *expr.call.target = targets::function(fn);
                } else if (const NativeLookup native = natives::lookupByName(runtime, expr.call.name);
                           native.found && !native.refusal) {
                    *expr.call.target = targets::native(native.id);
                }
            }
            break;
        case ExprKind::ClassicOp: bindExprs(expr.classicOp.args); break;
        case ExprKind::Unary: bindExpr(*expr.unary.operand); break;
        case ExprKind::Binary:
            bindExpr(*expr.binary.left);
            bindExpr(*expr.binary.right);
            break;
        case ExprKind::Logical:
            bindExpr(*expr.logical.left);
            bindExpr(*expr.logical.right);
            break;
        case ExprKind::Field: bindExpr(*expr.field.object); break;
        case ExprKind::Index:
            bindExpr(*expr.index.object);
            bindExpr(*expr.index.index);
            break;
        case ExprKind::List: bindExprs(expr.list.items); break;
        case ExprKind::Map:
            bindExprs(expr.map.keys);
            bindExprs(expr.map.values);
            break;
        case ExprKind::MethodCall:
            bindExpr(*expr.methodCall.call->object);
            bindExprs(expr.methodCall.call->args);
            for (NamedArg& named : expr.methodCall.call->named) bindExpr(*named.value);
            break;
        case ExprKind::TraitQuery:
            bindExpr(*expr.traitQuery.subject);
            if (expr.traitQuery.trait) {
                if (const Trait* trait = traits::findTrait(expr.traitQuery.traitName)) {
                    *expr.traitQuery.trait = targets::foundationTrait(trait->name);
                } else {
                    for (const Ability& ability : traits::abilities())
                        if (ability.name == expr.traitQuery.traitName)
                            *expr.traitQuery.trait = targets::ability(ability.name);
                }
            }
            break;
        default: break;
        }
    }

    std::pmr::monotonic_buffer_resource tree_;
    std::vector<FnDecl*> functions_;
    std::vector<std::pair<const ComponentDecl*, Class*>> componentClasses_;
};

} // namespace qm::testing
