// The text phase of the catalogue: UiText, Examine and AreaExamine rows and
// the name and examine items of blocks, converted to Windows-1251, into the
// id-keyed maps published whole at the end.
#include "core/catalogue/catalogue.h"

#include "core/catalogue/cp1251.h"
#include "core/catalogue/load_warning.h"
#include "core/catalogue/ui_text_keys.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/names.h"

namespace qm::core {
namespace {

// Blocks nested deeper than this are passed over without a warning.
constexpr uint32_t kMaxBlockDepth = 16;

const Expr* namedArgument(const CallExpr& call, std::string_view name)
{
    for (const NamedArg& argument : call.named)
        if (argument.name == name) return argument.value;
    return nullptr;
}

bool isString(const Expr& value) { return value.kind == ExprKind::Literal && value.literal.value.isString(); }

std::string_view afterLastColons(std::string_view path)
{
    const std::optional<size_t> at = names::lastColons(path);
    return at ? path.substr(*at + 2) : path;
}

// The text of a row's `text` argument or of a name or examine item: a string,
// a name, or the last part of a "::" path.
std::optional<std::string_view> textOf(const Expr* value)
{
    if (value == nullptr) return std::nullopt;
    if (isString(*value)) return value->literal.value.asString();
    if (value->kind == ExprKind::Path) return afterLastColons(value->path.text);
    return std::nullopt;
}

// Fills the maps of `out` for one build. Rows and blocks both end in the same three steps: find
// the classic id, convert the text into the arena, put it under the id. The maps hold views into
// that arena, so it has to live as long as they do. The phase keeps references only, and
// everything given to the constructor must outlive it.
class TextPhase {
public:
    TextPhase(const ModuleList& modules, const CatalogueLookup& lookup, std::pmr::memory_resource& arena,
              CatalogueTexts& out)
        : modules_(modules), lookup_(lookup), arena_(arena), out_(out)
    {
    }

    Status rows()
    {
        for (const Module* module : modules_.modules)
            for (const Decl& decl : module->decls)
                for (const Expr* row : decl.calls)
                    if (row->kind == ExprKind::Call) QM_TRY(textRow(*module, *row));
        return success();
    }

    Status blocks()
    {
        for (const Module* module : modules_.modules)
            for (const Decl& decl : module->decls)
                for (const Block& block : decl.blocks) QM_TRY(collectDescriptions(decl, block, std::nullopt, 0));
        return success();
    }

private:
    // A reference names a block: "<decl>::<name>" a top-level one, anything
    // else "<level>/<child>" a placed one.
    std::optional<uint32_t> idOfReference(std::string_view reference) const
    {
        if (reference.find("::") != std::string_view::npos) {
            const std::optional<BlockRef> found = lookup_.findQualified(reference, std::nullopt, nullptr);
            if (!found) return std::nullopt;
            return lookup_.classicIdOf(*found->decl, *found->block, std::nullopt, 0);
        }
        const std::optional<PlacedBlock> placed = lookup_.findPlaced(reference);
        if (!placed) return std::nullopt;
        return lookup_.classicIdOf(*placed->ref.decl, *placed->ref.block, placed->levelName, 0);
    }

    // `id` takes precedence over `key`: when an id is given but resolves to nothing, the key is
    // not tried. An id may be a number or a reference to a block, whose classic id then serves.
    std::optional<uint32_t> rowId(const CallExpr& call) const
    {
        if (const Expr* id = namedArgument(call, "id")) {
            if (const std::optional<uint32_t> number = numberLiteral(id)) return number;
            if (isString(*id)) return idOfReference(id->literal.value.asString());
            if (id->kind == ExprKind::Path) return idOfReference(id->path.text);
            return std::nullopt;
        }
        const Expr* key = namedArgument(call, "key");
        if (key == nullptr) return std::nullopt;
        if (isString(*key)) return uiTexts::idOfKey(key->literal.value.asString());
        if (key->kind == ExprKind::Path) return uiTexts::idOfKey(key->path.text);
        return std::nullopt;
    }

    Status textRow(const Module& module, const Expr& row)
    {
        const CallExpr& call = row.call;
        TextMap* map = nullptr;
        if (call.name == "UiText") map = &out_.byId;
        else if (call.name == "Examine") map = &out_.itemDescriptions;
        else if (call.name == "AreaExamine") map = &out_.areaDescriptions;
        else return success();
        const std::optional<uint32_t> id = rowId(call);
        const std::optional<std::string_view> text = textOf(namedArgument(call, "text"));
        // The row is dropped and loading goes on. The same warning covers an argument that is
        // absent and one that is given but cannot be resolved, such as an id naming an unknown
        // block.
        if (!id || !text) {
            const std::string message = text::cat(call.name, " needs id and text");
            warnAtLine({module.sourceName, message, row.line});
            return success();
        }
        QM_TRY_ASSIGN(const std::string_view converted, utf8ToCp1251(arena_, *text));
        map->put(*id, converted);
        return success();
    }

    // Children are handled before the block's own items. `parent` is the name of the enclosing
    // level or battle, or none outside one; classicIdOf needs it to form the "<level>/<child>"
    // name of a placed block.
    Status collectDescriptions(const Decl& decl, const Block& block, std::optional<std::string_view> parent,
                               uint32_t depth)
    {
        if (depth > kMaxBlockDepth) return success();
        const bool isLevel = block.kind == "level" || block.kind == "battle";
        // Blocks that are not levels hand their own parent down, so a "coin" inside a "chest"
        // inside level "cave" is looked up as "cave/coin", without the chest's name.
        const std::optional<std::string_view> childParent = isLevel ? std::optional(block.name) : parent;
        for (const Block& nested : block.children) QM_TRY(collectDescriptions(decl, nested, childParent, depth + 1));
        for (const BlockField& item : block.assignments) {
            TextMap* map = nullptr;
            if (item.name == "name") map = &out_.byId;
            else if (item.name == "examine") map = block.kind == "area" ? &out_.areaDescriptions : &out_.itemDescriptions;
            else continue;
            const std::optional<std::string_view> text = textOf(item.value);
            if (!text) continue;
            // A block without an id has nothing to file its text under and is left out silently. A
            // block that copies another resolves to the id of its source, so its text is filed
            // there.
            const std::optional<uint32_t> id = lookup_.classicIdOf(decl, block, parent, 0);
            if (!id) continue;
            QM_TRY_ASSIGN(const std::string_view converted, utf8ToCp1251(arena_, *text));
            map->put(*id, converted);
        }
        return success();
    }

    const ModuleList& modules_;
    const CatalogueLookup& lookup_;
    std::pmr::memory_resource& arena_;
    CatalogueTexts& out_;
};

} // namespace

Status Catalogue::buildTexts(const ModuleList& modules, std::string_view language)
{
    // With no project loaded the texts held so far stay as they are.
    if (!modules.loaded) return success();
    // The new texts are built beside the old ones in an arena of their own, so an early return on
    // failure leaves texts_ and textArena_ untouched and still matching.
    auto arena = std::make_unique<std::pmr::monotonic_buffer_resource>(&upstream_);
    CatalogueTexts built;
    built.language = languageNumber(language);
    // Reads the synthetic ids, so buildEntities must have run on the same modules before.
    const CatalogueLookup lookup(modules, syntheticIds_);
    TextPhase phase(modules, lookup, *arena, built);
    QM_TRY(phase.rows());
    QM_TRY(phase.blocks());
    // The texts are replaced before the arena: assigning textArena_ frees the old one, and by then
    // no map may still point into it.
    texts_ = std::move(built);
    textArena_ = std::move(arena);
    return success();
}

} // namespace qm::core
