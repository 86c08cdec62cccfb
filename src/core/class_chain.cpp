/*
 * Writes the values of a data block onto a live object, from the farthest archetype down to the
 * block itself, so that nearer blocks overwrite farther ones. applyChain drives this: at each
 * level it brings in the items of a same_as target, the block's own values and the target's values
 * for bare declarations, and then lets References turn names into the numbers the rules use.
 * archetypeOf is the step from a block to its archetype that the walks share, and it remembers its
 * answers in the World. Depth is bounded throughout, because archetypes may form a ring.
 */
#include "core/class_chain.h"

#include "core/battle_class.h"
#include "core/block_exprs.h"
#include "core/block_lookup.h"
#include "core/catalogue_lookup.h"
#include "core/block_values.h"
#include "core/schema.h"
#include "core/world.h"
#include "core/world_objects.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/rules_state.h"
#include "rules/row_tables.h"
#include "rules/weapon_class_number.h"
#include "script/arena.h"
#include "script/checker.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qm::classes {
namespace {

// A "kind name" key that does not fit makes sameAsTarget pass over that kind, not fail.
constexpr size_t kKeyBuffer = 256;
// Items a same_as leaves behind, whether they stand in the target or in one of its archetypes.
constexpr std::string_view kNotInherited[] = {"same_as", "pickable", "classic_id", "name", "examine"};
constexpr std::string_view kWeaponSources[] = {"effects_from", "flash_from", "launch_from", "hit_from"};

const Checker* checkerOf(World& world) { return blocks::checkerOf(world.runtime); }

std::optional<core::BlockRef> findOfKind(World& world, const Decl& decl, std::string_view kind, std::string_view name)
{
    const Checker* checker = checkerOf(world);
    if (!checker) return std::nullopt;
    return blocks::findOfKind(*checker, decl, kind, name);
}

// Accepts "action" and "action0" to "action9"; "action12" fails on its length and "actions" on its
// last character.
bool isActionItem(std::string_view name)
{
    if (name == "action") return true;
    return name.size() == 7 && name.starts_with("action") && name[6] >= '0' && name[6] <= '9';
}

// The object's variable of that name (any case), added with the kind when missing.
Result<VarSlot*> ensureVar(Runtime& runtime, Object& object, std::string_view name, TypeKind kind)
{
    return object.putVar(runtime.worldArena(), name, VarSlot{world::zeroValue(kind), kind});
}

// Object.setVarInt on a variable found by name: an int slot takes the
// number, a float slot its float, any other stays.
void setInt(VarSlot* slot, int32_t number)
{
    if (!slot) return;
    if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(number);
    else if (slot->kind == TypeKind::Float) slot->value = Value::ofFloat(static_cast<float>(number));
}

// Gives null both for a name that was never interned and for one the object has no variable of;
// nothing is added in either case.
VarSlot* existingVar(const Object& object, std::string_view name)
{
    const std::optional<names::NameId> id = names::find(name);
    return id ? object.varById(*id) : nullptr;
}

// An item that names a row or block is added as an int when missing and
// set to the number, converted to the variable's kind: the item's own text
// written by the block's values gives way to it.
Status setAddedInt(Runtime& runtime, Object& object, std::string_view name, int32_t number)
{
    QM_TRY_ASSIGN(VarSlot* const slot, ensureVar(runtime, object, name, TypeKind::Int));
    return world::storeConverted(runtime, *slot, Value::ofInt(number));
}

// The first row whose name matches in any case wins; none when no row does.
std::optional<int32_t> actionNumber(const rules::RulesState& rules, std::string_view name)
{
    for (const rows::ActionRow& row : rules.lookupTables().rows<rows::ActionRow>())
        if (text::equalsIgnoreCase(row.name, name)) return row.classicId;
    return std::nullopt;
}

// Hands the given error back after logging it, so that a pass can log and leave in one statement.
Error missingRow(const Object& object, std::string_view item, std::string_view table, std::string_view name,
                 Error error)
{
    log::error(text::cat(object.name, ": ", item, ": no rules ", table, " ", name));
    return error;
}

// Writes a block made of the given items or declarations under the target's
// declaration; a script fault is a warning.
Error applyMade(World& world, Object& object, const Decl& decl, const Block& made, world::BlockSource source)
{
    return world::warnScriptFault(world.runtime, object, world::applyBlockValues(world, object, decl, made, source));
}

// Second look at a block's items, after applyBlockValues has written them: items that name an
// item, weapon, action or class get the number of what they name. It keeps a reference to the
// BlockRef, which therefore has to outlive run().
class References {
public:
    References(World& world, Object& object, const core::BlockRef& ref)
        : world_(world), runtime_(world.runtime), object_(object), ref_(ref)
    {
    }

