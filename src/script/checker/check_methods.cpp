// Method declarations against the foundation and against project
// supertraits: engine events, natives, parameter counts, near-miss event
// names, the project-default finder; field defaults and field types.
#include "script/checker/checker_context.h"

#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/runtime_targets.h"
#include "script/traits/traits.h"

#include <algorithm>

namespace qm::checker {

namespace {

// Bounds the row buffer in editDistance. nearMiss turns away texts of this length or longer, so
// the longest one compared has 31 bytes and uses 32 of the 33 counters.
constexpr size_t kNearMissLimit = 32;


// Levenshtein distance over bytes with one row of counters; both texts are
// shorter than kNearMissLimit.
uint32_t editDistance(std::string_view a, std::string_view b)
{
    uint32_t row[kNearMissLimit + 1];
    // The first row is the cost of building the first j bytes of b from nothing, which is j
    // insertions.
    for (uint32_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (uint32_t i = 1; i <= a.size(); ++i) {
        uint32_t diagonal = row[0];
        row[0] = i;
        for (uint32_t j = 1; j <= b.size(); ++j) {
            // The row is overwritten in place, so the old value is saved first: it is the deletion
            // cost here and becomes the diagonal for the next column.
            const uint32_t above = row[j];
            const uint32_t replace = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            // Takes the cheapest of deleting, inserting and replacing. For ab against ac the row
            // goes 0 1 2, then 1 0 1, then 2 1 1, and the answer is 1.
            row[j] = std::min({above + 1, row[j - 1] + 1, replace});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An exact match is not a near miss. A difference in case alone counts however many letters it
// touches: ONHIT is three edits from OnHit, over the limit of two, yet still matches through the
// case test.
bool nearMiss(std::string_view name, std::string_view event)
{
    if (name == event || name.size() >= kNearMissLimit || event.size() >= kNearMissLimit) return false;
    bool sameIgnoringCase = name.size() == event.size();
    for (size_t i = 0; sameIgnoringCase && i < name.size(); ++i)
        sameIgnoringCase = text::asciiLower(name[i]) == text::asciiLower(event[i]);
    return sameIgnoringCase || editDistance(name, event) <= 2;
}

std::string parameters(uint32_t count)
{
    std::string text = checkutil::decimal(count);
    text.append(count == 1 ? " parameter" : " parameters");
    return text;
}

} // namespace

// Reads context.traitList and context.hostKind, so the caller has to fill both first. The first
// foundation trait in the list that has a method of this name settles the answer: a native is
// refused, a wrong parameter count fails, a right one passes. The missing-host hint and the
// near-miss warning are reached only when no listed trait knows the name.
Error checkEngineMethod(CheckContext& context, std::string_view owner, bool isTrait, const FnDecl& method)
{
    const std::string_view name = method.name;
    const uint32_t count = checkutil::paramCount(method);
    for (const TraitRef& trait : context.traitList) {
        if (trait.tag != TraitRefTag::FoundationTrait) continue;
        const Trait* row = traits::findTrait(targets::traitName(trait));
        if (!row) continue;
        for (const TraitMethod& engine : row->methods) {
            if (engine.name != name) continue;
            if (engine.native) return context.fail(method.line, {name, " is the engine's (", row->name, "): a component can't define it"});
            const uint32_t expected = engine.parameterCount();
            if (expected != count) {
                const std::string written = parameters(expected);
                const std::string given = checkutil::decimal(count);
                return context.fail(method.line,
                                    {name, " takes ", written, " (", engine.parameterText, "), not ", given});
            }
            return Error::None;
        }
    }
    // Without a host kind the whole trait table is searched, so an event written on a component or
    // trait that names no host fails with a hint on how to name one. The first matching row in
    // table order supplies the hint, and natives are passed over.
    if (context.hostKind.empty()) {
        for (const Trait& row : traits::table().traits)
            for (const TraitMethod& engine : row.methods) {
                if (engine.native || engine.name != name) continue;
                if (!isTrait)
                    return context.fail(method.line, {owner, ": ", name, " is an engine event: name the host (for ",
                                                      row.hostKind.empty() ? row.name : row.hostKind, ")"});
                return context.fail(method.line, {"trait ", owner, ": ", name,
                                                  " is an engine event: name the host (trait ", owner,
                                                  ": foundation::", row.name, ")"});
            }
        return Error::None;
    }
    // The prefix test keeps ordinary helper methods from being warned about because they happen to
    // lie within two edits of an event.
    if (name.starts_with("On") || name.starts_with("Can")) {
        for (const TraitRef& trait : context.traitList) {
            if (trait.tag != TraitRefTag::FoundationTrait) continue;
            const Trait* row = traits::findTrait(targets::traitName(trait));
            if (!row) continue;
            for (const TraitMethod& engine : row->methods) {
                if (engine.native || !nearMiss(name, engine.name)) continue;
                QM_TRY_ASSIGN(std::string_view message,
                              arena::concat(context.arena, {name, ": no event of ", context.hostKind, " (", engine.name, "?)"}));
                // A near miss is recorded as a warning and the check still succeeds. The message
                // is built in the arena because the record stays in the checker after this call,
                // and returning at the first hit limits a method to one warning.
                context.checker.methodRecords.push_back(
                    EventWarning{context.source, message, name, context.hostKind, engine.name, method.line});
                return Error::None;
            }
        }
    }
    return Error::None;
}

// The line is passed in because callers report at different places: the trait, the component or
// the component's own method. If Door.Open has two parameters and Openable.Open one, the text
// reads: Door.Open takes 1 parameter (as Openable.Open), not 2.
Error checkInheritedArity(CheckContext& context, std::string_view owner, const FnDecl& method,
                          std::string_view otherTrait, uint32_t otherCount, uint32_t line)
{
    const uint32_t count = checkutil::paramCount(method);
    if (otherCount == count) return Error::None;
    const std::string written = parameters(otherCount);
    const std::string given = checkutil::decimal(count);
    return context.fail(line, {owner, ".", method.name, " takes ", written, " (as ", otherTrait, ".", method.name,
                               "), not ", given});
}

// Collects the project traits in the list that give the method a body, then drops those overridden
// by a subtrait. One survivor gives kind 1 with its body and trait; two or more give kind 2 with
// the first two names for the message; none leaves the answer at its defaults, which
// requiredMethods treats as no body.
DefaultBodies findDefaultBody(CheckContext& context, std::span<const TraitRef> list, std::string_view name)
{
    struct Pair {
        const FnDecl* fn;
        const TraitDecl* trait;
    };
    std::vector<Pair> pairs;
    for (const TraitRef& trait : list) {
        const TraitDecl* declaration = targets::projectTraitOf(trait);
        if (!declaration) continue;
        const TraitMethodDecl* method = checkutil::methodNamed(*declaration, name);
        if (method && method->hasBody) pairs.push_back({method->fn, declaration});
    }
    // A subtrait's default overrides its supertraits' at any depth.
    std::vector<Pair> kept;
    for (size_t i = 0; i < pairs.size(); ++i) {
        bool ancestor = false;
        for (size_t j = 0; j < pairs.size() && !ancestor; ++j) {
            // A trait is not compared with itself, since a closure that contains its own trait
            // would otherwise knock that trait out.
            if (pairs[j].trait == pairs[i].trait) continue;
            std::vector<TraitRef> closure;
            traits::expand(context, closure, targets::projectTrait(pairs[j].trait));
            // If B extends A and both have a body, A is found in B's closure and dropped, so B's
            // body is used. Two unrelated traits both stay and count as a conflict.
            ancestor = traits::contains(closure, targets::projectTrait(pairs[i].trait));
        }
        if (!ancestor) kept.push_back(pairs[i]);
    }
    DefaultBodies answer;
    if (kept.size() == 1) {
        answer.kind = 1;
        answer.fn = kept[0].fn;
        answer.trait = kept[0].trait;
    } else if (kept.size() > 1) {
        answer.kind = 2;
        answer.first = kept[0].trait->name;
        answer.second = kept[1].trait->name;
    }
    return answer;
}

// A default is first checked as an expression by itself, then against the declared type under the
// name owner.field. The resolved type is written through the field's typeRef slot, and a field
// without that slot skips the step.
Error checkFields(CheckContext& context, const List<FieldDecl>& fields, std::string_view owner)
{
    for (const FieldDecl& field : fields) {
        if (field.defaultValue) {
            QM_TRY(checkExpr(context, *field.defaultValue));
            QM_TRY_ASSIGN(std::string_view place, arena::concat(context.arena, {owner, ".", field.name}));
            QM_TRY(checkTyped(context, field.typeText, place, *field.defaultValue, false));
        }
        if (field.typeRef) {
            QM_TRY_ASSIGN(TraitRef trait, resolveTypeRef(context, field.typeText, field.line));
            field.typeRef->trait = trait;
        }
    }
    return Error::None;
}

// Project traits are searched before foundation traits, so a project declaration decides the count
// when both have the name. Within each pass the first trait in list order wins. The default Arity
// stands for not found.
Arity methodArity(std::span<const TraitRef> list, std::string_view name)
{
    for (const TraitRef& trait : list)
        if (const TraitDecl* declaration = targets::projectTraitOf(trait))
            if (const TraitMethodDecl* method = checkutil::methodNamed(*declaration, name))
                return {checkutil::paramCount(*method->fn), true};
    for (const TraitRef& trait : list) {
        if (trait.tag != TraitRefTag::FoundationTrait) continue;
        const Trait* row = traits::findTrait(targets::traitName(trait));
        if (!row) continue;
        for (const TraitMethod& method : row->methods)
            if (method.name == name) return {method.parameterCount(), true};
    }
    return {};
}

// A matching method with an empty body does not end the search, so null means that no foundation
// declaration supplies a body for this trait and method. It is also the answer when there is no
// foundation module.
const FnDecl* foundationBody(const Checker& checker, std::string_view traitName, std::string_view method)
{
    const Module* foundation = checker.foundationModule();
    if (!foundation) return nullptr;
    for (const Decl& body : foundation->decls)
        for (const TraitDecl* trait : body.traits) {
            if (trait->name != traitName) continue;
            for (const TraitMethodDecl& candidate : trait->methods)
                if (candidate.fn->name == method && !candidate.fn->body.empty()) return candidate.fn;
        }
    return nullptr;
}

// Natives count here as well as events. The result is the name held in the trait table, or an
// empty view when no foundation trait in the list has the method.
std::string_view foundationTraitOf(std::span<const TraitRef> list, std::string_view method)
{
    for (const TraitRef& trait : list) {
        if (trait.tag != TraitRefTag::FoundationTrait) continue;
        const Trait* row = traits::findTrait(targets::traitName(trait));
        if (!row) continue;
        for (const TraitMethod& candidate : row->methods)
            if (candidate.name == method) return row->name;
    }
    return {};
}

} // namespace qm::checker
