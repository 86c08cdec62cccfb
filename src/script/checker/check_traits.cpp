// Trait references and trait lists: resolving written trait names, the
// supertraits and closure of a trait, the host kind of a list, the supertrait
// cycle test, the trait behind a declared type, and the block lookup.
#include "script/checker/checker_context.h"

#include "platform/text.h"
#include "script/runtime/runtime_targets.h"
#include "script/traits/traits.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace qm {

namespace checkutil {


std::string decimal(uint64_t number) { return std::to_string(number); }

} // namespace checkutil

namespace traits {

// Project traits are compared by declaration pointer, so two traits that share a name in different
// modules stay distinct. Other references with equal tags are compared by name.
bool same(const TraitRef& a, const TraitRef& b)
{
    if (a.tag != b.tag) return false;
    if (a.tag == TraitRefTag::ProjectTrait) return a.declaration == b.declaration;
    return targets::traitName(a) == targets::traitName(b);
}

bool contains(std::span<const TraitRef> list, const TraitRef& trait)
{
    for (const TraitRef& item : list)
        if (same(item, trait)) return true;
    return false;
}

// The first hit wins. A foundation:: name is looked up among the foundation's rows alone, and any
// other qualified name only as written. A bare name is tried in the module's own path, under each
// use in written order, as written, and last as a host kind. No hit gives an empty optional, and
// the caller decides whether that is an error.
std::optional<TraitRef> lookup(const CheckContext& context, std::string_view modulePath, List<std::string_view> uses,
                               std::string_view name)
{
    const Checker& checker = context.checker;
    const auto inMap = [&checker](std::string_view key) -> std::optional<TraitRef> {
        if (const TraitEntry* entry = checker.traits.find(key)) return targets::projectTrait(entry->trait);
        return std::nullopt;
    };
    constexpr std::string_view kFoundationPrefix = "foundation::";
    if (name.size() > 11 && name.starts_with(kFoundationPrefix)) {
        if (const Trait* row = findTrait(name.substr(kFoundationPrefix.size())))
            return targets::foundationTrait(row->name);
        return std::nullopt;
    }
    if (checkutil::hasColons(name)) return inMap(name);
    std::string buffer;
    if (!modulePath.empty())
        if (auto hit = inMap(checkutil::join(buffer, modulePath, "::", name))) return hit;
    for (const std::string_view use : uses) {
        if (use == "foundation")
            if (const Trait* row = findTrait(name)) return targets::foundationTrait(row->name);
        if (auto hit = inMap(checkutil::under(buffer, use, name))) return hit;
    }
    if (auto hit = inMap(name)) return hit;
    // Tried last, so a project trait of the same name takes precedence. The reference carries the
    // name of the row found, not the written text.
    if (const Trait* row = findHostKind(name)) return targets::foundationTrait(row->name);
    return std::nullopt;
}

// Once lookup has failed, the rest only picks the message: a component written where a trait
// belongs gets its own text, and other names get the foundation hint when it applies.
Result<TraitRef> resolve(CheckContext& context, std::string_view prefix, std::string_view name, uint32_t line)
{
    if (auto found = lookup(context, context.modulePath(), context.uses(), name)) return *found;
    const names::ComponentLookup component = names::resolveRef(context.checker, context.arena, context.module, name);
    // Passed on before the component is read; otherwise running out of memory would be reported as
    // a missing trait.
    QM_TRY(component.error);
    if (component.component) return context.fail(line, {prefix, name, " is a component, not a trait"});
    const std::string hint = diag::foundationHint(context.checker, name);
    return context.fail(line, {prefix, "no trait ", name, hint});
}

namespace {

// Resolves the supertraits once and keeps them in the checker. The names are looked up with the
// path and uses of the module that declares the trait, not those of the module being checked, so
// the cached answer is the same whoever asks first. A name that doesn't resolve is left out
// without an error.
TraitNode& projectNode(CheckContext& context, const TraitDecl& trait)
{
    TraitNode& node = context.checker.traitNodes[&trait];
    if (!node.parentsBuilt) {
        node.parentsBuilt = true;
        for (const std::string_view parent : trait.supertraits)
            if (auto found = lookup(context, trait.modulePath, trait.uses, parent)) node.parents.push_back(*found);
    }
    return node;
}

// Cached like a project node but keyed by row. The row's supertraits are all foundation traits, so
// no scope lookup is needed and a foundation trait never leads into project traits.
TraitNode* foundationNode(CheckContext& context, std::string_view name)
{
    const Trait* row = findTrait(name);
    if (!row) return nullptr;
    TraitNode& node = context.checker.foundationNodes[row];
    if (!node.parentsBuilt) {
        node.parentsBuilt = true;
        for (const std::string_view parent : row->supertraits) node.parents.push_back(targets::foundationTrait(parent));
    }
    return &node;
}

// Null means the reference has no node, either because of its tag or because the foundation has no
// such row. Callers must test for it.
TraitNode* nodeOf(CheckContext& context, const TraitRef& trait)
{
    switch (trait.tag) {
    case TraitRefTag::ProjectTrait: return &projectNode(context, *targets::projectTraitOf(trait));
    case TraitRefTag::FoundationTrait: return foundationNode(context, targets::traitName(trait));
    default: return nullptr;
    }
}

// A trait is added before its parents are walked, and one already listed ends the walk, so shared
// supertraits appear once and cycles stop. With A: B, C, then B: D and C: D, the list becomes A,
// B, D, C.
void preorder(CheckContext& context, std::vector<TraitRef>& list, const TraitRef& trait)
{
    if (contains(list, trait)) return;
    list.push_back(trait);
    TraitNode* node = nodeOf(context, trait);
    if (!node) return;
    // Copied: the walk below may add nodes to the maps.
    const std::vector<TraitRef> parents = node->parents;
    for (const TraitRef& parent : parents) preorder(context, list, parent);
}

} // namespace

// The result is a view into the cached node, empty when there is none. Copy it before any work
// that may add to or drop the nodes.
std::span<const TraitRef> parentsOf(CheckContext& context, const TraitRef& trait)
{
    TraitNode* node = nodeOf(context, trait);
    if (!node) return {};
    return node->parents;
}

// Appends in order and keeps what is already there first: a list of B, D expanded with C, whose
// closure is C, D, becomes B, D, C. Calling it again with the same trait changes nothing.
void expand(CheckContext& context, std::vector<TraitRef>& list, const TraitRef& trait)
{
    // Every list is built by expand alone, so it holds the supertraits of all
    // its traits: adding a trait adds its own closure minus what is there, in
    // the closure's order. The closure of each trait is computed once.
    if (contains(list, trait)) return;
    TraitNode* node = nodeOf(context, trait);
    // A trait without a node has no known supertraits, so it is its own whole closure.
    if (!node) {
        list.push_back(trait);
        return;
    }
    if (!node->closureBuilt) {
        std::vector<TraitRef> closure;
        preorder(context, closure, trait);
        // Fetched again because the walk may have added nodes to the map. The closure is built in
        // a local vector and stored only when complete.
        node = nodeOf(context, trait);
        node->closure = std::move(closure);
        node->closureBuilt = true;
    }
    for (const TraitRef& item : node->closure)
        if (!contains(list, item)) list.push_back(item);
}

// The first foundation trait in list order that has a host kind decides. Project traits are
// skipped, yet they still count through their foundation supertraits, which expand has put in the
// list; pass an expanded list.
std::string_view hostKindOf(std::span<const TraitRef> list)
{
    for (const TraitRef& trait : list) {
        if (trait.tag != TraitRefTag::FoundationTrait) continue;
        const Trait* row = findTrait(targets::traitName(trait));
        if (row && !row->hostKind.empty()) return row->hostKind;
    }
    return {};
}

} // namespace traits

