// The module registry: the name tables of a world's modules and the resolver
// of component names.
#include "script/checker/checker.h"

#include "script/values/arena.h"
#include "script/values/names.h"
#include "platform/result.h"

#include <new>
#include <string>

namespace qm {

namespace {

// Compared with the whole first segment of a module path: "item" is refused, "items" is not.
// registerDecl tests "classic" and "foundation" separately.
constexpr std::string_view kReservedPackages[] = {"object", "sound", "actor",  "path",    "level",   "hero",
                                                 "scene",  "gui",   "item",   "battle",  "fighter", "events"};

// A lookup key built from pieces; keys of registered names are kept in the arena instead.
std::string_view joined(std::string& buffer, std::string_view first, std::string_view separator,
                        std::string_view second)
{
    // The returned view points into the buffer, so the next call with the same buffer ends the
    // previous key.
    buffer.assign(first);
    buffer.append(separator);
    buffer.append(second);
    return buffer;
}

// Enters modules into the Checker's tables, one registerModule call per module. The tables keep
// borrowed names and pointers into the parse trees, so the trees and the arena must outlive them.
// Nothing is rolled back on an error: the names entered up to then stay, and the caller has to
// clear and register the remaining modules again.
class Registrar {
public:
    Registrar(Checker& checker, std::pmr::memory_resource& arena, Diagnostic& diagnostic)
        : checker_(checker), arena_(arena), diagnostic_(diagnostic)
    {
    }

    void clear()
    {
        checker_.decls.clear();
        checker_.functions.clear();
        checker_.components.clear();
        checker_.traits.clear();
        checker_.types.clear();
        checker_.namespaces.clear();
        checker_.blockKeys.clear();
        checker_.blockNames.clear();
        checker_.componentDecl.clear();
        checker_.enumSuffixes.clear();
        checker_.blocksByName.clear();
        checker_.blockKindNodes.clear();
        checker_.traitNodes.clear();
        checker_.traitGroupsBuilt = false;
        checker_.traitOrder = 0;
        // registerDecl refuses "foundation" as a first segment and the foundation module enters
        // only types, so the namespace is put in here. With it, a trait named foundation in a
        // module with an empty path is caught by clashTest.
        checker_.namespaces.insert("foundation", {});
    }

    Error registerModule(const Module& module)
    {
        // The module may add traits, so whatever was grouped from the earlier set no longer counts
        // as built.
        checker_.traitNodes.clear();
        checker_.traitGroupsBuilt = false;
        // The foundation enters only its types, as foundation::Name; its functions, components,
        // traits and blocks stay out of these tables, and the reserved package test does not apply
        // to it.
        if (module.foundation) {
            for (const Decl& body : module.decls)
                QM_TRY(registerTypes(module.sourceName, body, "foundation"));
            return Error::None;
        }
        // Both lists must hold the names of this module alone, since clashTest looks at nothing
        // else.
        newNamespaces_.clear();
        newTraits_.clear();
        for (const Decl& body : module.decls)
            QM_TRY(registerDecl(module, body));
        return clashTest();
    }

private:
    Result<std::string_view> qualified(std::string_view path, std::string_view name)
    {
        // A module with an empty path registers its names bare, without a leading "::".
        if (path.empty()) return name;
        return names::joinColons(arena_, path, name);
    }