    // Each pass covers the whole block before the next begins, so the first error reported follows
    // the order of the passes and not that of the items. Variables already set by earlier passes
    // stay set when a later one fails.
    Error run()
    {
        const Block& block = *ref_.block;
        for (const BlockField& item : block.assignments) QM_TRY(ammoPass(item));
        for (const BlockField& item : block.assignments) QM_TRY(actionPass(item));
        if (block.kind == "weapon") {
            for (const BlockField& item : block.assignments) QM_TRY(weaponSourcePass(item));
            for (const BlockField& item : block.assignments) QM_TRY(weaponClassPass(item));
        }
        for (const BlockField& item : block.assignments) QM_TRY(battleClassPass(item));
        for (const BlockField& item : block.assignments) QM_TRY(cameraPass(item));
        return Error::None;
    }

private:
    // The name is looked up from the declaration that holds the block, since that is where it was
    // written. The id search starts at depth 0 because the found block begins a chain of its own.
    Result<int32_t> referencedId(std::string_view kind, std::string_view name)
    {
        const std::optional<core::BlockRef> found = findOfKind(world_, *ref_.decl, kind, name);
        if (!found) return Error::NoArchetype;
        QM_TRY_ASSIGN(const uint32_t id, blockClassicId(world_, *found, 0));
        return static_cast<int32_t>(id);
    }

    // Changes only variables the object already has. "thrown" writes -1 for true and 0 for false
    // into the same "ammo" variable that "ammo" fills with an item's id, so when a block has both,
    // the one written later wins.
    Error ammoPass(const BlockField& item)
    {
        if (item.name == "ammo") {
            if (const std::optional<std::string_view> name = blockExprs::nameText(*item.value)) {
                QM_TRY_ASSIGN(const int32_t id, referencedId("item", *name));
                setInt(existingVar(object_, "ammo"), id);
            }
        } else if (item.name == "thrown") {
            if (const std::optional<bool> thrown = blockExprs::boolLiteral(*item.value))
                setInt(existingVar(object_, "ammo"), *thrown ? -1 : 0);
        } else if (item.name == "pickable") {
            // An empty optional is not equal to false, so an item that is no bool literal leaves
            // classic_id alone, as does true.
            if (blockExprs::boolLiteral(*item.value) == false) setInt(existingVar(object_, "classic_id"), -1);
        }
        return Error::None;
    }

    // "walk" becomes -1, "none" becomes 0, and another name becomes the classic id of its Action
    // row. Values that are not a plain path are left as the block wrote them.
    Error actionPass(const BlockField& item)
    {
        if (!isActionItem(item.name) || item.value->kind != ExprKind::Path) return Error::None;
        const std::string_view name = item.value->path.text;
        int32_t number = 0;
        if (name == "walk") {
            number = -1;
        } else if (name != "none") {
            const std::optional<int32_t> row = actionNumber(world_.rules, name);
            if (!row) return missingRow(object_, item.name, "Action", name, Error::NoAction);
            number = *row;
        }
        return setAddedInt(runtime_, object_, item.name, number).error();
    }

    // Only a string literal with the weapon sigil is a reference here; it is replaced by the
    // classic id of the weapon block it names. Any other value of these items stays as written.
    Error weaponSourcePass(const BlockField& item)
    {
        bool source = false;
        for (const std::string_view name : kWeaponSources) source = source || item.name == name;
        const Expr& value = *item.value;
        if (!source || value.kind != ExprKind::Literal || !value.literal.value.isString() ||
            value.sigil != SigilKind::Weapon)
            return Error::None;
        QM_TRY_ASSIGN(const int32_t id, referencedId("weapon", value.literal.value.asString()));
        return setAddedInt(runtime_, object_, item.name, id).error();
    }

    // Both items hold a weapon class name and share one lookup; an unknown name is an error that
    // ends the chain.
    Error weaponClassPass(const BlockField& item)
    {
        if ((item.name != "class" && item.name != "attack_zone") || item.value->kind != ExprKind::Path)
            return Error::None;
        const std::string_view name = item.value->path.text;
        const std::optional<uint32_t> number = rules::weaponClassNumber(world_.rules, name);
        if (!number) return missingRow(object_, item.name, "WeaponClass", name, Error::NoWeaponClass);
        return setAddedInt(runtime_, object_, item.name, static_cast<int32_t>(*number)).error();
    }

