/*
 * Turns fields of data blocks into row calls by walking one fixed table of links. The public calls
 * pick the table entries that a block's kind hosts, find the field each entry names, build a key
 * from the block's name or its class field, and append calls to the caller's pending list. Entries
 * differ in how the value is read: passed on whole, tested as a flag, or taken as one call or a
 * list of calls. A value of the wrong form is warned about and skipped, so it never stops the rest
 * of the block.
 */
#include "rules/loading/row_links.h"

#include "platform/log.h"
#include "platform/text.h"
#include "rules/reader/convert.h"
#include "rules/loading/made_rows.h"
#include "script/values/names.h"

#include <array>
#include <unordered_map>

namespace qm::rows {
namespace {

// One entry of the link table. How the value is read is chosen in a fixed order: `valueField` set,
// then `flagOnly`, else row calls. The key comes from `classField` when that is set, else from the
// block's name.
struct RowLink {
    // Unused places stay empty and match no block kind.
    std::array<std::string_view, 3> hosts;
    std::string_view hostField;
    std::string_view rowKind;
    std::string_view keyField;    // empty: the rows take no key
    std::string_view valueField;  // set for value links
    std::string_view classField;  // set for class links
    // Put on keys made from a top-level block's name; class keys and nested keys go without it.
    SigilKind mark = SigilKind::None;
    bool flagOnly = false;
    // Adds the module to a key whose field isReferenceField does not list, as for `device`, keyed
    // by `archetype`.
    bool qualify = false;
    // Lets an object-keyed link apply to nested blocks too; class links apply there without it.
    bool nested = false;
};

constexpr SigilKind kCharacter = SigilKind::Character;
constexpr SigilKind kItem = SigilKind::Item;
constexpr SigilKind kWeapon = SigilKind::Weapon;
constexpr SigilKind kNone = SigilKind::None;

// Made rows are appended in this order.
constexpr std::array<RowLink, 28> kLinks = {{
    {{"fighter", "hero", "actor"}, "report_icon", "KillIcon", "fighter", "icon", "", kCharacter, false, false, true},
    {{"fighter", "hero"}, "hidden_weapons", "HiddenWeapons", "hero", "weapons", "", kCharacter},
    {{"weapon"}, "skill_icon", "SkillIcon", "weapon", "icon", "", kWeapon},
    {{"weapon"}, "weapon_sound", "WeaponSound", "weapon", "sound", "", kWeapon},
    {{"battle", "level"}, "grid_floor", "GridFloor", "level", "z", "", kNone},
    {{"battle", "level"}, "music", "DistrictMusic", "level", "track", "", kNone},
    {{"scene"}, "repeat_trim", "RepeatTrim", "scene", "", "", kNone},
    {{"fighter", "hero"}, "spins", "FighterStrike", "special", "spins", "", kCharacter},
    {{"fighter", "hero"}, "extra_wait", "WdelayHero", "hero", "", "", kCharacter, true},
    {{"fighter", "hero"}, "bonus", "HealBonus", "healer", "", "", kCharacter},
    {{"fighter", "hero"}, "immunity", "Resist", "fighter", "", "", kCharacter},
    {{"fighter", "hero"}, "chatter", "IdleChatter", "hero", "", "", kCharacter},
    {{"weapon"}, "flags", "WeaponFlags", "weapon", "", "", kWeapon},
    {{"item"}, "medicine", "Medicine", "item", "", "", kItem},
    {{"weapon"}, "fx", "WeaponFx", "id", "", "", kWeapon},
    {{"weapon"}, "hero_attack", "HeroAttack", "weapon", "", "", kWeapon},
    {{"fighter", "hero"}, "ai", "AiProfile", "fighter", "", "", kCharacter},
    {{"fighter", "hero"}, "abilities", "Abilities", "fighter", "", "", kCharacter, false, false, true},
    {{"fighter", "hero"}, "glow", "Glow", "fighter", "", "", kCharacter},
    {{"fighter", "hero", "weapon"}, "device", "Device", "archetype", "", "", kNone, false, true},
    {{"game"}, "states", "StateEffect", "", "", "", kNone},
    {{"fighter", "hero"}, "strikes", "MonsterAttack", "fighter", "", "", kCharacter},
    {{"fighter", "hero"}, "strike_fx", "FighterFx", "fighter", "", "", kCharacter},
    {{"weapon"}, "class_rules", "WeaponClass", "name", "", "class", kNone},
    {{"weapon"}, "class_zone", "Pattern", "name", "", "class", kNone},
    {{"fighter", "hero"}, "class_ai", "AiProfile", "class_name", "", "battle_class", kNone},
    {{"fighter", "hero"}, "class_abilities", "Abilities", "class_name", "", "battle_class", kNone},
    {{"battle"}, "transform", "Transform", "mode", "", "mode", kNone},
}};

// Key fields whose value is a module-qualified name. A hero `a` in module `m` gives `fighter` the
// key "m::a", while a level `a` gives `level` plain "a".
bool isReferenceField(std::string_view field)
{
    constexpr std::string_view references[] = {"fighter", "hero", "weapon", "item", "special", "healer", "id"};
    for (const std::string_view reference : references)
        if (field == reference) return true;
    return false;
}

bool hosts(const RowLink& link, std::string_view kind)
{
    for (const std::string_view host : link.hosts)
        if (!host.empty() && host == kind) return true;
    return false;
}

// The first assignment of the name that has a value wins; one without a value counts as absent.
const BlockField* fieldNamed(const Block& block, std::string_view name)
{
    for (const BlockField& field : block.assignments)
        if (field.name == name && field.value != nullptr) return &field;
    return nullptr;
}

// The key of a class link, or null after the warning.
Result<Expr*> classKey(std::pmr::memory_resource& arena, const Block& block, const RowLink& link)
{
    const BlockField* field = fieldNamed(block, link.classField);
    if (field != nullptr) {
        Expr* const value = field->value;
        // An int or string literal is handed on as the same node, not a copy, so the row shares it
        // with the block.
        if (value->kind == ExprKind::Literal &&
            (value->literal.value.tag == ValueTag::Int || value->literal.value.tag == ValueTag::String))
            return value;
        // A bare word such as `battle_class = heavy` becomes the string "heavy".
        if (value->kind == ExprKind::Path) return makeStringLiteral(arena, value->path.text, value->line);
    }
    // Null with success tells linkOne to drop this link only; an error would end the whole block.
    log::warn(text::cat(block.kind, " ", block.name, ": ", link.hostField, " needs its own ", link.classField));
    return static_cast<Expr*>(nullptr);
}

Result<Expr*> objectKey(std::pmr::memory_resource& arena, std::string_view moduleName, const Block& block,
                        const RowLink& link, uint32_t line, bool nested)
{
    // Nested blocks are keyed by their bare name, with neither module nor mark.
    if (nested) return makeStringLiteral(arena, block.name, line);
    std::string_view name = block.name;
    if (!moduleName.empty() && (isReferenceField(link.keyField) || link.qualify)) {
        QM_TRY_ASSIGN(name, names::joinColons(arena, moduleName, block.name));
    }
    return makeStringLiteral(arena, name, line, link.mark);
}

Status appendRow(std::pmr::memory_resource& arena, const RowLink& link, Expr* key, std::span<const NamedArg> rest,
                 uint32_t line, std::vector<Expr*>& pending)
{
    std::vector<NamedArg> named;
    named.reserve(rest.size() + 1);
    // The key comes before the item's own arguments. A link without a key field, such as `states`,
    // arrives here with a null key, which must not be pushed.
    if (!link.keyField.empty()) named.push_back({link.keyField, key});
    named.insert(named.end(), rest.begin(), rest.end());
    QM_TRY_ASSIGN(Expr* const row, makeCall(arena, link.rowKind, line, named));
    pending.push_back(row);
    return success();
}

Status linkOne(std::pmr::memory_resource& arena, std::string_view moduleName, const Block& block, const RowLink& link,
               std::vector<Expr*>& pending, bool nested)
{
    // Checked before the field is looked up, so a nested block with, say, `glow` gets neither a
    // row nor a warning.
    if (nested && !link.nested && link.classField.empty()) return success();
    if (!hosts(link, block.kind)) return success();
    const BlockField* field = fieldNamed(block, link.hostField);
    if (field == nullptr) return success();
    const Expr& value = *field->value;

    Expr* key = nullptr;
    if (!link.classField.empty()) {
        // Reached only when the host field is present, so a block without `class_rules` is not
        // warned about its missing class.
        QM_TRY_ASSIGN(key, classKey(arena, block, link));
        if (key == nullptr) return success();
    } else if (!link.keyField.empty()) {
        QM_TRY_ASSIGN(key, objectKey(arena, moduleName, block, link, value.line, nested));
    }

    // The value goes into one row unsplit: `hidden_weapons = [a, b]` gives a single HiddenWeapons
    // row whose `weapons` is the whole list.
    if (!link.valueField.empty()) {
        const NamedArg carried{link.valueField, field->value};
        return appendRow(arena, link, key, std::span(&carried, 1), value.line, pending);
    }
    if (link.flagOnly) {
        // Only a literal true makes a row, holding just the key; false or any other value gives no
        // row and no warning.
        const bool isTrue = value.kind == ExprKind::Literal && value.literal.value.isBool() && value.literal.value.asBool();
        return isTrue ? appendRow(arena, link, key, {}, value.line, pending) : success();
    }
    // A lone value is treated as a list of one, so `strikes = MonsterAttack(...)` and a list share
    // the loop below. An empty list gives no rows.
    Expr* const single[] = {field->value};
    const std::span<Expr* const> items = value.kind == ExprKind::List ? value.list.items.span()
                                                                      : std::span<Expr* const>(single);
    for (Expr* const item : items) {
        // The case of the written name is ignored, and the row takes the table's spelling of its
        // kind.
        if (item->kind == ExprKind::Call && text::equalsIgnoreCase(item->call.name, link.rowKind)) {
            QM_TRY(appendRow(arena, link, key, item->call.named.span(), item->line, pending));
            continue;
        }
        // A wrong item costs only its own row; later items of the list are still linked.
        log::warn(text::cat(block.kind, " ", block.name, ": ", link.hostField, ": expected ", link.rowKind,
                            "(\xE2\x80\xA6)"));
    }
    return success();
}

Status linkNestedAt(std::pmr::memory_resource& arena, const List<Block>& children, std::vector<Expr*>& pending,
                    uint32_t depth)
{
    // The blocks passed in first are depth 0, so the deepest level visited is kMaxValueDepth - 1.
    // This also bounds the recursion.
    if (depth >= kMaxValueDepth) return success();
    for (const Block& child : children) {
        // A block's own rows are appended before those of its children.
        QM_TRY(linkBlockFields(arena, {}, child, pending, true));
        QM_TRY(linkNestedAt(arena, child.children, pending, depth + 1));
    }
    return success();
}

} // namespace

Status linkBlockFields(std::pmr::memory_resource& arena, std::string_view moduleName, const Block& block,
                       std::vector<Expr*>& pending, bool nested)
{
    // The links each block kind hosts, one bit a link in table order, so
    // that a block skips the links of other kinds without reading them.
    static const std::unordered_map<std::string_view, uint32_t> hosted = [] {
        // Keys view the string literals of the table, so they stay valid for the static map's
        // life. `level` hosts entries 4 and 5, which gives the mask 16 + 32 = 48.
        std::unordered_map<std::string_view, uint32_t> masks;
        for (size_t at = 0; at < kLinks.size(); ++at)
            for (const std::string_view host : kLinks[at].hosts)
                if (!host.empty()) masks[host] |= uint32_t{1} << at;
        return masks;
    }();
    // A mask has 32 bits; an entry past them would shift out of range.
    static_assert(kLinks.size() <= 32);
    const auto found = hosted.find(block.kind);
    if (found == hosted.end()) return success();
    // Bits are tested from the lowest up, which keeps the made rows in table order.
    for (size_t at = 0; at < kLinks.size(); ++at)
        if ((found->second >> at) & 1) QM_TRY(linkOne(arena, moduleName, block, kLinks[at], pending, nested));
    return success();
}

Status linkNestedBlocks(std::pmr::memory_resource& arena, const List<Block>& children, std::vector<Expr*>& pending)
{
    return linkNestedAt(arena, children, pending, 0);
}

} // namespace qm::rows