    Error registerDecl(const Module& module, const Decl& body)
    {
        const std::string_view source = module.sourceName;
        // Namespaces: the whole path, then each "::"-prefix; only the first segment is tested.
        if (checker_.namespaces.insert(body.modulePath, {})) newNamespaces_.push_back(body.modulePath);
        // The path a::b::c yields the prefixes a, a::b and a::b::c. The last was entered above, so
        // its insert returns false and it is not listed twice. An empty path enters the empty name
        // and ends after one turn.
        const std::string_view path = body.modulePath;
        size_t start = 0;
        bool first = true;
        for (;;) {
            const size_t colons = path.find("::", start);
            const size_t end = colons == std::string_view::npos ? path.size() : colons;
            if (first) {
                const std::string_view segment = path.substr(0, end);
                if (segment == "classic" || segment == "foundation" || names::isReservedPackage(segment))
                    return diagnostic_.set(arena_, source, 0, {segment, ": reserved package"});
                first = false;
            }
            const std::string_view prefix = path.substr(0, end);
            if (checker_.namespaces.insert(prefix, {})) newNamespaces_.push_back(prefix);
            if (colons == std::string_view::npos) break;
            start = colons + 2;
        }

        // Functions, components, traits and types have a table each, so a function and a component
        // may share a qualified name; two functions may not.
        for (const FnDecl* fn : body.fns) {
            QM_TRY_ASSIGN(const std::string_view key, qualified(path, fn->name));
            if (!checker_.functions.insert(key, fn))
                return diagnostic_.definedTwice(arena_, fn->sourceName, fn->line, {}, key);
        }
        for (const ComponentDecl* component : body.components) {
            QM_TRY_ASSIGN(const std::string_view key, qualified(path, component->name));
            if (!checker_.components.insert(key, component))
                return diagnostic_.definedTwice(arena_, source, component->line, {}, key);
        }
        for (const TraitDecl* trait : body.traits) {
            QM_TRY_ASSIGN(const std::string_view key, qualified(path, trait->name));
            // The order number grows across modules in registration order and lets clashTest pick
            // the earliest trait.
            if (!checker_.traits.insert(key, TraitEntry{trait, checker_.traitOrder++}))
                return diagnostic_.definedTwice(arena_, source, trait->line, "trait ", key);
            newTraits_.push_back(key);
        }
        QM_TRY(registerTypes(source, body, path));
        for (const Block& block : body.blocks) {
            QM_TRY_ASSIGN(const std::string_view name, qualified(path, block.name));
            // The kind is part of the key, so blocks of different kinds may share a name, while
            // the same kind and name twice is refused.
            QM_TRY_ASSIGN(const std::string_view key, text::joinSpaced(arena_, block.kind, name));
            if (!checker_.blockKeys.insert(key, &block))
                return diagnostic_.definedTwice(arena_, source, block.line, {}, key);
            checker_.blockNames.insert(name, {});
            // Blocks of one name form a chain through blockKindNodes, newest first, ended by
            // UINT32_MAX. If a name gets kind k at node 0 and later kind m at node 1, node 1
            // points to 0 and the head becomes 1.
            uint32_t* head = checker_.blocksByName.find(name);
            const uint32_t node = static_cast<uint32_t>(checker_.blockKindNodes.size());
            checker_.blockKindNodes.push_back({block.kind, head ? *head : UINT32_MAX});
            if (head) {
                *head = node;
            } else {
                checker_.blocksByName.insert(name, node);
            }
        }
        // The body joins decls only after all its names were accepted. The index is taken before
        // the push, so it is the place the body gets, and declOf uses it to get from a component
        // back to its body.
        const uint32_t index = static_cast<uint32_t>(checker_.decls.size());
        checker_.decls.push_back(body);
        for (const ComponentDecl* component : body.components) checker_.componentDecl[component] = index;
        return Error::None;
    }

    Error registerTypes(std::string_view source, const Decl& body, std::string_view path)
    {
        for (const HostDecl* host : body.hosts) {
            if (host->isHost)
                return diagnostic_.set(arena_, source, host->line,
                                       {"host ", host->name,
                                        ": a data block kind's fields are the engine's (foundation/hosts.qms)"});
            // Structures and enums share the types table, so a structure and an enum of the same
            // qualified name clash. Each entry has one of its two pointers set.
            QM_TRY_ASSIGN(const std::string_view key, qualified(path, host->name));
            if (!checker_.types.insert(key, TypeEntry{host, nullptr}))
                return diagnostic_.definedTwice(arena_, source, host->line, {}, key);
        }
        for (const EnumDecl* enumeration : body.enums) {
            QM_TRY_ASSIGN(const std::string_view key, qualified(path, enumeration->name));
            if (!checker_.types.insert(key, TypeEntry{nullptr, enumeration}))
                return diagnostic_.definedTwice(arena_, source, enumeration->line, {}, key);
            // E::V in a value names an enum by its qualified name or any "::"-suffix of it.
            std::string_view suffix = key;
            // The key a::b::E enters a::b::E, b::E and E. Two enums may share a suffix, so a
            // repeated insert is no error, and the set tells only that some enum matches, not
            // which.
            for (;;) {
                checker_.enumSuffixes.insert(suffix, {});
                const size_t colons = suffix.find("::");
                if (colons == std::string_view::npos) break;
                suffix.remove_prefix(colons + 2);
            }
        }
        return Error::None;
    }

