// The check of one module: its uses, top-level functions, traits, structs,
// components (with their host kind, trait list, required and adopted methods
// and merged fields), data blocks and top-level calls, in that order.
#include "script/checker_context.h"

#include "platform/text.h"
#include "script/arena.h"
#include "script/runtime_targets.h"
#include "script/traits.h"

#include <new>

namespace qm::checker {

namespace {

// Compares names exactly and returns the first match in declaration order, or null when the trait
// has no such method.
const TraitMethodDecl* methodNamed(const TraitDecl& trait, std::string_view name)
{
    for (const TraitMethodDecl& method : trait.methods)
        if (method.fn->name == name) return &method;
    return nullptr;
}

// One context serves all traits and components of a declaration, so each must leave it empty for
// the next. ComponentCheck::run expands into traitList without clearing it first and would
// otherwise start with the previous owner's traits. The source and the current method are not
// touched.
void resetOwner(CheckContext& context)
{
    context.component = nullptr;
    context.traitList.clear();
    context.hostKind = {};
    context.methodList.clear();
    context.trait = nullptr;
}

// Works in stages: the supertraits are resolved, cycles refused, the trait expanded into the
// context, signatures and fields compared, and the bodies checked last, when the trait list and
// host kind they are checked under are in place.
Error checkTrait(CheckContext& context, const TraitDecl& trait)
{
    context.source = trait.sourceName;
    const std::string prefix = "trait " + std::string(trait.name) + ": ";
    for (const std::string_view parent : trait.supertraits) {
        Result<TraitRef> resolved = qm::traits::resolve(context, prefix, parent, trait.line);
        if (!resolved) return resolved.error();
        // Only a foundation trait is looked up for being a role; a role cannot be named as a
        // supertrait, because that is not how it is granted.
        if (resolved->tag == TraitRefTag::FoundationTrait) {
            const Trait* row = qm::traits::findTrait(targets::traitName(*resolved));
            if (row && row->kind == TraitKind::Role) return diag::roleGranted(context, trait.line, parent, parent);
        }
    }
    // Comes before the expansion, so that expand is given only a trait whose supertraits form no
    // cycle.
    if (const Error error = checkSupertraitCycle(context, trait); error != Error::None) return error;
    qm::traits::expand(context, context.traitList, targets::projectTrait(&trait));
    context.hostKind = qm::traits::hostKindOf(context.traitList);
    context.methodList.clear();
    context.trait = &trait;
    for (const TraitMethodDecl& method : trait.methods) {
        // The first entry of the expanded list is passed over. Of the rest, those with a project
        // declaration are compared: a method that repeats an inherited name must agree with it in
        // parameter count.
        for (size_t i = 1; i < context.traitList.size(); ++i) {
            const TraitDecl* other = targets::projectTraitOf(context.traitList[i]);
            if (!other) continue;
            for (const TraitMethodDecl& inherited : other->methods)
                if (inherited.fn->name == method.fn->name)
                    if (const Error error = checkInheritedArity(context, trait.name, *method.fn, other->name,
                                                                checkutil::paramCount(*inherited.fn), trait.line);
                        error != Error::None)
                        return error;
        }
        // A method without a body is only a requirement, so it gets the parameter count comparison
        // above but neither this check nor the body check below.
        if (method.hasBody)
            if (const Error error = checkEngineMethod(context, trait.name, true, *method.fn); error != Error::None)
                return error;
    }
    if (const Error error = checkFields(context, trait.params, trait.name); error != Error::None) return error;
    // A second loop, so no body is checked until the signatures of all methods and the fields have
    // passed.
    for (const TraitMethodDecl& method : trait.methods)
        if (method.hasBody)
            if (const Error error = checkMethod(context, *method.fn); error != Error::None) return error;
    // The error returns above skip this, which does no harm: checkDecl stops at the first error
    // and its context ends with it.
    resetOwner(context);
    return Error::None;
}

// Checks one component and records what the rest of the checker needs to know of it. An object is
// good for a single run(), because targets_, hostKinds_ and roleBits_ only grow. The context must
// come in with an empty trait list and method list, as resetOwner leaves it.
class ComponentCheck {
public:
    ComponentCheck(CheckContext& context, const ComponentDecl& component, std::string_view moduleSource)
        : context_(context), component_(component), moduleSource_(moduleSource)
    {
    }

