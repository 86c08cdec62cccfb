/*
 * Resolves names to blocks and blocks to classic ids by plain scans of the module list, where the
 * first match in module order wins. The id search takes a number written on the block, or follows
 * its reference through one of the finders and calls itself on the block found; a block that
 * refers to nothing is looked up by name among the synthetic ids, which must be filled by then.
 * The blocks returned are pointers into the parse tree, so the modules must outlive them.
 */
#include "core/catalogue/catalogue_lookup.h"

#include "platform/checked.h"
#include "script/values/names.h"

#include <array>

namespace qm::core {
namespace {

// Ends circular references: two blocks that copy each other are followed until the depth passes
// 16, and then have no id.
constexpr uint32_t kMaxReferenceDepth = 16;
constexpr size_t kNameBuffer = 256;

struct QualifiedName {
    std::string_view decl;
    std::string_view name;
};

// "a::b::c" splits into "a::b" and "c"; both parts are views into the path.
std::optional<QualifiedName> splitQualified(std::string_view path)
{
    const std::optional<size_t> at = names::lastColons(path);
    if (!at) return std::nullopt;
    return QualifiedName{path.substr(0, *at), path.substr(*at + 2)};
}

} // namespace

// The kind "item" and the name "shop::key" give "item shop::key". The entity kinds contain no
// space, so the first space ends the kind and two pairs cannot share a key.
std::string SyntheticIds::key(std::string_view kind, std::string_view name)
{
    std::string out(kind);
    out.push_back(' ');
    out.append(name);
    return out;
}

std::optional<uint32_t> SyntheticIds::find(std::string_view kind, std::string_view name) const
{
    const auto found = ids_.find(key(kind, name));
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

// With duplicates the first item of the name wins. The item found may still have a null value,
// which callers have to check.
const BlockField* findField(const Block& block, std::string_view name)
{
    for (const BlockField& field : block.assignments)
        if (field.name == name) return &field;
    return nullptr;
}

// A null value gives none. A negative integer wraps to 32 bits, so -1 becomes 4294967295.
std::optional<uint32_t> numberLiteral(const Expr* value)
{
    if (value == nullptr || value->kind != ExprKind::Literal) return std::nullopt;
    const Value& literal = value->literal.value;
    if (literal.isInt()) return static_cast<uint32_t>(literal.asInt());
    if (literal.isFloat()) return static_cast<uint32_t>(checked::truncateLow32(literal.asFloat()));
    return std::nullopt;
}

bool isEntityKind(std::string_view kind)
{
    constexpr std::array<std::string_view, 9> kKinds{"fighter", "hero",     "weapon", "item",       "actor",
                                                     "obstacle", "area", "anim",   "active_anim"};
    for (const std::string_view entity : kKinds)
        if (kind == entity) return true;
    return false;
}

// Splits at the first slash, so "cave/door/left" means the child "door/left" of "cave". When a
// block of the level's name lacks the child, the search goes on to later blocks of that name. Only
// direct children are looked at.
std::optional<PlacedBlock> CatalogueLookup::findPlaced(std::string_view path) const
{
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view level = path.substr(0, slash);
    const std::string_view child = path.substr(slash + 1);
    for (const Module* module : modules_.modules) {
        for (const Decl& decl : module->decls) {
            for (const Block& block : decl.blocks) {
                if ((block.kind != "level" && block.kind != "battle") || block.name != level) continue;
                for (const Block& nested : block.children)
                    if (nested.name == child) return PlacedBlock{{&decl, &nested}, block.name};
            }
        }
    }
    return std::nullopt;
}

// `skip` is compared by address, so a block whose same_as gives its own name finds another block
// of that name and not itself.
std::optional<BlockRef> CatalogueLookup::findQualified(std::string_view path, std::optional<std::string_view> kind,
                                                       const Block* skip) const
{
    const std::optional<QualifiedName> split = splitQualified(path);
    if (!split) return std::nullopt;
    for (const Module* module : modules_.modules) {
        for (const Decl& decl : module->decls) {
            if (decl.modulePath != split->decl) continue;
            for (const Block& block : decl.blocks) {
                if (&block == skip || block.name != split->name) continue;
                if (kind && block.kind != *kind) continue;
                return BlockRef{&decl, &block};
            }
        }
    }
    return std::nullopt;
}

std::optional<BlockRef> CatalogueLookup::findInModules(const Decl& decl, std::string_view reference,
                                                       std::string_view kind) const
{
    // In declaration "act1" the reference "boss" is first tried as "act1::boss". The second buffer
    // is needed because `first` still points into this one. A name too long for a buffer only
    // skips this attempt.
    char buffer[kNameBuffer];
    const Result<std::string_view> first = names::concatBuf(buffer, decl.modulePath, "::");
    if (first) {
        char joined[kNameBuffer];
        if (const Result<std::string_view> whole = names::concatBuf(joined, *first, reference)) {
            if (std::optional<BlockRef> found = findQualified(*whole, kind, nullptr)) return found;
        }
    }
    // For a reference with "::" this answer is final; declarations without a name are not tried.
    if (reference.find("::") != std::string_view::npos) return findQualified(reference, kind, nullptr);
    for (const Module* module : modules_.modules) {
        for (const Decl& candidate : module->decls) {
            if (!candidate.modulePath.empty()) continue;
            for (const Block& block : candidate.blocks)
                if (block.kind == kind && block.name == reference) return BlockRef{&candidate, &block};
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> CatalogueLookup::classicIdOf(const Decl& decl, const Block& block,
                                                     std::optional<std::string_view> parent, uint32_t depth) const
{
    if (depth > kMaxReferenceDepth) return std::nullopt;
    // A classic_id that is not a number literal does not end the search; the steps below are tried
    // next.
    if (const BlockField* id = findField(block, "classic_id")) {
        if (const std::optional<uint32_t> number = numberLiteral(id->value)) return number;
    }
    // Once same_as has a value it decides alone: if its target is not found the block has no id,
    // even when it has an archetype.
    if (const BlockField* sameAs = findField(block, "same_as"); sameAs && sameAs->value) {
        const Expr& value = *sameAs->value;
        if (value.kind == ExprKind::Literal && value.literal.value.isString()) {
            const std::optional<PlacedBlock> placed = findPlaced(value.literal.value.asString());
            if (!placed) return std::nullopt;
            return classicIdOf(*placed->ref.decl, *placed->ref.block, placed->levelName, depth + 1);
        }
        if (value.kind == ExprKind::Path) {
            std::string_view path = value.path.text;
            std::optional<std::string_view> kind;
            const size_t open = path.rfind('<');
            // "props::crate<item>" has '<' at 12 and length 18, so the kind is the 18 - 12 - 2 = 4
            // characters "item" and the path becomes "props::crate".
            if (path.size() > 2 && path.back() == '>' && open != std::string_view::npos) {
                kind = path.substr(open + 1, path.size() - open - 2);
                path = path.substr(0, open);
            }
            const std::optional<BlockRef> found = findQualified(path, kind, &block);
            if (!found) return std::nullopt;
            return classicIdOf(*found->decl, *found->block, std::nullopt, depth + 1);
        }
        return std::nullopt;
    }
    if (!block.archetype.empty()) {
        std::optional<BlockRef> found = findInModules(decl, block.archetype, block.kind);
        // A fighter may take a hero as its archetype, but a fighter of that name is preferred.
        if (!found && block.kind == "fighter") found = findInModules(decl, block.archetype, "hero");
        if (!found) return std::nullopt;
        return classicIdOf(*found->decl, *found->block, std::nullopt, depth + 1);
    }
    char buffer[kNameBuffer];
    // Starts as an error so that a first join that does not fit leaves the name unset and the
    // block without an id.
    Result<std::string_view> name = Error::NoSpaceLeft;
    if (parent) {
        char head[kNameBuffer];
        if (const Result<std::string_view> withSlash = names::concatBuf(head, *parent, "/"))
            name = names::concatBuf(buffer, *withSlash, block.name);
    } else if (decl.modulePath.empty()) {
        name = names::concatBuf(buffer, block.name, "");
    } else {
        char head[kNameBuffer];
        if (const Result<std::string_view> withColons = names::concatBuf(head, decl.modulePath, "::"))
            name = names::concatBuf(buffer, *withColons, block.name);
    }
    if (!name) return std::nullopt;
    return ids_.find(block.kind, *name);
}

} // namespace qm::core