    // Unlike the action and weapon class passes, an unknown name is no error here: it gives 0. An
    // integer literal is stored as it is, and any other kind of value leaves the variable alone.
    Error battleClassPass(const BlockField& item)
    {
        if (item.name != "battle_class") return Error::None;
        int32_t number = 0;
        if (item.value->kind == ExprKind::Path) {
            static const core::BattleClassTable kBuiltIn;
            number = static_cast<int32_t>(
                core::battleClassNumber(kBuiltIn, item.value->path.text, world_.rules.projectRules()).value_or(0));
        } else if (const std::optional<int32_t> literal = schema::literalInt(*item.value)) {
            number = *literal;
        } else {
            return Error::None;
        }
        return setAddedInt(runtime_, object_, item.name, number).error();
    }

    // Spreads the fields of a camera record over variables of the same names. Fields without a
    // variable, or with a value that is neither a bool nor a number literal, are passed over
    // without an error.
    Error cameraPass(const BlockField& item)
    {
        if (item.name != "camera" || !blockExprs::isRecord(*item.value)) return Error::None;
        for (const NamedArg& field : item.value->call.named) {
            if (field.name.size() > world::kBlockNameCapacity) continue;
            VarSlot* slot = existingVar(object_, field.name);
            if (!slot) continue;
            float number = 0.0f;
            if (const std::optional<bool> flag = blockExprs::boolLiteral(*field.value)) {
                number = *flag ? 1.0f : 0.0f;
            } else if (const std::optional<float> literal = schema::literalFloat(*field.value)) {
                number = *literal;
            } else {
                continue;
            }
            // Flags and numbers both travel as a float (true is 1.0) and are converted to the kind
            // of the variable only here.
            QM_TRY(world::storeConverted(runtime_, *slot, Value::ofFloat(number)));
        }
        return Error::None;
    }

    World& world_;
    Runtime& runtime_;
    Object& object_;
    const core::BlockRef& ref_;
};

// The items of the target and its archetypes that the object's own block inherits.
std::vector<BlockField> inheritedItems(World& world, const core::BlockRef& own, const core::BlockRef& target)
{
    std::vector<BlockField> taken;
    // The items are judged by the schema of the object's own kind, not by the target's, so an item
    // this kind does not know is not carried over.
    const SchemaClass* schemaClass = blockKind::schemaClass(own.block->kind);
    if (!schemaClass) return taken;
    core::BlockRef walked = target;
    // Level 0 is the target itself. A ring of archetypes just ends the walk at the limit; it is
    // applyChain that reports a cycle as an error.
    for (uint32_t level = 0; level <= kMaxChainDepth + 1; ++level) {
        for (const BlockField& item : walked.block->assignments) {
            bool skipped = false;
            for (const std::string_view name : kNotInherited) skipped = skipped || item.name == name;
            if (skipped) continue;
            const std::optional<SchemaField> field = schema::findField(*schemaClass, item.name);
            if (!field || field->rulesField) continue;
            // Fields that refer to something through a sigil are not carried over, looks excepted.
            if (field->refKind != SigilKind::None && field->refKind != SigilKind::Look) continue;
            // For these fields an item anywhere in the own chain keeps the target's out. For the
            // rest the target's item is taken even so: it then overrides the own archetypes, but
            // the own block, written afterwards, still overrides it. The length test lets in plain
            // "action" (6 characters) as well as the numbered ones.
            const bool ownWins = !field->validator || item.name == "class" || item.name == "battle_class" ||
                                 (item.name.size() > 5 && item.name.starts_with("action"));
            if (ownWins && chainHasItem(world, own, item.name)) continue;
            // The walk goes from the target outwards, so the first item of a name is the nearest
            // one, and later ones are dropped.
            bool already = false;
            for (const BlockField& earlier : taken) already = already || earlier.name == item.name;
            if (!already) taken.push_back(item);
        }
        if (walked.block->archetype.empty() || level == kMaxChainDepth + 1) break;
        const std::optional<core::BlockRef> next = archetypeOf(world, walked);
        if (!next) break;
        walked = *next;
    }
    return taken;
}

// A List only points at its elements, so they are copied into the World's arena and do not depend
// on the vector. The storage is raw, hence construct_at instead of assignment.
template <class T>
Result<List<T>> arenaList(Runtime& runtime, const std::vector<T>& items)
{
    QM_TRY_ASSIGN(T* const storage, arena::allocateArray<T>(runtime.worldArena(), items.size()));
    for (size_t i = 0; i < items.size(); ++i) std::construct_at(storage + i, items[i]);
    return List<T>{storage, static_cast<uint32_t>(items.size())};
}

// The taken items are put into a made block with the own block's kind, name and line, but are
// written under the target's declaration.
Error applySameAsItems(World& world, Object& object, const core::BlockRef& own, const core::BlockRef& target)
{
    const std::vector<BlockField> taken = inheritedItems(world, own, target);
    if (taken.empty()) return Error::None;
    Block made;
    made.kind = own.block->kind;
    made.name = own.block->name;
    made.line = own.block->line;
    QM_TRY_ASSIGN(made.assignments, arenaList(world.runtime, taken));
    QM_TRY(applyMade(world, object, *target.decl, made, world::BlockSource::Made));
    // The references of the taken items need a run of their own: the one at the end of applyChain
    // sees only the items of the own block.
    return applyReferences(world, object, core::BlockRef{target.decl, &made});
}

// Gives a value to the own block's variables that were declared without one, taken from the
// target's item of the same name. A variable with a default of its own is left alone, and so is
// one the target has nothing for.
Error applySameAsDeclarations(World& world, Object& object, const core::BlockRef& own, const core::BlockRef& target)
{
    const Checker* checker = checkerOf(world);
    if (!checker) return Error::None;
    for (const FieldDecl& variable : own.block->variables) {
        if (variable.defaultValue) continue;
        const std::optional<blocks::ItemRef> found =
            blocks::findItem(*checker, *target.decl, *target.block, variable.name, 0);
        if (!found) continue;
        FieldDecl filled = variable;
        filled.defaultValue = const_cast<Expr*>(found->value);  // the parse tree's nodes are shared, never changed here
        Block made;
        made.kind = own.block->kind;
        made.name = own.block->name;
        made.line = own.block->line;
        // The list borrows the local `filled` and is good only for the call below. Each variable
        // gets its own made block because the declaration its value was found in may differ from
        // one to the next.
        made.variables = List<FieldDecl>{&filled, 1};
        QM_TRY(applyMade(world, object, *found->decl, made, world::BlockSource::Made));
    }
    return Error::None;
}

} // namespace