namespace diag {

// Returns an empty text when the name is qualified or the foundation has neither a trait nor a
// type of that name. Otherwise the text starts with a space, so callers append it directly to
// their message.
std::string foundationHint(const Checker& checker, std::string_view name)
{
    if (checkutil::hasColons(name)) return {};
    std::string key = "foundation::";
    key.append(name);
    if (!traits::findTrait(name) && !checker.types.contains(key)) return {};
    std::string hint = " (";
    hint.append(name).append(" is foundation's: write foundation::").append(name).append(", or use foundation;)");
    return hint;
}

Error roleGranted(CheckContext& context, uint32_t line, std::string_view name, std::string_view written)
{
    return context.fail(line, {name, " is a role the engine grants: write for ", written});
}

Error noSuchHostKind(CheckContext& context, uint32_t line, std::string_view component, std::string_view kind)
{
    return context.fail(line, {component, " for ", kind, ": no such host kind"});
}

} // namespace diag

namespace checker {

namespace {

// Returns a copy because both walks below recurse while they loop over the parents, and each step
// can create further nodes.
std::vector<TraitRef> parentsCopy(CheckContext& context, const TraitDecl& trait)
{
    const std::span<const TraitRef> parents = traits::parentsOf(context, targets::projectTrait(&trait));
    return {parents.begin(), parents.end()};
}

// Tarjan's strongly connected groups over every registered project trait: a
// trait can lead back to itself only through traits of its own group.
class TraitGroups {
public:
    explicit TraitGroups(CheckContext& context) : context_(context) {}