    // Every earlier module passed this test, so a new clash involves a trait
    // or a namespace of this module; the first clashing trait in source order
    // is reported.
    Error clashTest()
    {
        // A clash can come from either side: a new namespace may match a trait of any module, and
        // a new trait may match a namespace entered earlier. The entry pointers stay valid because
        // nothing is inserted during the test.
        const TraitEntry* first = nullptr;
        const auto consider = [&first](const TraitEntry* entry) {
            if (entry && (!first || entry->order < first->order)) first = entry;
        };
        for (const std::string_view name : newNamespaces_) consider(checker_.traits.find(name));
        for (const std::string_view key : newTraits_)
            if (checker_.namespaces.contains(key)) consider(checker_.traits.find(key));
        if (!first) return Error::None;
        // A trait entry does not carry its key, so the table is searched for the same declaration
        // to name it in the message.
        std::string_view key;
        checker_.traits.forEach([&](std::string_view name, const TraitEntry& entry) {
            if (entry.trait == first->trait) key = name;
        });
        return diagnostic_.set(arena_, first->trait->sourceName, first->trait->line,
                               {key, " is both a trait and a module"});
    }

    Checker& checker_;
    std::pmr::memory_resource& arena_;
    Diagnostic& diagnostic_;
    std::vector<std::string_view> newNamespaces_;
    std::vector<std::string_view> newTraits_;
};

} // namespace

std::span<const TraitRef> Checker::componentTraits(const ComponentDecl& component) const
{
    // A component without an entry in componentInfo gives an empty span, the same answer as one
    // with no traits.
    const auto found = componentInfo.find(&component);
    if (found == componentInfo.end()) return {};
    return found->second.traits;
}

bool Checker::isEnumPrefix(std::string_view prefix) const { return enumSuffixes.contains(prefix); }

const Decl* Checker::declOf(const ComponentDecl& component) const
{
    // Null means the component is not registered. The pointer leads into decls, so it must not be
    // kept across a new registration.
    const auto found = componentDecl.find(&component);
    return found == componentDecl.end() ? nullptr : &decls[found->second];
}

const Module* Checker::foundationModule() const
{
    // Only the front is looked at, which relies on registerPhase loading the foundation before it
    // adds a project module.
    return !modules.empty() && modules.front()->foundation ? modules.front() : nullptr;
}

namespace checker {

Error registerModules(Checker& checker, std::pmr::memory_resource& arena, Diagnostic& diagnostic)
{
    // Modules are entered in list order and the first error ends the run, so when two modules
    // define the same name the later one is refused.
    return catchOutOfMemory([&]() -> Error {
        Registrar registrar(checker, arena, diagnostic);
        registrar.clear();
        for (const Module* module : checker.modules)
            QM_TRY(registrar.registerModule(*module));
        return Error::None;
    });
}

Error registerLast(Checker& checker, std::pmr::memory_resource& arena, Diagnostic& diagnostic)
{
    // The short way adds only the last module and needs the others to be in the tables already.
    // With one module or none there may be nothing to build on, so the full registration runs,
    // including its clear.
    if (checker.modules.size() <= 1) return registerModules(checker, arena, diagnostic);
    return catchOutOfMemory([&]() -> Error {
        Registrar registrar(checker, arena, diagnostic);
        return registrar.registerModule(*checker.modules.back());
    });
}

} // namespace checker

namespace names {

bool isReservedPackage(std::string_view name)
{
    for (const std::string_view reserved : kReservedPackages)
        if (name == reserved) return true;
    return false;
}

ComponentLookup resolveRef(const Checker& checker, std::pmr::memory_resource& /*arena*/, const Decl* scope,
                           std::string_view name)
{
    // The joined keys live only for the probe, so they are built on the side
    // instead of in the world's arena.
    try {
        const auto find = [&checker](std::string_view key) {
            const ComponentDecl* const* found = checker.components.find(key);
            return found ? *found : nullptr;
        };
        // A name with "::" is looked up exactly as written, never relative to the scope or its
        // uses.
        if (name.find("::") != std::string_view::npos || !scope) return {find(name), Error::None};
        std::string buffer;
        // The scope's own module comes first, then its uses in order, then the bare name. For C in
        // module a with use b the probes are a::C, b::C and C, so a local component hides a used
        // one.
        if (const ComponentDecl* hit =
                find(scope->modulePath.empty() ? name : joined(buffer, scope->modulePath, "::", name)))
            return {hit, Error::None};
        for (const std::string_view use : scope->uses)
            if (const ComponentDecl* hit = find(use.empty() ? name : joined(buffer, use, "::", name)))
                return {hit, Error::None};
        return {find(name), Error::None};
    } catch (const std::bad_alloc&) {
        // A null component with Error::None means no such name; with OutOfMemory the search was
        // cut short and says nothing about the name.
        return {nullptr, Error::OutOfMemory};
    }
}

} // namespace names

namespace text {

Result<std::string_view> joinSpaced(std::pmr::memory_resource& arena, std::string_view a, std::string_view b)
{
    // registerDecl uses this for block keys: kind k and name a::x give "k a::x".
    return arena::concat(arena, {a, " ", b});
}

} // namespace text

} // namespace qm