// A block is top level when its address lies within the declaration's own array of blocks; nested
// ones live in their parent's children. std::less is used because plain < on pointers into
// different arrays has no defined order.
bool isTopLevel(const core::BlockRef& ref)
{
    const std::less<const Block*> before;
    const List<Block>& blocks = ref.decl->blocks;
    return !blocks.empty() && !before(ref.block, blocks.begin()) && before(ref.block, blocks.end());
}

// Asks the block first and then its archetypes in turn. A missing archetype or a chain past the
// limit counts as "not there", so callers get no error from here.
bool chainHasItem(World& world, core::BlockRef ref, std::string_view name)
{
    for (uint32_t level = 0; level <= kMaxChainDepth + 1; ++level) {
        if (core::findField(*ref.block, name)) return true;
        if (ref.block->archetype.empty() || level == kMaxChainDepth + 1) return false;
        const std::optional<core::BlockRef> next = archetypeOf(world, ref);
        if (!next) return false;
        ref = *next;
    }
    return false;
}

// Finds the block a same_as path names, none when nothing fits. Without a kind in angle brackets
// the kinds are tried in the order of blockKind::all(), and the first match wins.
std::optional<core::BlockRef> sameAsTarget(World& world, const Block& block)
{
    const Checker* checker = checkerOf(world);
    if (!checker) return std::nullopt;
    const BlockField* item = core::findField(block, "same_as");
    if (!item || item->value->kind != ExprKind::Path) return std::nullopt;
    std::string_view path = item->value->path.text;
    std::optional<std::string_view> filter;
    if (path.size() > 2 && path.back() == '>') {
        if (const size_t open = path.rfind('<'); open != std::string_view::npos) {
            // For "knife<weapon>" (13 characters, '<' at 5) the filter is the 6 characters from
            // position 6, "weapon", and the path becomes "knife".
            filter = path.substr(open + 1, path.size() - open - 2);
            path = path.substr(0, open);
        }
    }
    for (const BlockKind& kind : blockKind::all()) {
        if (filter && kind.kind != *filter) continue;
        char head[kKeyBuffer];
        const Result<std::string_view> spaced = names::concatBuf(head, kind.kind, " ");
        if (!spaced) continue;
        // A second buffer is needed because `spaced` still points into the first while the full
        // key, such as "weapon knife", is put together.
        char buffer[kKeyBuffer];
        const Result<std::string_view> key = names::concatBuf(buffer, *spaced, path);
        if (!key) continue;
        const std::optional<core::BlockRef> found = blocks::findExactKey(*checker, *key);
        // Passing over the block itself lets a same_as with the block's own name reach a block of
        // another kind.
        if (found && found->block != &block) return found;
    }
    return std::nullopt;
}

