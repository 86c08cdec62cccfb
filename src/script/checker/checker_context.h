// The context every check of one module body receives, and the checker's
// services that the module, declaration, value, block, body and call checks
// share. Internal to the checker's files.
#pragma once

#include "script/checker/checker.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The one-character ellipsis messages show for elided arguments.
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

struct CheckContext {
    CheckContext(Checker& checker, std::pmr::memory_resource& arena, const CheckHooks& hooks, Diagnostic& diagnostic)
        : checker(checker), arena(arena), hooks(hooks), diagnostic(diagnostic)
    {
    }

    Checker& checker;
    std::pmr::memory_resource& arena;
    const CheckHooks& hooks;
    Diagnostic& diagnostic;
    const Decl* module = nullptr;  // its module path and uses
    const ComponentDecl* component = nullptr;
    std::string_view source;       // the file messages carry
    std::vector<TraitRef> traitList;
    std::string_view hostKind;
    std::vector<MethodRef> methodList;
    const TraitDecl* trait = nullptr;
    const FnDecl* method = nullptr;

    // Fills the diagnostic at the current source: LinkError (or OutOfMemory).
    Error fail(uint32_t line, std::initializer_list<std::string_view> parts)
    {
        return diagnostic.set(arena, source, line, parts);
    }
    std::string_view modulePath() const { return module ? module->modulePath : std::string_view(); }
    List<std::string_view> uses() const { return module ? module->uses : List<std::string_view>{}; }
};

// ---- shared helpers
namespace checkutil {

// first + separator + second in the buffer; the text lives as long as the buffer is untouched.
inline std::string_view join(std::string& buffer, std::string_view first, std::string_view separator,
                             std::string_view second)
{
    buffer.assign(first);
    buffer.append(separator);
    buffer.append(second);
    return buffer;
}
// The name under a module path or use: path + "::" + name, or the name for an empty path.
inline std::string_view under(std::string& buffer, std::string_view path, std::string_view name)
{
    return path.empty() ? name : join(buffer, path, "::", name);
}
inline bool hasColons(std::string_view text) { return text.find("::") != std::string_view::npos; }
std::string decimal(uint64_t number);
// The declared parameter count of a function.
inline uint32_t paramCount(const FnDecl& fn) { return fn.params.size(); }
// The method of the trait with the name, or null.
inline const TraitMethodDecl* methodNamed(const TraitDecl& trait, std::string_view name)
{
    for (const TraitMethodDecl& method : trait.methods)
        if (method.fn->name == name) return &method;
    return nullptr;
}

} // namespace checkutil

// ---- traits and trait lists
namespace traits {

bool same(const TraitRef& a, const TraitRef& b);
bool contains(std::span<const TraitRef> list, const TraitRef& trait);
// A written trait name under a module path and uses, or none.
std::optional<TraitRef> lookup(const CheckContext& context, std::string_view modulePath,
                               List<std::string_view> uses, std::string_view name);
// The trait of a written name under the current module body, or the refusal
// (prefix + "no trait " ... or " is a component, not a trait") at the line.
Result<TraitRef> resolve(CheckContext& context, std::string_view prefix, std::string_view name, uint32_t line);
// The direct supertraits of a trait that resolve.
std::span<const TraitRef> parentsOf(CheckContext& context, const TraitRef& trait);
// Adds the trait and every supertrait not yet in the list, in depth-first pre-order.
void expand(CheckContext& context, std::vector<TraitRef>& list, const TraitRef& trait);
// The host kind of the first foundation trait of the list that has one.
std::string_view hostKindOf(std::span<const TraitRef> list);

} // namespace traits

namespace diag {

// " (N is foundation's: write foundation::N, or use foundation;)", or empty.
std::string foundationHint(const Checker& checker, std::string_view name);
Error roleGranted(CheckContext& context, uint32_t line, std::string_view name, std::string_view written);
Error noSuchHostKind(CheckContext& context, uint32_t line, std::string_view component, std::string_view kind);

} // namespace diag

namespace checker {

// ---- declarations
Error checkSupertraitCycle(CheckContext& context, const TraitDecl& root);
Error checkEngineMethod(CheckContext& context, std::string_view owner, bool isTrait, const FnDecl& method);
Error checkInheritedArity(CheckContext& context, std::string_view owner, const FnDecl& method,
                          std::string_view otherTrait, uint32_t otherCount, uint32_t line);

struct DefaultBodies {
    uint8_t kind = 0;  // 0 none, 1 one, 2 several
    const FnDecl* fn = nullptr;
    const TraitDecl* trait = nullptr;
    std::string_view first;
    std::string_view second;
};
DefaultBodies findDefaultBody(CheckContext& context, std::span<const TraitRef> list, std::string_view name);
Error checkFields(CheckContext& context, const List<FieldDecl>& fields, std::string_view owner);
Result<TraitRef> resolveTypeRef(CheckContext& context, std::string_view typeText, uint32_t line);
bool blockExists(const Checker& checker, const Decl* module, std::string_view name,
                 std::span<const std::string_view> kinds);

// ---- types and values
struct TypeLookup {
    const HostDecl* structure = nullptr;
    const EnumDecl* enumeration = nullptr;
    bool found() const { return structure || enumeration; }
};
TypeLookup lookupQualified(const Checker& checker, const Decl* module, std::string_view name);
TypeLookup resolveType(const Checker& checker, const Decl* module, std::string_view name, bool blockData);
Error checkTyped(CheckContext& context, std::string_view typeText, std::string_view place, const Expr& value,
                 bool blockData);
Result<const HostDecl*> checkRecord(CheckContext& context, std::string_view prefix, uint32_t line, const Expr& call,
                                    bool blockData);
Error checkData(CheckContext& context, const Expr& value, bool data);

// ---- blocks and sigils
Error checkBlock(CheckContext& context, const Block& block);
Error checkSigils(CheckContext& context, const Expr& value);
Error checkSigil(CheckContext& context, const Expr& literal);
std::span<const std::string_view> sigilBlockKinds(SigilKind kind);
std::string_view sigilName(SigilKind kind);

// ---- bodies and calls
Error checkMethod(CheckContext& context, const FnDecl& fn);
Error checkStmts(CheckContext& context, const StmtList& statements);
Error checkExpr(CheckContext& context, const Expr& expr);
Error checkTraitField(CheckContext& context, uint32_t line, std::string_view name);
Result<CallTarget> bindCall(CheckContext& context, uint32_t line, const Expr& call);
Result<CallTarget> bindSuper(CheckContext& context, uint32_t line, const Expr& call);
Result<CallTarget> bindTraitCall(CheckContext& context, uint32_t line, const Expr& call, const TraitRef& trait,
                                 std::string_view method);
struct Arity {
    uint32_t count = 0;
    bool found = false;
};
Arity methodArity(std::span<const TraitRef> list, std::string_view name);
const FnDecl* foundationBody(const Checker& checker, std::string_view traitName, std::string_view method);
std::string_view foundationTraitOf(std::span<const TraitRef> list, std::string_view method);

} // namespace checker

} // namespace qm
