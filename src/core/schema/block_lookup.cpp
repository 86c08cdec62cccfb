/*
 * Blocks are found through the checker's key map and paired with the declaration that holds them,
 * so that names written inside a block can be resolved from its own module. Keys are put together
 * in stack buffers, and one that does not fit counts as not found. findItem climbs archetypes
 * through findOfKind, which rests on findByKey; findForClassicFile scans the declarations instead,
 * because the map matches exact bytes only. findNestedEntity needs no map and walks a block's
 * children.
 */
#include "core/schema/block_lookup.h"

#include "platform/text.h"
#include "script/values/names.h"
#include "script/runtime/runtime.h"

#include <functional>
#include <typeinfo>

namespace qm::blocks {
namespace {

constexpr size_t kKeyBuffer = 256;
constexpr uint32_t kMaxArchetypeDepth = 16;

// The declaration whose block list holds that very block. A block list is
// one array, so a range test per declaration answers.
const Decl* declHolding(const Checker& checker, const Block* block)
{
    // The block may belong to another declaration's array, where a plain < on pointers has no
    // specified result; std::less orders them all.
    const std::less<const Block*> before;
    for (const Decl& decl : checker.decls)
        if (!decl.blocks.empty() && !before(block, decl.blocks.begin()) && before(block, decl.blocks.end()))
            return &decl;
    return nullptr;
}

} // namespace

const Checker* checkerOf(const Runtime& runtime)
{
    // Asked for every block an object is made of: the type's identity is
    // compared rather than cast through (Checker is final).
    const CheckerState* const state = runtime.checker.get();
    // The null test must come first: typeid on a dereferenced null pointer throws.
    if (!state || typeid(*state) != typeid(Checker)) return nullptr;
    return static_cast<const Checker*>(state);
}

std::optional<core::BlockRef> findExactKey(const Checker& checker, std::string_view key)
{
    const Block* const* found = checker.blockKeys.find(key);
    if (found == nullptr) return std::nullopt;
    // The map gives only the block. One outside every declaration's own block list, such as a
    // nested child, has no holder here and counts as not found.
    const Decl* decl = declHolding(checker, *found);
    if (decl == nullptr) return std::nullopt;
    return core::BlockRef{decl, *found};
}

namespace {

// "<kind> " then the rest, in the buffer; none when it does not fit.
std::optional<std::string_view> buildKey(std::span<char> buffer, std::string_view kind, std::string_view module,
                                         std::string_view name)
{
    // The text grows two pieces at a time, each step reading the buffer before it: "weapon ",
    // "weapon weapons", "weapon weapons::". Only the last step writes to the caller's buffer, so
    // the returned view outlives these locals.
    char head[kKeyBuffer];
    Result<std::string_view> text = names::concatBuf(head, kind, " ");
    if (!text) return std::nullopt;
    if (!module.empty()) {
        char withModule[kKeyBuffer];
        text = names::concatBuf(withModule, *text, module);
        if (!text) return std::nullopt;
        char withColons[kKeyBuffer];
        text = names::concatBuf(withColons, *text, "::");
        if (!text) return std::nullopt;
        const Result<std::string_view> key = names::concatBuf(buffer, *text, name);
        if (!key) return std::nullopt;
        return *key;
    }
    const Result<std::string_view> key = names::concatBuf(buffer, *text, name);
    if (!key) return std::nullopt;
    return *key;
}

// The base name of a classic path, as the block name it stands for.
std::string_view classicBaseName(std::string_view path)
{
    // Both slash styles end a folder: "data\heroes/scout.v2.cls" gives "scout.v2", losing only the
    // last extension.
    const size_t slash = path.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (base.find("::") != std::string_view::npos) return base;
    const size_t dot = base.rfind('.');
    return dot == std::string_view::npos ? base : base.substr(0, dot);
}

} // namespace

std::optional<core::BlockRef> findByKey(const Checker& checker, std::string_view module, std::string_view kind,
                                        std::string_view name)
{
    char first[kKeyBuffer];
    const std::optional<std::string_view> withModule = buildKey(first, kind, module, name);
    // The bare key is never longer than this one, so when this one does not fit the search ends.
    if (!withModule) return std::nullopt;
    char second[kKeyBuffer];
    const std::optional<std::string_view> bare = buildKey(second, kind, {}, name);
    if (checker.blockKeys.size() == 0) return std::nullopt;
    // The module's own block wins over an unqualified one of the same name.
    if (std::optional<core::BlockRef> found = findExactKey(checker, *withModule)) return found;
    if (!bare) return std::nullopt;
    return findExactKey(checker, *bare);
}

std::optional<core::BlockRef> findOfKind(const Checker& checker, const Decl& decl, std::string_view kind,
                                         std::string_view name)
{
    // Both fighter keys are tried before either hero key, so a bare "fighter x" wins over "hero
    // module::x". A "hero" reference has no such second try.
    if (kind == "fighter") {
        if (std::optional<core::BlockRef> found = findByKey(checker, decl.modulePath, "fighter", name)) return found;
        return findByKey(checker, decl.modulePath, "hero", name);
    }
    return findByKey(checker, decl.modulePath, kind, name);
}

std::optional<core::BlockRef> findForClassicFile(const Checker& checker, std::string_view path,
                                                 std::span<const std::string_view> prefixes)
{
    const std::string_view base = classicBaseName(path);
    // Prefixes are the outer loop, so an earlier prefix wins even when a later one matches a block
    // declared sooner.
    for (const std::string_view prefix : prefixes) {
        char wanted[kKeyBuffer];
        const Result<std::string_view> written = names::concatBuf(wanted, prefix, base);
        if (!written) continue;
        for (const Decl& decl : checker.decls) {
            for (const Block& block : decl.blocks) {
                char keyBuffer[kKeyBuffer];
                const std::optional<std::string_view> key = buildKey(keyBuffer, block.kind, decl.modulePath, block.name);
                if (!key || !text::equalsIgnoreCase(*key, *written)) continue;
                const Block* const* registered = checker.blockKeys.find(*key);
                // Of several blocks spelling the same key, only the one the map holds is an
                // answer; the others are passed over.
                if (registered != nullptr && *registered == &block) return core::BlockRef{&decl, &block};
            }
        }
    }
    return std::nullopt;
}

std::optional<ItemRef> findItem(const Checker& checker, const Decl& decl, const Block& block, std::string_view name,
                                uint32_t depth)
{
    for (const BlockField& item : block.assignments)
        if (item.name == name) return ItemRef{&decl, item.value};
    for (const FieldDecl& variable : block.variables)
        if (variable.defaultValue != nullptr && text::equalsIgnoreCase(variable.name, name))
            return ItemRef{&decl, variable.defaultValue};
    // Depths 0 to 16 may still step to an archetype, so a chain that loops back on itself ends as
    // well.
    if (block.archetype.empty() || depth > kMaxArchetypeDepth) return std::nullopt;
    const std::optional<core::BlockRef> archetype = findOfKind(checker, decl, block.kind, block.archetype);
    if (!archetype) return std::nullopt;
    // The archetype's own declaration goes along, so its next archetype name and the item found
    // are read from the module they were written in.
    return findItem(checker, *archetype->decl, *archetype->block, name, depth + 1);
}

const Block* findNestedEntity(const Block& block, std::string_view name)
{
    constexpr std::string_view kKinds[] = {"item", "weapon", "fighter", "hero"};
    // A match is tested before its children, and those before the next sibling. Blocks of other
    // kinds cannot match but are still searched inside; the starting block itself is not tested.
    for (const Block& nested : block.children) {
        for (const std::string_view kind : kKinds)
            if (nested.kind == kind && text::equalsIgnoreCase(nested.name, name)) return &nested;
        if (const Block* deeper = findNestedEntity(nested, name)) return deeper;
    }
    return nullptr;
}

} // namespace qm::blocks