    // Starts a visit from each trait not yet marked, so separate parts of the graph are covered
    // too. The flag set at the end keeps checkSupertraitCycle from repeating the work.
    void build()
    {
        std::vector<const TraitDecl*> all;
        context_.checker.traits.forEach([&all](std::string_view, const TraitEntry& entry) { all.push_back(entry.trait); });
        for (const TraitDecl* trait : all)
            if (!marks_.contains(trait)) visit(trait);
        context_.checker.traitGroupsBuilt = true;
    }

private:
    // index is the order of first visit, and low the smallest index known to be reachable within
    // the open group. onStack holds until the group is closed.
    struct Mark {
        uint32_t index = 0;
        uint32_t low = 0;
        bool onStack = false;
    };

    // With A: B and B: A, A gets index 0 and B index 1. B finds A on the stack and lowers its low
    // to 0, so it returns without closing a group. Back in A, low equals index, and both leave the
    // stack as one cyclic group.
    void visit(const TraitDecl* trait)
    {
        marks_[trait] = Mark{next_, next_, true};
        ++next_;
        stack_.push_back(trait);
        for (const TraitRef& parent : parentsCopy(context_, *trait)) {
            const TraitDecl* next = targets::projectTraitOf(parent);
            // Foundation parents are skipped: their own parents are foundation traits, so they
            // can't close a cycle of project traits.
            if (!next) continue;
            // A trait that names itself may form a group of one, which the size test further down
            // would not mark as cyclic.
            if (next == trait) context_.checker.traitNodes[trait].cyclic = true;
            const auto seen = marks_.find(next);
            if (seen == marks_.end()) {
                visit(next);
                // Both marks are read by key after the recursion. The iterator in seen must not be
                // used there, since insertions can invalidate it.
                marks_[trait].low = std::min(marks_[trait].low, marks_[next].low);
            } else if (seen->second.onStack) {
                // A visited parent that is no longer on the stack belongs to a closed group and
                // can't lead back here, so it leaves low alone.
                marks_[trait].low = std::min(marks_[trait].low, seen->second.index);
            }
        }
        // A lower low means this trait belongs to the group of one visited earlier. It stays on
        // the stack until that one closes the group.
        if (marks_[trait].low != marks_[trait].index) return;
        const uint32_t group = groups_++;
        // Everything from this trait to the top of the stack is its group.
        const size_t bottom = std::find(stack_.begin(), stack_.end(), trait) - stack_.begin();
        const bool several = stack_.size() - bottom > 1;
        for (size_t i = bottom; i < stack_.size(); ++i) {
            marks_[stack_[i]].onStack = false;
            TraitNode& node = context_.checker.traitNodes[stack_[i]];
            node.group = group;
            if (several) node.cyclic = true;
        }
        stack_.resize(bottom);
    }

