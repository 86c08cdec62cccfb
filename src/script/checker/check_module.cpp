// The check of one module: its uses, top-level functions, traits, structs,
// components (with their host kind, trait list, required and adopted methods
// and merged fields), data blocks and top-level calls, in that order.
#include "script/checker/checker_context.h"

#include "platform/text.h"
#include "script/values/arena.h"
#include "platform/result.h"
#include "script/runtime/runtime_targets.h"
#include "script/traits/traits.h"

#include <new>

namespace qm::checker {

namespace {

// Traits and components of one declaration share a single CheckContext, and expand adds to the
// list it is given, so leftovers would mix one owner's traits into the next. Callers reach this on
// success alone; after a failure checkDecl returns and the context goes away with it.
void resetOwner(CheckContext& context)
{
    context.component = nullptr;
    context.traitList.clear();
    context.hostKind = {};
    context.methodList.clear();
    context.trait = nullptr;
}

// The trait list and host kind must be in place before checkEngineMethod reads them. Signatures
// and params are checked before the first body, so a wrong parameter count is reported ahead of
// errors inside bodies.
Error checkTrait(CheckContext& context, const TraitDecl& trait)
{
    context.source = trait.sourceName;
    const std::string prefix = "trait " + std::string(trait.name) + ": ";
    for (const std::string_view parent : trait.supertraits) {
        QM_TRY_ASSIGN(TraitRef resolved, qm::traits::resolve(context, prefix, parent, trait.line));
        if (resolved.tag == TraitRefTag::FoundationTrait) {
            const Trait* row = qm::traits::findTrait(targets::traitName(resolved));
            // A role can be named as a host after for, but not as a supertrait. supertraitsStep
            // applies the same rule to components.
            if (row && row->kind == TraitKind::Role) return diag::roleGranted(context, trait.line, parent, parent);
        }
    }
    QM_TRY(checkSupertraitCycle(context, trait));
    qm::traits::expand(context, context.traitList, targets::projectTrait(&trait));
    context.hostKind = qm::traits::hostKindOf(context.traitList);
    context.methodList.clear();
    context.trait = &trait;
    for (const TraitMethodDecl& method : trait.methods) {
        // Entry 0 is taken as the trait itself, since the list was empty before expand. The rest
        // are its supertraits, and foundation traits among them are skipped here because
        // checkEngineMethod compares those.
        for (size_t i = 1; i < context.traitList.size(); ++i) {
            const TraitDecl* other = targets::projectTraitOf(context.traitList[i]);
            if (!other) continue;
            for (const TraitMethodDecl& inherited : other->methods)
                if (inherited.fn->name == method.fn->name)
                    QM_TRY(checkInheritedArity(context, trait.name, *method.fn, other->name,
                                               checkutil::paramCount(*inherited.fn), trait.line));
        }
        // A method without a body is just a requirement on components, so the engine rules are not
        // applied to it, though its parameter count was still compared above.
        if (method.hasBody)
            QM_TRY(checkEngineMethod(context, trait.name, true, *method.fn));
    }
    QM_TRY(checkFields(context, trait.params, trait.name));
    for (const TraitMethodDecl& method : trait.methods)
        if (method.hasBody)
            QM_TRY(checkMethod(context, *method.fn));
    resetOwner(context);
    return Error::None;
}

// Checks one component and is meant for a single run. targetsStep fills the host kinds that
// supertraitsStep compares against, both add to targets_, and the results end up in the checker's
// componentInfo for this component.
class ComponentCheck {
public:
    ComponentCheck(CheckContext& context, const ComponentDecl& component, std::string_view moduleSource)
        : context_(context), component_(component), moduleSource_(moduleSource)
    {
    }

    Error run()
    {
        context_.source = moduleSource_;
        QM_TRY(targetsStep());
        QM_TRY(supertraitsStep());
        for (const TraitRef& target : targets_) qm::traits::expand(context_, context_.traitList, target);
        // A written host kind takes precedence over one derived from the traits, and with several
        // written the first one stands for the component.
        context_.hostKind = hostKinds_.empty() ? qm::traits::hostKindOf(context_.traitList) : hostKinds_.front();
        for (const FnDecl* fn : component_.fns) {
            // Own methods enter with a null trait and before requiredMethods runs, which is how
            // that step knows which requirements are already met.
            context_.methodList.push_back({fn, nullptr});
            QM_TRY(checkEngineMethod(context_, component_.name, false, *fn));
        }
        QM_TRY(requiredMethods());
        std::vector<FieldDecl> fields;
        QM_TRY(mergeFields(fields));
        // The info is stored before fields and bodies are checked, so it is present while those
        // checks run. The trait and method lists are copied because the body checks still use them
        // in the context; the merged fields are not needed again and can be moved.
        ComponentInfo& info = context_.checker.componentInfo[&component_];
        info.traits = context_.traitList;
        info.methods = context_.methodList;
        info.fields = std::move(fields);
        info.roleBits = roleBits_;
        context_.component = &component_;
        // Covers the component's own fields, not the merged list, because a project trait's params
        // are checked in checkTrait.
        QM_TRY(checkFields(context_, component_.fields, component_.name));
        for (const FnDecl* fn : component_.fns)
            QM_TRY(methodStep(*fn));
        resetOwner(context_);
        return Error::None;
    }

private:
    Error fail(std::initializer_list<std::string_view> parts) { return context_.fail(component_.line, parts); }