    Error run()
    {
        context_.source = moduleSource_;
        // The host kinds must be known before the supertraits, which are tested against them.
        if (const Error error = targetsStep(); error != Error::None) return error;
        if (const Error error = supertraitsStep(); error != Error::None) return error;
        // targets_ holds the host kinds first and then the supertraits, both as written, and the
        // trait list is expanded in that order. mergeFields depends on the order of this list.
        for (const TraitRef& target : targets_) qm::traits::expand(context_, context_.traitList, target);
        // The first kind written after "for" decides; without one, the kind comes from the traits.
        context_.hostKind = hostKinds_.empty() ? qm::traits::hostKindOf(context_.traitList) : hostKinds_.front();
        for (const FnDecl* fn : component_.fns) {
            // The component's own methods enter first and with a null trait, so requiredMethods
            // finds them before it looks for any default body.
            context_.methodList.push_back({fn, nullptr});
            if (const Error error = checkEngineMethod(context_, component_.name, false, *fn); error != Error::None)
                return error;
        }
        if (const Error error = requiredMethods(); error != Error::None) return error;
        std::vector<FieldDecl> fields;
        if (const Error error = mergeFields(fields); error != Error::None) return error;
        // Stored before the bodies are checked, and as copies of the context's lists, because
        // resetOwner clears those at the end. BlockCheck::attach later reads the merged fields
        // from this record.
        ComponentInfo& info = context_.checker.componentInfo[&component_];
        info.traits = context_.traitList;
        info.methods = context_.methodList;
        info.fields = std::move(fields);
        info.roleBits = roleBits_;
        context_.component = &component_;
        // Covers the component's own fields only; the params merged in from a project trait are
        // checked with that trait in checkTrait.
        if (const Error error = checkFields(context_, component_.fields, component_.name); error != Error::None)
            return error;
        for (const FnDecl* fn : component_.fns)
            if (const Error error = methodStep(*fn); error != Error::None) return error;
        resetOwner(context_);
        return Error::None;
    }

private:
    Error fail(std::initializer_list<std::string_view> parts) { return context_.fail(component_.line, parts); }

    // Turns each name after "for" into a foundation trait and a host kind, kept in two lists that
    // grow together. With "for Enemy", where Enemy is a role, the trait is the role's own, the
    // host kind is fighter and roleBits_ gains 2.
    Error targetsStep()
    {
        for (const std::string_view kind : component_.hostKinds) {
            const std::string lowered = text::toLower(kind);
            // Catches a host kind written with capitals. "Fighter" lowers to "fighter", and if
            // that is a host kind the message offers the lowercase form, unless the word as
            // written names a role.
            if (lowered != kind && qm::traits::findHostKind(lowered)) {
                const Trait* role = qm::traits::findTrait(kind);
                if (!role || role->kind != TraitKind::Role)
                    return fail({component_.name, " for ", kind, ": a host kind is lowercase: write for ", lowered});
            }
            // Traits are searched before host kinds, so a role is found by its own name.
            const Trait* row = qm::traits::findTrait(kind);
            if (!row) row = qm::traits::findHostKind(kind);
            if (!row) return diag::noSuchHostKind(context_, component_.line, component_.name, kind);
            std::string_view hostKind = kind;
            if (row->kind == TraitKind::Role) {
                // Enemy sets the bit of value 2 and any other role the bit of value 1, so a
                // component with both kinds of role ends with 3.
                roleBits_ |= kind == "Enemy" ? 2 : 1;
                // Scans the whole written list and not just the names before this one, so "for
                // Enemy, fighter" and "for fighter, Enemy" both fail.
                for (const std::string_view other : component_.hostKinds)
                    if (other == "fighter") return fail({kind, " already means fighter"});
                hostKind = "fighter";
            } else if (row->hostKind != kind) {
                // The row exists but does not stand for a host kind of the written name, as when
                // an ordinary trait is put after "for"; the error is the same as for an unknown
                // name.
                return diag::noSuchHostKind(context_, component_.line, component_.name, kind);
            }
            targets_.push_back(targets::foundationTrait(row->name));
            hostKinds_.push_back(hostKind);
        }
        return Error::None;
    }

    // Whether a trait for host kind `kind` may serve a component for `target`.
    bool fits(std::string_view target, std::string_view kind)
    {
        // The test runs one way: the target's expanded traits must contain the kind's trait, not
        // the reverse. A name that is not a host kind fits nothing.
        const Trait* targetRow = qm::traits::findHostKind(target);
        const Trait* kindRow = qm::traits::findHostKind(kind);
        if (!targetRow || !kindRow) return false;
        std::vector<TraitRef> closure;
        qm::traits::expand(context_, closure, targets::foundationTrait(targetRow->name));
        return qm::traits::contains(closure, targets::foundationTrait(kindRow->name));
    }