    CheckContext& context_;
    std::unordered_map<const TraitDecl*, Mark> marks_;
    std::vector<const TraitDecl*> stack_;
    uint32_t next_ = 0;
    uint32_t groups_ = 0;
};

// The walk of every supertrait path from the root, pruned twice without
// changing its first failure: it enters only traits of the root's group, and
// a trait whose walk found nothing is not walked again while the path entries
// that blocked it are still the same ones.
class CycleWalk {
public:
    CycleWalk(CheckContext& context, const TraitDecl& root) : context_(context), root_(root) {}

    // The root must already have a node with its group set, because the find result is used
    // unchecked; checkSupertraitCycle makes sure of both.
    Error run()
    {
        group_ = context_.checker.traitNodes.find(&root_)->second.group;
        int32_t blocker = -1;
        return explore(root_, blocker);
    }

private:
    // Each push gets a new stamp, so a trait that leaves the path and returns at the same depth
    // counts as a different entry.
    struct Frame {
        const TraitDecl* trait;
        uint64_t stamp;
    };
    struct Dead {
        int32_t depth;  // the deepest blocking path entry; -1: dead whatever the path
        uint64_t stamp; // of the path entry at that depth when the walk ended
    };

    bool inGroup(const TraitDecl* trait) const
    {
        const auto found = context_.checker.traitNodes.find(trait);
        return found != context_.checker.traitNodes.end() && found->second.group == group_;
    }

    int32_t onPath(std::string_view name) const
    {
        for (size_t i = 0; i < path_.size(); ++i)
            if (path_[i].trait->name == name) return static_cast<int32_t>(i);
        return -1;
    }

    // Testing the deepest blocker is enough. The path is a stack, so while that entry is
    // unchanged, all entries above it, nearer the root, are unchanged too.
    bool stillDead(const Dead& record) const
    {
        if (record.depth < 0) return true;
        const auto at = static_cast<size_t>(record.depth);
        return at < path_.size() && path_[at].stamp == record.stamp;
    }

    // Walks depth first in written order and returns the error as soon as a path reaches the root.
    // On that return path_ is left as it stands, since report has already read it. A walk that
    // finds nothing hands the caller the deepest entry above this one that cut it short, or -1.
    Error explore(const TraitDecl& current, int32_t& blockerOut)
    {
        const int32_t depth = static_cast<int32_t>(path_.size());
        path_.push_back({&current, ++stamps_});
        // Blockers at this depth are the trait itself, which is on the path
        // whenever it is walked; only those above it matter afterwards.
        int32_t blocker = -1;
        // For a trait at depth 2, blockers at 0 and 1 leave 1, while one at 2 is ignored.
        const auto note = [&blocker, depth](int32_t at) {
            if (at < depth) blocker = std::max(blocker, at);
        };
        for (const TraitRef& parent : parentsCopy(context_, current)) {
            const TraitDecl* next = targets::projectTraitOf(parent);
            if (!next) continue;
            // Must come before the path test: the root is itself on the path, and onPath would
            // count it as a mere blocker and miss the cycle.
            if (next == &root_) return report();
            if (!inGroup(next)) continue;
            if (const int32_t at = onPath(next->name); at >= 0) {
                note(at);
                continue;
            }
            if (const auto dead = dead_.find(next); dead != dead_.end() && stillDead(dead->second)) {
                // The skipped trait's blocker limits this walk as well, so it is carried over. A
                // depth of -1 changes nothing.
                note(dead->second.depth);
                continue;
            }
            int32_t childBlocker = -1;
            QM_TRY(explore(*next, childBlocker));
            note(childBlocker);
        }
        // Popped before the record is made. The blocker lies above this depth, so its entry is
        // still on the path and its stamp can be read.
        path_.pop_back();
        dead_[&current] = Dead{blocker, blocker >= 0 ? path_[static_cast<size_t>(blocker)].stamp : 0};
        blockerOut = blocker;
        return Error::None;
    }

