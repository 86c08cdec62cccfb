// super.m(...) and T::m(self, ...): bound at check time to one default body,
// of a project trait or of the foundation.
#include "script/checker/checker_context.h"

#include "script/runtime/runtime_targets.h"

namespace qm::checker {

namespace {


} // namespace

// Chooses the traits super may reach, then binds in a fixed order: the method must exist, the
// argument count must fit, a project default is tried, then a foundation one. Inside a trait the
// search starts from its direct supertraits, not from the trait itself; inside a component it
// covers the component's whole trait list.
Result<CallTarget> bindSuper(CheckContext& context, uint32_t line, const Expr& expr)
{
    const CallExpr& call = expr.call;
    const std::string_view method = call.name;
    const auto outside = [&] {
        return context.fail(line, {"super.", method, " outside a method that overrides ", method});
    };
    if (!context.method || context.method->name != method) return outside();
    std::vector<TraitRef> list;
    if (context.trait) {
        const std::span<const TraitRef> parents = qm::traits::parentsOf(context, targets::projectTrait(context.trait));
        // parentsOf returns a view into a node's vector, and expand may add nodes to the same
        // maps, so the loop runs over its own copy.
        const std::vector<TraitRef> direct(parents.begin(), parents.end());
        for (const TraitRef& parent : direct) qm::traits::expand(context, list, parent);
    } else if (context.component) {
        list = context.traitList;
    } else {
        return outside();
    }
    const Arity arity = methodArity(list, method);
    if (!arity.found) return outside();
    // Only too many arguments are refused here: with a count of 2, calls with 0, 1 or 2 pass and 3
    // fails.
    if (arity.count < call.args.size()) {
        const std::string count = checkutil::decimal(arity.count);
        return context.fail(line, {"super.", method, " takes ", count, " arguments"});
    }
    const DefaultBodies bodies = findDefaultBody(context, list, method);
    if (bodies.kind == 1) return targets::defaultBody(bodies.fn, false, TraitRef{});
    if (bodies.kind == 2)
        return context.fail(line, {"super.", method, ": defaults in ", bodies.first, " and ", bodies.second, ": write ",
                                   bodies.first, "::", method, "(self, ", kEllipsis, ")"});
    const std::string_view owner = foundationTraitOf(list, method);
    if (owner.empty()) return context.fail(line, {"super.", method, ": no default body"});
    return targets::defaultBody(foundationBody(context.checker, owner, method), false, TraitRef{});
}

// Searches the closure of the named trait, so a body inherited from a supertrait also binds.
// Unlike bindSuper, it passes true and the trait itself on to the call target.
Result<CallTarget> bindTraitCall(CheckContext& context, uint32_t line, const Expr& expr, const TraitRef& trait,
                                 std::string_view method)
{
    const CallExpr& call = expr.call;
    const std::string_view name = call.name;
    std::vector<TraitRef> list;
    qm::traits::expand(context, list, trait);
    const Arity arity = methodArity(list, method);
    if (!arity.found) return context.fail(line, {targets::traitName(trait), " has no method ", method});
    const uint32_t given = call.args.size();
    // The written arguments include self. With a count of 2, three arguments pass (2 < 2 is false)
    // and four fail (2 < 3). Zero is tested first because given - 1 is unsigned and would wrap.
    if (given == 0 || arity.count < given - 1) {
        const std::string count = checkutil::decimal(arity.count);
        return context.fail(line, {name, ": write ", name, "(self, ", kEllipsis, ") with up to ", count, " more"});
    }
    const DefaultBodies bodies = findDefaultBody(context, list, method);
    if (bodies.kind == 1) return targets::defaultBody(bodies.fn, true, trait);
    if (bodies.kind == 2)
        return context.fail(line, {name, ": defaults in ", bodies.first, " and ", bodies.second, ": write ",
                                   bodies.first, "::", method, "(self, ", kEllipsis, ")"});
    const std::string_view owner = foundationTraitOf(list, method);
    if (owner.empty()) return context.fail(line, {name, ": no default body"});
    return targets::defaultBody(foundationBody(context.checker, owner, method), true, trait);
}

} // namespace qm::checker
