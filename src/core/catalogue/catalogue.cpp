/*
 * Turns the blocks of the loaded modules into the ids, tables and names that the rules look up.
 * The entity phase walks the module list several times in the same order: it reserves the ids in
 * use, makes synthetic ones for blocks left without, and only then resolves blocks to entries,
 * which reads those synthetic ids. The text phase must come after it, since it resolves blocks the
 * same way. Each public call that changes the held data ends by resetting the rules' memo, on
 * failure too.
 */
#include "core/catalogue/catalogue.h"

#include "core/catalogue/name_hash.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <algorithm>
#include <unordered_set>

namespace qm::core {
namespace {

using Kind = rules::EntityEntry::Kind;

// Hash modulo span plus first id gives 1000000 to 900999999. Probing may run on above that;
// kLastId, the largest signed 32-bit value, is where it wraps round.
constexpr uint32_t kFirstSyntheticId = 1000000;
constexpr uint32_t kSyntheticSpan = 900000000;
constexpr uint32_t kLastId = 2147483647;

// A block that wants a synthetic id: its kind and catalogue name.
struct Wanted {
    std::string_view kind;
    std::string name;
};

bool hasValue(const Block& block, std::string_view item)
{
    const BlockField* field = findField(block, item);
    return field != nullptr && field->value != nullptr;
}

// Names that differ only in ASCII case compare equal, so the stable sort leaves them in module
// order. Bytes compare as unsigned, which puts non-ASCII ones last.
bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(text::asciiLower(a[i]));
        const auto y = static_cast<unsigned char>(text::asciiLower(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Must give the same text that CatalogueLookup::classicIdOf builds for a top-level block
// ("act1::boss", or "boss" in a declaration without a name), or the synthetic id stored under it
// is not found.
std::string topLevelName(const Decl& decl, const Block& block)
{
    if (decl.modulePath.empty()) return std::string(block.name);
    return text::cat(decl.modulePath, "::", block.name);
}

Kind kindOf(std::string_view blockKind)
{
    if (blockKind == "fighter") return Kind::Object; // a fighter outside the party
    if (blockKind == "weapon") return Kind::Weapon;
    if (blockKind == "item") return Kind::Item;
    return Kind::None;
}

template <class Visit>
void forEachTopLevel(const ModuleList& modules, Visit&& visit)
{
    for (const Module* module : modules.modules)
        for (const Decl& decl : module->decls)
            for (const Block& block : decl.blocks) visit(decl, block);
}

// The "::" paths of a list item of every game block, in order.
std::vector<std::string_view> gameList(const Block& block, std::string_view item)
{
    std::vector<std::string_view> out;
    const BlockField* field = findField(block, item);
    // A missing item, one without a value and one that is not a list all give an empty result; a
    // caller that must tell these from an empty list has to check the field itself.
    if (field == nullptr || field->value == nullptr || field->value->kind != ExprKind::List) return out;
    for (const Expr* element : field->value->list.items)
        if (element->kind == ExprKind::Path) out.push_back(element->path.text);
    return out;
}

} // namespace

uint8_t languageNumber(std::string_view code)
{
    constexpr std::pair<std::string_view, uint8_t> kCodes[] = {{"en", 0}, {"pl", 2}, {"de", 3}, {"fr", 4}, {"ru", 5},
                                                               {"nl", 6}, {"es", 7}, {"it", 8}, {"hu", 9}};
    for (const auto& [known, number] : kCodes)
        if (text::equalsIgnoreCase(code, known)) return number;
    return 0;
}

Catalogue::Catalogue(std::pmr::memory_resource& upstream)
    : upstream_(upstream), table_(upstream), sameAsArena_(std::make_unique<std::pmr::monotonic_buffer_resource>(&upstream)),
      textArena_(std::make_unique<std::pmr::monotonic_buffer_resource>(&upstream))
{
}

// Follows one step, not a chain. The result is the caller's own view when nothing is found, else a
// view into sameAsArena_, which the next entity phase replaces.
std::string_view Catalogue::sameAsName(std::string_view name) const
{
    const auto found = sameAs_.find(name);
    return found == sameAs_.end() ? name : found->second;
}

Status Catalogue::install(std::span<const rules::EntityEntry> entries, rules::RulesState& rules)
{
    // The outcome is held back until the memo is reset: a failed install changes the table too, so
    // rows memoised from the old one must go either way.
    const Status installed = table_.install(entries);
    rules.setCatalogue(*this);
    rules.resetMemo();
    return installed;
}

Status Catalogue::installClassicTexts(const std::unordered_map<uint32_t, std::string_view>& byId, uint8_t language,
                                     rules::RulesState& rules)
{
    texts_ = CatalogueTexts{};
    const Status installed = catchOutOfMemory([&] {
        for (const auto& [id, text] : byId) texts_.byId.put(id, text);
        texts_.language = language;
        return success();
    });
    // A failure part way may leave some texts in the map; they are dropped so that the rules see
    // the whole set or none.
    if (!installed.ok()) texts_ = CatalogueTexts{};
    rules.setCatalogue(*this);
    rules.resetMemo();
    return installed;
}

Status Catalogue::build(const ModuleList& modules, std::string_view language, rules::RulesState& rules)
{
    Status built = catchOutOfMemory([&] { return buildEntities(modules); });
    if (built.ok()) built = catchOutOfMemory([&] { return buildTexts(modules, language); });
    // The memoised rows read the entity table and the texts: rebuilt once,
    // after both, whatever of them was installed.
    rules.setCatalogue(*this);
    rules.resetMemo();
    return built;
}

Status Catalogue::buildEntities(const ModuleList& modules)
{
    partyList_.clear();
    forEachTopLevel(modules, [&](const Decl&, const Block& block) {
        if (block.kind != "game") return;
        for (const std::string_view path : gameList(block, "party")) partyList_.emplace_back(path);
    });

    syntheticIds_.clear();
    // Written ids are reserved before any synthetic one is made, wherever they stand in the module
    // order, so that probing steps over them.
    std::unordered_set<uint32_t> used;
    forEachTopLevel(modules, [&](const Decl&, const Block& block) {
        if (const BlockField* id = findField(block, "classic_id"))
            if (const std::optional<uint32_t> number = numberLiteral(id->value)) used.insert(*number);
        for (const Block& nested : block.children)
            if (const BlockField* id = findField(nested, "classic_id"))
                if (const std::optional<uint32_t> number = numberLiteral(id->value)) used.insert(*number);
    });

    std::vector<Wanted> wanted;
    forEachTopLevel(modules, [&](const Decl& decl, const Block& block) {
        if (block.kind == "level" || block.kind == "battle") {
            // A placed block needs an id of its own only if it has a text to file under it and no
            // archetype or same_as to take one from. A "door" in level "cave" is wanted as
            // "cave/door".
            for (const Block& nested : block.children) {
                if (!isEntityKind(nested.kind) || !nested.archetype.empty() || nested.assignments.empty()) continue;
                if (hasValue(nested, "classic_id") || hasValue(nested, "same_as")) continue;
                if (hasValue(nested, "name") || hasValue(nested, "examine"))
                    wanted.push_back({nested.kind, text::cat(block.name, "/", nested.name)});
            }
        }
        if (isEntityKind(block.kind) && block.archetype.empty() && !hasValue(block, "classic_id") &&
            !hasValue(block, "same_as"))
            wanted.push_back({block.kind, topLevelName(decl, block)});
    });
    // Probing makes an id depend on those given out before it, so the order must come from the
    // names: moving blocks between files then leaves the ids alone, unless names are equal apart
    // from case.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return lessIgnoringCase(a.name, b.name); });

    std::unordered_set<std::string_view> named;
    for (const Wanted& entity : wanted) {
        // The loop below takes the next free number: with 1000005 and 1000006 in use, a hash that
        // lands on 1000005 gets 1000007.
        uint32_t id = nameHash(entity.name) % kSyntheticSpan + kFirstSyntheticId;
        while (used.contains(id)) id = id == kLastId ? kFirstSyntheticId : id + 1;
        used.insert(id);
        // Two blocks that share a catalogue name keep ids of their own (the
        // entity table's name look-up still finds the first of them).
        if (!named.insert(entity.name).second) log::warn(text::cat("entities: duplicate catalogue name ", entity.name));
        syntheticIds_.put(entity.kind, entity.name, id);
    }

    const CatalogueLookup lookup(modules, syntheticIds_);
    std::vector<std::string> names;
    std::vector<rules::EntityEntry> entries;
    forEachTopLevel(modules, [&](const Decl& decl, const Block& block) {
        if (!isEntityKind(block.kind)) return;
        const std::optional<uint32_t> id = lookup.classicIdOf(decl, block, std::nullopt, 0);
        if (!id) return;
        std::string name = topLevelName(decl, block);
        Kind kind = kindOf(block.kind);
        if ((block.kind == "fighter" || block.kind == "hero") &&
            std::find(partyList_.begin(), partyList_.end(), name) != partyList_.end())
            kind = Kind::Fighter; // a hero of the party
        names.push_back(std::move(name));
        entries.push_back({{}, {}, *id, kind});
    });
    // The views are set only after the last push_back: growth moves the strings, and a short
    // string may hold its characters inside itself, so earlier views could dangle.
    for (size_t i = 0; i < entries.size(); ++i) entries[i].name = names[i];

    // The map's keys and values lie in the arena, so the map is emptied before the arena is
    // replaced.
    sameAs_.clear();
    sameAsArena_ = std::make_unique<std::pmr::monotonic_buffer_resource>(&upstream_);
    // The visitor cannot end the walk, so the first failure is kept here and makes the remaining
    // visits return at once.
    Status stored;
    forEachTopLevel(modules, [&](const Decl& decl, const Block& block) {
        const BlockField* field = findField(block, "same_as");
        if (!stored.ok() || field == nullptr || field->value == nullptr || field->value->kind != ExprKind::Path) return;
        std::string_view value = field->value->path.text;
        // A kind suffix is cut off: "props::crate<item>" is stored as "props::crate".
        if (value.size() > 2 && value.back() == '>') {
            const size_t open = value.rfind('<');
            if (open != std::string_view::npos) value = value.substr(0, open);
        }
        const Result<std::string_view> key = arena::copyText(*sameAsArena_, topLevelName(decl, block));
        const Result<std::string_view> copied = arena::copyText(*sameAsArena_, value);
        if (!key || !copied) {
            stored = Error::OutOfMemory;
            return;
        }
        sameAs_[*key] = *copied;
    });
    QM_TRY(stored);

    QM_TRY(table_.install(entries));

    std::vector<std::string_view> order;
    // The last game block with a party_order list decides, whereas the party list gathers from
    // every game block. An empty list counts as an order too, hence the separate flag.
    bool ordered = false;
    forEachTopLevel(modules, [&](const Decl&, const Block& block) {
        if (block.kind != "game") return;
        const BlockField* field = findField(block, "party_order");
        if (field == nullptr || field->value == nullptr || field->value->kind != ExprKind::List) return;
        order = gameList(block, "party_order");
        ordered = true;
    });
    if (ordered) QM_TRY(table_.setPartyOrder(order));
    return success();
}

} // namespace qm::core