    // Resolves the listed traits, refuses roles, and makes sure a trait bound to a host kind can
    // serve at least one of the component's kinds. Accepted traits join targets_ behind the host
    // kinds.
    Error supertraitsStep()
    {
        for (const std::string_view name : component_.supertraits) {
            Result<TraitRef> resolved = qm::traits::resolve(context_, {}, name, component_.line);
            if (!resolved) return resolved.error();
            if (resolved->tag == TraitRefTag::FoundationTrait) {
                const Trait* row = qm::traits::findTrait(targets::traitName(*resolved));
                if (row && row->kind == TraitKind::Role) return diag::roleGranted(context_, component_.line, name, name);
            }
            std::vector<TraitRef> closure;
            qm::traits::expand(context_, closure, *resolved);
            const std::string_view kind = qm::traits::hostKindOf(closure);
            // Nothing is compared when the component names no host kind or the trait is bound to
            // none. In the first case run() derives the kind from the traits afterwards.
            if (!hostKinds_.empty() && !kind.empty()) {
                bool fitsOne = false;
                for (const std::string_view target : hostKinds_) fitsOne = fitsOne || fits(target, kind);
                if (!fitsOne) {
                    std::string written;
                    // Uses the names as written and not hostKinds_, so the message shows a role by
                    // its own name where hostKinds_ has fighter.
                    for (uint32_t i = 0; i < component_.hostKinds.size(); ++i) {
                        if (i > 0) written.append(", ");
                        written.append(component_.hostKinds[i]);
                    }
                    return fail({component_.name, " for ", written, ": ", name, " is for ", kind});
                }
            }
            targets_.push_back(*resolved);
        }
        return Error::None;
    }

    // Sees the component's own methods and also the defaults adopted so far, since requiredMethods
    // appends those to the same list.
    bool hasMethod(std::string_view name) const
    {
        for (const MethodRef& method : context_.methodList)
            if (method.fn->name == name) return true;
        return false;
    }

    // Makes sure each method named by a project trait exists. The component's own method is taken
    // if it has the right parameter count; otherwise a single default body is adopted into
    // methodList; with no default, or with two that compete, the component is refused.
    Error requiredMethods()
    {
        const std::vector<TraitRef> list = context_.traitList;
        for (const TraitRef& reference : list) {
            const TraitDecl* trait = targets::projectTraitOf(reference);
            if (!trait) continue;
            for (const TraitMethodDecl& method : trait->methods) {
                const std::string_view name = method.fn->name;
                const uint32_t count = checkutil::paramCount(*method.fn);
                if (hasMethod(name)) {
                    for (const FnDecl* own : component_.fns)
                        if (own->name == name)
                            if (const Error error =
                                    checkInheritedArity(context_, component_.name, *own, trait->name, count, own->line);
                                error != Error::None)
                                return error;
                    // Also reached for a default adopted under an earlier trait. It needs no
                    // comparison here, because the loop below compared the parameter counts of all
                    // the traits that share the name before adopting it.
                    continue;
                }
                // Runs before a body is chosen: two traits that want the same name with different
                // parameter counts clash whichever default would be taken.
                for (const TraitRef& otherReference : list) {
                    const TraitDecl* other = targets::projectTraitOf(otherReference);
                    if (!other || other == trait) continue;
                    if (const TraitMethodDecl* same = methodNamed(*other, name))
                        if (const Error error = checkInheritedArity(context_, other->name, *same->fn, trait->name,
                                                                    count, component_.line);
                            error != Error::None)
                            return error;
                }
                // Kind 1 is one usable body and kind 2 is two rival bodies. If traits A and B both
                // give a default for a method the component lacks, the author of the component
                // must define it.
                const DefaultBodies bodies = findDefaultBody(context_, list, name);
                if (bodies.kind == 1) {
                    // The trait is kept beside the body, which tells an adopted method from an own
                    // one, where it is null.
                    context_.methodList.push_back({bodies.fn, bodies.trait});
                } else if (bodies.kind == 2) {
                    return fail({component_.name, ": ", name, " has defaults in ", bodies.first, " and ",
                                 bodies.second, ": define it"});
                } else {
                    return fail({component_.name, ": no ", name, "() (required by ", trait->name, ")"});
                }
            }
        }
        return Error::None;
    }

    // Ignores case, so "Speed" and "speed" count as one field in the merge.
    static bool holds(const std::vector<FieldDecl>& fields, std::string_view name)
    {
        for (const FieldDecl& field : fields)
            if (text::equalsIgnoreCase(field.name, name)) return true;
        return false;
    }

