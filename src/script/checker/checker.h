// The script checker: the module registry of a world (functions, components,
// traits, types, namespaces and data blocks by qualified name) and the checks
// that bind and validate every module before anything runs. A check writes
// what it resolves (call targets, trait references) into the parse tree and
// reports its first refusal in one Diagnostic with LinkError.
#pragma once

#include "platform/error.h"
#include "platform/result.h"
#include "script/front/ast.h"
#include "script/checker/checker_hooks.h"
#include "script/checker/diagnostic.h"
#include "script/checker/registry_map.h"
#include "script/runtime/runtime_checker.h"

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

// A method a component has: its own (no trait) or a default body it adopts.
struct MethodRef {
    const FnDecl* fn = nullptr;
    const TraitDecl* trait = nullptr;
};

// What the module check settles for one component.
struct ComponentInfo {
    std::vector<TraitRef> traits;   // its traits with every supertrait
    std::vector<MethodRef> methods;
    std::vector<FieldDecl> fields;  // trait parameters merged with its own fields
    uint8_t roleBits = 0;           // bit 0 Hero, bit 1 Enemy
};

// A method whose name is close to an engine event of its host: kept for the console.
struct EventWarning {
    std::string_view file;
    std::string_view message;
    std::string_view method;
    std::string_view hostKind;
    std::string_view event;
    uint32_t line = 0;
};

// A struct (a HostDecl that is no host) or an enum.
struct TypeEntry {
    const HostDecl* structure = nullptr;
    const EnumDecl* enumeration = nullptr;
};

struct TraitEntry {
    const TraitDecl* trait = nullptr;
    uint32_t order = 0;  // registration order, for reporting the first clash in source order
};

// A project trait as the trait walks see it: its resolved direct supertraits
// and, once asked for, its closure in depth-first pre-order.
struct TraitNode {
    std::vector<TraitRef> parents;
    std::vector<TraitRef> closure;
    bool closureBuilt = false;
    bool parentsBuilt = false;
    // Its strongly connected group in the graph of project supertraits: only
    // traits of the group can lead back to it.
    uint32_t group = 0;
    bool cyclic = false;  // its group has several traits, or it names itself
};

// The checker of one world, kept in its Runtime.
class Checker final : public CheckerState {
public:
    std::vector<Module*> modules;  // the foundation first
    std::vector<Decl> decls;       // every registered project module body, in order
    RegistryMap<const FnDecl*> functions;
    RegistryMap<const ComponentDecl*> components;
    RegistryMap<TraitEntry> traits;
    RegistryMap<TypeEntry> types;
    std::unordered_map<const ComponentDecl*, ComponentInfo> componentInfo;
    std::vector<EventWarning> methodRecords;
    size_t savedMethodRecords = 0;
    RegistrySet namespaces;
    RegistryMap<const Block*> blockKeys;  // kind + " " + qualified name
    RegistrySet blockNames;
    size_t passedModules = 0;

    // ---- indexes kept beside the registry (rebuilt with it)
    // The module body that declares each component (the last one registered).
    std::unordered_map<const ComponentDecl*, uint32_t> componentDecl;
    // Every qualified name of an enum and each of its "::"-suffixes.
    RegistrySet enumSuffixes;
    // Block kinds by qualified block name, as linked lists in blockKindNodes.
    struct BlockKindNode {
        std::string_view kind;
        uint32_t next = UINT32_MAX;
    };
    RegistryMap<uint32_t> blocksByName;
    std::vector<BlockKindNode> blockKindNodes;
    uint32_t traitOrder = 0;
    // Project traits' resolved supertraits, filled on demand and dropped at registration.
    std::unordered_map<const TraitDecl*, TraitNode> traitNodes;
    bool traitGroupsBuilt = false;
    // The same for the foundation's rows, which never change.
    std::unordered_map<const Trait*, TraitNode> foundationNodes;

    // ---- what the interpreter reads
    std::span<const TraitRef> componentTraits(const ComponentDecl& component) const override;
    bool isEnumPrefix(std::string_view prefix) const override;

    // The module body that declares the component, or none.
    const Decl* declOf(const ComponentDecl& component) const;
    // The foundation module when it is the first module.
    const Module* foundationModule() const;
};

namespace checker {

// Rebuilds the registry from every module of the checker.
Error registerModules(Checker& checker, std::pmr::memory_resource& arena, Diagnostic& diagnostic);
// Registers the module just appended to `modules` on top of a registry that
// holds all the others: the same answer as registerModules over the whole
// list, in time linear in the new module. After a failure the registry is
// inconsistent until registerModules runs again.
Error registerLast(Checker& checker, std::pmr::memory_resource& arena, Diagnostic& diagnostic);
// Checks one registered module: 0, LinkError with the diagnostic filled, or OutOfMemory.
Error checkModule(Checker& checker, std::pmr::memory_resource& arena, const CheckHooks& hooks,
                  Diagnostic& diagnostic, const Module& module);

} // namespace checker

namespace names {

struct ComponentLookup {
    const ComponentDecl* component = nullptr;
    Error error = Error::None;
};

// A component by a written name: as written when qualified, else under the
// scope's module path, each of its uses, then bare. Only OutOfMemory fails.
ComponentLookup resolveRef(const Checker& checker, std::pmr::memory_resource& arena, const Decl* scope,
                           std::string_view name);
// One of the namespaces of the engine's natives.
bool isReservedPackage(std::string_view name);

} // namespace names

namespace text {

// a + " " + b, a new text in the arena.
Result<std::string_view> joinSpaced(std::pmr::memory_resource& arena, std::string_view a, std::string_view b);

} // namespace text

} // namespace qm