// Phase 0 brings the items and belongs before the block's own values; any other phase brings the
// declarations and belongs after them.
Error applySameAs(World& world, Object& object, const core::BlockRef& own, const core::BlockRef& target,
                  uint32_t phase)
{
    return phase == 0 ? applySameAsItems(world, object, own, target)
                      : applySameAsDeclarations(world, object, own, target);
}

std::optional<core::BlockRef> archetypeOf(World& world, const core::BlockRef& ref)
{
    const Checker* checker = checkerOf(world);
    if (!checker) return std::nullopt;
    ArchetypeMemo& memo = *world.archetypeMemo;
    memo.keepFor(checker, checker->blockKeys.size());
    // A remembered answer may itself be "none": failed searches are kept too and are not repeated.
    if (const auto known = memo.found.find(ref.block); known != memo.found.end()) return known->second;
    const std::optional<core::BlockRef> found =
        blocks::findOfKind(*checker, *ref.decl, ref.block->kind, ref.block->archetype);
    // Not kept when memory runs out: the next asker searches again.
    (void)catchOutOfMemory([&]() -> Status {
        memo.found.emplace(ref.block, found);
        return success();
    });
    return found;
}

// With C made from B and B from A, the recursion writes A, then B, then C, so C has the last word.
// The values already written stay on the object when a later step fails; the caller has to deal
// with the half-filled object.
Error applyChain(World& world, Object& object, const core::BlockRef& ref, uint32_t depth)
{
    if (depth > kMaxChainDepth) return Error::ArchetypeCycle;
    if (!ref.block->archetype.empty()) {
        const std::optional<core::BlockRef> archetype = archetypeOf(world, ref);
        if (!archetype) return Error::NoArchetype;
        QM_TRY(applyChain(world, object, *archetype, depth + 1));
    }
    std::optional<core::BlockRef> target;
    // Only a top-level block's same_as is followed; on a nested block it has no effect here.
    if (isTopLevel(ref)) target = sameAsTarget(world, *ref.block);
    if (target) QM_TRY(applySameAs(world, object, ref, *target, 0));
    QM_TRY(applyMade(world, object, *ref.decl, *ref.block, world::BlockSource::Modules));
    if (target) QM_TRY(applySameAs(world, object, ref, *target, 1));
    // Comes last because it replaces names the block's values have just written with numbers. It
    // runs at each level, so a nearer block overwrites an archetype's finished numbers.
    return applyReferences(world, object, ref);
}

Error applyReferences(World& world, Object& object, const core::BlockRef& ref)
{
    return catchOutOfMemory([&]() -> Error { return References(world, object, ref).run(); });
}

// The nearest integer literal "classic_id" wins, and a literal 0 counts as found. A negative id
// passes through uint32_t unharmed: -1 becomes 4294967295, and referencedId casts it back to -1.
Result<uint32_t> blockClassicId(World& world, const core::BlockRef& ref, uint32_t depth)
{
    if (depth > kMaxChainDepth) return Error::ArchetypeCycle;
    for (const BlockField& item : ref.block->assignments) {
        if (item.name != "classic_id") continue;
        if (const std::optional<int32_t> id = schema::literalInt(*item.value)) return static_cast<uint32_t>(*id);
    }
    if (!ref.block->archetype.empty()) {
        const std::optional<core::BlockRef> archetype = archetypeOf(world, ref);
        if (!archetype) return Error::NoArchetype;
        return blockClassicId(world, *archetype, depth + 1);
    }
    // Reached only at the root of the chain, so it is the farthest archetype's name, for example
    // "module::knife", that the catalogue is asked for, not that of the block the search began
    // with. An unknown name gives 0.
    std::string qualified(ref.decl->modulePath);
    if (!qualified.empty()) qualified += "::";
    qualified += ref.block->name;
    return world.rules.catalogue().idByName(qualified).value_or(0);
}

} // namespace qm::classes