    // The path runs from the root to the trait that names it, so A: B with B: A ends in "(A: B:
    // A)". The place reported is the root's own declaration.
    Error report()
    {
        std::string message = "trait ";
        message.append(root_.name).append(": a trait can't be its own supertrait (");
        for (const Frame& frame : path_) message.append(frame.trait->name).append(": ");
        message.append(root_.name).append(")");
        return context_.diagnostic.set(context_.arena, root_.sourceName, root_.line, {message});
    }

    CheckContext& context_;
    const TraitDecl& root_;
    uint32_t group_ = 0;
    std::vector<Frame> path_;
    std::unordered_map<const TraitDecl*, Dead> dead_;
    uint64_t stamps_ = 0;
};

} // namespace

// The first call groups all registered traits, and later calls reuse the result. Most of the cost
// is avoided for a trait not marked cyclic, which returns without a path walk. A cyclic mark alone
// is no message: CycleWalk finds the path to show.
Error checkSupertraitCycle(CheckContext& context, const TraitDecl& root)
{
    if (!context.checker.traitGroupsBuilt) TraitGroups(context).build();
    const auto node = context.checker.traitNodes.find(&root);
    if (node == context.checker.traitNodes.end() || !node->second.cyclic) return Error::None;
    return CycleWalk(context, root).run();
}

// An empty TraitRef means the type is valid here but has no trait behind it; only an unknown name
// is an error. Lists and types found from this module are settled first, so a type takes
// precedence over a trait of the same name.
Result<TraitRef> resolveTypeRef(CheckContext& context, std::string_view typeText, uint32_t line)
{
    if (typeText.size() > 4 && typeText.starts_with("list<")) return TraitRef{};
    if (lookupQualified(context.checker, context.module, typeText).found()) return TraitRef{};
    // A bare name starting with a lowercase letter is either a host kind or no trait at all. It
    // never reaches the "no trait" message below.
    if (!typeText.empty() && typeText[0] >= 'a' && typeText[0] <= 'z' && !checkutil::hasColons(typeText)) {
        if (const Trait* row = traits::findHostKind(typeText)) return targets::foundationTrait(row->name);
        return TraitRef{};
    }
    if (auto found = traits::lookup(context, context.modulePath(), context.uses(), typeText)) return *found;
    // The type exists in the foundation but wasn't found from this module, so the message says "no
    // type" and shows how to reach it.
    std::string key = "foundation::";
    key.append(typeText);
    if (context.checker.types.contains(key)) {
        const std::string hint = diag::foundationHint(context.checker, typeText);
        return context.fail(line, {"no type ", typeText, hint});
    }
    return traits::resolve(context, {}, typeText, line);
}

// Tries the name both as written and under the module's path. With no kinds given, a block of any
// kind counts; otherwise one match among the kinds is enough, using keys of the form kind, space,
// name.
bool blockExists(const Checker& checker, const Decl* module, std::string_view name,
                 std::span<const std::string_view> kinds)
{
    std::string qualifiedBuffer;
    // Without a module the path is empty, so a null module is allowed.
    const std::string_view path = module ? module->modulePath : std::string_view();
    const std::string_view qualified = checkutil::under(qualifiedBuffer, path, name);
    if (kinds.empty()) return checker.blockNames.contains(name) || checker.blockNames.contains(qualified);
    std::string key;
    for (const std::string_view kind : kinds) {
        if (checker.blockKeys.contains(checkutil::join(key, kind, " ", name))) return true;
        if (checker.blockKeys.contains(checkutil::join(key, kind, " ", qualified))) return true;
    }
    return false;
}

} // namespace checker

} // namespace qm