    // Builds the full field list: trait params first, then the component's remaining fields. The
    // trait list is walked backwards and the first param of a name stays, so later traits win.
    // With the list A, B and a param "speed" in both, B's is added first and A's is skipped.
    Error mergeFields(std::vector<FieldDecl>& fields)
    {
        for (size_t i = context_.traitList.size(); i-- > 0;) {
            const TraitDecl* trait = targets::projectTraitOf(context_.traitList[i]);
            if (!trait) continue;
            for (const FieldDecl& param : trait->params) {
                if (holds(fields, param.name)) continue;
                const FieldDecl* own = nullptr;
                for (const FieldDecl& field : component_.fields)
                    if (text::equalsIgnoreCase(field.name, param.name)) {
                        own = &field;
                        break;
                    }
                if (!own) {
                    fields.push_back(param);
                } else if (own->isVariable) {
                    // A variable cannot stand in for a param, because a param is set by
                    // attachments and BlockCheck::attach passes over variables.
                    return context_.fail(own->line, {component_.name, ": ", own->name, " is a param of ", trait->name});
                } else {
                    // The component's own field replaces the trait's declaration but takes its
                    // place in the order.
                    fields.push_back(*own);
                }
            }
        }
        // Fields that already took the place of a param are in the list and are not added again.
        for (const FieldDecl& field : component_.fields)
            if (!holds(fields, field.name)) fields.push_back(field);
        return Error::None;
    }

    // Checks the parameters of one method and then its body, with the context pointing at the
    // method's own source, so that errors name the file it was written in.
    Error methodStep(const FnDecl& fn)
    {
        context_.method = &fn;
        context_.source = fn.sourceName;
        // Every return below must pass through this, or the context would keep pointing at this
        // method and its source after an error or a normal end.
        const auto done = [this](Error error) {
            context_.method = nullptr;
            context_.source = moduleSource_;
            return error;
        };
        for (const ParamDecl& param : fn.params) {
            if (param.defaultValue) {
                // The default is checked as an expression first and only then against the declared
                // type.
                if (const Error error = checkExpr(context_, *param.defaultValue); error != Error::None) return done(error);
                if (const Error error = checkTyped(context_, param.typeText, param.name, *param.defaultValue, false);
                    error != Error::None)
                    return done(error);
            }
            if (param.typeRef) {
                Result<TraitRef> trait = resolveTypeRef(context_, param.typeText, fn.line);
                if (!trait) return done(trait.error());
                // Annotates the tree in place: the resolved trait is stored in the parameter's
                // type reference, before the body is checked.
                param.typeRef->trait = *trait;
            }
        }
        return done(checkStmts(context_, fn.body));
    }

    CheckContext& context_;
    const ComponentDecl& component_;
    std::string_view moduleSource_;
    std::vector<TraitRef> targets_;
    std::vector<std::string_view> hostKinds_;
    uint8_t roleBits_ = 0;
};

// Runs all parts of one declaration through a single context and stops at the first error.
// Components come before blocks, so the records in componentInfo are there when a block attaches a
// component of the same declaration.
Error checkDecl(Checker& checker, std::pmr::memory_resource& arena, const CheckHooks& hooks, Diagnostic& diagnostic,
                const Module& module, const Decl& body)
{
    CheckContext context(checker, arena, hooks, diagnostic);
    context.module = &body;
    context.source = module.sourceName;
    // A reserved package is accepted without being among the known namespaces. A use is held as a
    // bare name with no line, hence the 0.
    for (const std::string_view use : body.uses)
        if (!checker.namespaces.contains(use) && !names::isReservedPackage(use))
            return context.fail(0, {"use ", use, ": no such namespace"});
    for (const FnDecl* fn : body.fns)
        if (const Error error = checkMethod(context, *fn); error != Error::None) return error;
    for (const TraitDecl* trait : body.traits)
        if (const Error error = checkTrait(context, *trait); error != Error::None) return error;
    for (const HostDecl* host : body.hosts) {
        context.source = host->sourceName;
        if (const Error error = checkFields(context, host->fields, host->name); error != Error::None) return error;
    }
    for (const ComponentDecl* component : body.components)
        if (const Error error = ComponentCheck(context, *component, module.sourceName).run(); error != Error::None)
            return error;
    // The trait and host loops moved the source to their own files; blocks and calls are reported
    // against the module's.
    context.source = module.sourceName;
    for (const Block& block : body.blocks)
        if (const Error error = checkBlock(context, block); error != Error::None) return error;
    for (const Expr* call : body.calls)
        if (const Error error = checkSigils(context, *call); error != Error::None) return error;
    return Error::None;
}

} // namespace

// Checks the declarations in order and returns the first error. Records written to the checker
// before that error stay there.
Error checkModule(Checker& checker, std::pmr::memory_resource& arena, const CheckHooks& hooks, Diagnostic& diagnostic,
                  const Module& module)
{
    // Foundation modules are accepted without a check.
    if (module.foundation || module.decls.empty()) return Error::None;
    try {
        for (const Decl& body : module.decls)
            if (const Error error = checkDecl(checker, arena, hooks, diagnostic, module, body); error != Error::None)
                return error;
        return Error::None;
    } catch (const std::bad_alloc&) {
        // The standard containers report lack of memory by throwing; it is turned into a code here
        // because the callers work with Error values.
        return Error::OutOfMemory;
    }
}

} // namespace qm::checker