    Error targetsStep()
    {
        for (const std::string_view kind : component_.hostKinds) {
            const std::string lowered = text::toLower(kind);
            // Catches a host kind written with capitals: Door fails with the advice to write door
            // if door is a host kind. A capitalised name that is itself a role is let through.
            if (lowered != kind && qm::traits::findHostKind(lowered)) {
                const Trait* role = qm::traits::findTrait(kind);
                if (!role || role->kind != TraitKind::Role)
                    return fail({component_.name, " for ", kind, ": a host kind is lowercase: write for ", lowered});
            }
            const Trait* row = qm::traits::findTrait(kind);
            if (!row) row = qm::traits::findHostKind(kind);
            if (!row) return diag::noSuchHostKind(context_, component_.line, component_.name, kind);
            std::string_view hostKind = kind;
            if (row->kind == TraitKind::Role) {
                // Enemy sets bit 2 and the other roles set bit 1, so a component for both kinds of
                // role ends with 3.
                roleBits_ |= kind == "Enemy" ? 2 : 1;
                // Searches the whole written list, so a role next to fighter is refused whichever
                // of the two comes first.
                for (const std::string_view other : component_.hostKinds)
                    if (other == "fighter") return fail({kind, " already means fighter"});
                // The role's own trait still goes into targets_, while the host kind recorded for
                // it is fighter.
                hostKind = "fighter";
            } else if (row->hostKind != kind) {
                // A trait found by its name that is not a role ends here unless its host kind is
                // spelled the same, so a plain trait name can't stand in for a host kind.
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
        const Trait* targetRow = qm::traits::findHostKind(target);
        const Trait* kindRow = qm::traits::findHostKind(kind);
        if (!targetRow || !kindRow) return false;
        // The kind fits when its trait lies in the closure of the target's trait, so a target also
        // accepts traits written for the broader kinds it builds on. The reverse does not hold,
        // and a name that is no host kind fits nothing.
        std::vector<TraitRef> closure;
        qm::traits::expand(context_, closure, targets::foundationTrait(targetRow->name));
        return qm::traits::contains(closure, targets::foundationTrait(kindRow->name));
    }

    Error supertraitsStep()
    {
        for (const std::string_view name : component_.supertraits) {
            QM_TRY_ASSIGN(TraitRef resolved, qm::traits::resolve(context_, {}, name, component_.line));
            if (resolved.tag == TraitRefTag::FoundationTrait) {
                const Trait* row = qm::traits::findTrait(targets::traitName(resolved));
                if (row && row->kind == TraitKind::Role) return diag::roleGranted(context_, component_.line, name, name);
            }
            std::vector<TraitRef> closure;
            qm::traits::expand(context_, closure, resolved);
            const std::string_view kind = qm::traits::hostKindOf(closure);
            // The comparison needs a host kind on both sides: a component without for, or a trait
            // tied to no host, passes. With several targets, one that fits is enough.
            if (!hostKinds_.empty() && !kind.empty()) {
                bool fitsOne = false;
                for (const std::string_view target : hostKinds_) fitsOne = fitsOne || fits(target, kind);
                if (!fitsOne) {
                    std::string written;
                    // The message lists the kinds as the component wrote them, not hostKinds_,
                    // where a role has already become fighter.
                    for (uint32_t i = 0; i < component_.hostKinds.size(); ++i) {
                        if (i > 0) written.append(", ");
                        written.append(component_.hostKinds[i]);
                    }
                    return fail({component_.name, " for ", written, ": ", name, " is for ", kind});
                }
            }
            targets_.push_back(resolved);
        }
        return Error::None;
    }

    // The list also holds the defaults adopted so far, so a later trait that requires the same
    // name finds it met and no second body is added.
    bool hasMethod(std::string_view name) const
    {
        for (const MethodRef& method : context_.methodList)
            if (method.fn->name == name) return true;
        return false;
    }

    // Goes through the methods that project traits ask for. One the component defines has its
    // parameter count compared; otherwise a single default body is adopted into the method list;
    // two competing defaults or none is an error.
    Error requiredMethods()
    {
        // A copy keeps the loops and the span handed to findDefaultBody independent of the shared
        // list in the context.
        const std::vector<TraitRef> list = context_.traitList;
        for (const TraitRef& reference : list) {
            const TraitDecl* trait = targets::projectTraitOf(reference);
            if (!trait) continue;
            for (const TraitMethodDecl& method : trait->methods) {
                const std::string_view name = method.fn->name;
                const uint32_t count = checkutil::paramCount(*method.fn);
                if (hasMethod(name)) {
                    // If the name was met by an adopted default this loop finds nothing, which is
                    // enough because the counts across traits were compared before that default
                    // was taken.
                    for (const FnDecl* own : component_.fns)
                        if (own->name == name)
                            QM_TRY(checkInheritedArity(context_, component_.name, *own, trait->name, count, own->line));
                    continue;
                }
                // Before a body is adopted, the other project traits that declare the name must
                // agree on the parameter count, since one body will serve them all.
                for (const TraitRef& otherReference : list) {
                    const TraitDecl* other = targets::projectTraitOf(otherReference);
                    if (!other || other == trait) continue;
                    if (const TraitMethodDecl* same = checkutil::methodNamed(*other, name))
                        QM_TRY(
                            checkInheritedArity(context_, other->name, *same->fn, trait->name, count, component_.line));
                }
                const DefaultBodies bodies = findDefaultBody(context_, list, name);
                if (bodies.kind == 1) {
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

    // Field names are compared without regard to case, so Speed and speed are one field in the
    // merged list.
    static bool holds(const std::vector<FieldDecl>& fields, std::string_view name)
    {
        for (const FieldDecl& field : fields)
            if (text::equalsIgnoreCase(field.name, name)) return true;
        return false;
    }

    // Trait params come first, then the component's remaining fields in written order. A component
    // field that repeats a param takes the param's position with its own definition. With traits T
    // (a, b) and U (c) and own fields B and d, the result is c, a, B, d.
    Error mergeFields(std::vector<FieldDecl>& fields)
    {
        // Walks the list from its end, so when two traits share a param name the later trait's
        // param is kept. The test before the decrement lets the unsigned index stop at zero and
        // makes an empty list do nothing.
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
                    return context_.fail(own->line, {component_.name, ": ", own->name, " is a param of ", trait->name});
                } else {
                    fields.push_back(*own);
                }
            }
        }
        for (const FieldDecl& field : component_.fields)
            if (!holds(fields, field.name)) fields.push_back(field);
        return Error::None;
    }

    // The source name is put back whatever checkMethod left in it, on failure too, which is why
    // the error is held before returning. Later checks then report against the component's module.
    Error methodStep(const FnDecl& fn)
    {
        const Error error = checkMethod(context_, fn);
        context_.source = moduleSource_;
        return error;
    }

    CheckContext& context_;
    const ComponentDecl& component_;
    std::string_view moduleSource_;
    // Foundation traits from the host kinds come first and the supertraits after them; run expands
    // them in this order, which fixes the order of the trait list.
    std::vector<TraitRef> targets_;
    // One entry per written host kind, with roles turned into fighter. Empty means the component
    // has no for, and the kind is then derived from its traits.
    std::vector<std::string_view> hostKinds_;
    uint8_t roleBits_ = 0;
};

// Builds a fresh context for this declaration, so uses, trait lists and source names do not carry
// over to the next one. The first error ends the check.
Error checkDecl(Checker& checker, std::pmr::memory_resource& arena, const CheckHooks& hooks, Diagnostic& diagnostic,
                const Module& module, const Decl& body)
{
    CheckContext context(checker, arena, hooks, diagnostic);
    context.module = &body;
    context.source = module.sourceName;
    for (const std::string_view use : body.uses)
        if (!checker.namespaces.contains(use) && !names::isReservedPackage(use))
            return context.fail(0, {"use ", use, ": no such namespace"});
    for (const FnDecl* fn : body.fns)
        QM_TRY(checkMethod(context, *fn));
    for (const TraitDecl* trait : body.traits)
        QM_TRY(checkTrait(context, *trait));
    for (const HostDecl* host : body.hosts) {
        context.source = host->sourceName;
        QM_TRY(checkFields(context, host->fields, host->name));
    }
    for (const ComponentDecl* component : body.components)
        QM_TRY(ComponentCheck(context, *component, module.sourceName).run());
    // Traits and structs set their own source name while they are checked, so the module's name is
    // restored before blocks and calls are reported.
    context.source = module.sourceName;
    for (const Block& block : body.blocks)
        QM_TRY(checkBlock(context, block));
    for (const Expr* call : body.calls)
        QM_TRY(checkSigils(context, *call));
    return Error::None;
}

} // namespace

// The foundation module and a module without declarations pass unchecked. The walk runs inside
// catchOutOfMemory because the strings and vectors built along the way can throw when allocation
// fails, while callers expect an Error.
Error checkModule(Checker& checker, std::pmr::memory_resource& arena, const CheckHooks& hooks, Diagnostic& diagnostic,
                  const Module& module)
{
    if (module.foundation || module.decls.empty()) return Error::None;
    return catchOutOfMemory([&]() -> Error {
        for (const Decl& body : module.decls)
            QM_TRY(checkDecl(checker, arena, hooks, diagnostic, module, body));
        return Error::None;
    });
}

} // namespace qm::checker
