/*
 * Runs a whole rules load in passes over all sources: parse, index the AI profiles, turn blocks
 * into rows, read the module-level calls, publish. Each pass finishes for every source before the
 * next begins, so a block can name a profile declared in a later source. Rows from blocks and from
 * calls meet in one RowStore, and the state sees its tables only in the last pass. Failures are
 * split in two throughout: OutOfMemory goes up and ends the load, while a refused source or row
 * becomes a warning and the pass goes on.
 */
#include "rules/loading/loader.h"

#include "platform/log.h"
#include "platform/text.h"
#include "rules/loading/block_rows.h"
#include "rules/loading/effect_templates.h"
#include "rules/reader/load_messages.h"
#include "rules/loading/made_rows.h"
#include "rules/loading/row_links.h"
#include "rules/loading/row_store.h"
#include "rules/loading/setting_family.h"
#include "rules/tunables/setting_tables.h"
#include "script/values/names.h"
#include "script/front/parser.h"
#include "script/front/value_printer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace qm::rules {
namespace {

// A source that parsed; one that failed has no entry, so the later passes never meet a null
// module.
struct ParsedSource {
    std::string_view name;  // as the caller gave it, for messages
    const Module* module = nullptr;
};

// The class links whose made rows must agree between blocks of one class.
struct ClassLink {
    // Used in the warning and as the first part of the classRows_ key.
    std::string_view linkField;
    std::string_view rowKind;
    // Must be the row's first named argument; with another argument in front the row is not
    // compared.
    std::string_view keyField;
    // Only worded into the warning; no row is searched for it.
    std::string_view classField;
};

constexpr ClassLink kClassLinks[] = {
    {"class_rules", "WeaponClass", "name", "class"},
    {"class_zone", "Pattern", "name", "class"},
    {"class_ai", "AiProfile", "class_name", "battle_class"},
    {"class_abilities", "Abilities", "class_name", "battle_class"},
    {"transform", "Transform", "mode", "mode"},
};

// The calls a weapon block expands. A game block asks tunables::isSettingFamily instead.
constexpr std::string_view kWeaponFamilies[] = {"Ball", "Flame", "Shock", "Grenade", "RocketTrail"};

void warnBlockRow(std::string_view source, const Block& block, std::string_view kind, rows::ValueError code)
{
    log::warn(text::cat(messagePlace(source, block.line), block.kind, " ", block.name, ": ", kind, ": ",
                        valueErrorText(code)));
}

// Good for one load: the store, the profile index and the class texts begin empty and gather over
// the passes of run.
class Loader {
public:
    explicit Loader(RulesState& state) : state_(state), arena_(state.arena()), store_(arena_), profiles_(arena_) {}

    Status run(std::span<const Source> sources)
    {
        for (const Source& source : sources) QM_TRY(parse(source));
        // The index must be complete before the first block is handled, since profiles and their
        // bases are looked up while rows are derived.
        for (const ParsedSource& source : parsed_)
            for (const Decl& decl : source.module->decls) QM_TRY(profiles_.add(decl));
        // All block rows of all sources enter the store before the first row call does, whatever
        // their order in the text.
        for (const ParsedSource& source : parsed_)
            for (const Decl& decl : source.module->decls)
                for (const Block& block : decl.blocks) QM_TRY(handleBlock(source, decl, block));
        std::vector<Source> scripts;
        for (const ParsedSource& source : parsed_) {
            // The published scripts take their name and text from the parsed module, and a source
            // that failed to parse is not among them.
            scripts.push_back({source.module->sourceName, source.module->source});
            for (const Decl& decl : source.module->decls)
                for (const Expr* call : decl.calls) QM_TRY(handleCall(source, *call));
        }
        return publish(std::move(scripts));
    }

private:
    Status parse(const Source& source)
    {
        ParseDiagnostic diagnostic;
        Result<Module*> module = parseModule(arena_, source.text, source.name, diagnostic);
        if (module) {
            parsed_.push_back({source.name, *module});
            return success();
        }
        // Running out of memory has to be sorted out first, or it would be reported as a mistake
        // in the source and the load would go on.
        if (module.error() == Error::OutOfMemory) return Error::OutOfMemory;
        log::warn(text::cat(messagePlace(source.name, diagnostic.line), diagnostic.message));
        return success();
    }

    // Appends the settings that family calls stand for, for `game` and `weapon` blocks alone. The
    // test is on the name of the call, not on the item that holds it.
    Status expandFamilies(const Decl& decl, const Block& block, std::vector<Expr*>& pending)
    {
        const bool game = block.kind == "game";
        const bool weapon = block.kind == "weapon";
        if (!game && !weapon) return success();
        std::string_view weaponName;
        if (weapon) {
            weaponName = block.name;
            // A weapon is known by its qualified name: block `Ember` in module `forge` gives
            // "forge::Ember". A game block passes an empty weapon name.
            if (!decl.modulePath.empty()) {
                QM_TRY_ASSIGN(weaponName, names::joinColons(arena_, decl.modulePath, block.name));
            }
        }
        for (const BlockField& item : block.assignments) {
            if (item.value == nullptr || item.value->kind != ExprKind::Call) continue;
            const CallExpr& call = item.value->call;
            bool expand = false;
            if (game) expand = tunables::isSettingFamily(call.name, true);
            for (const std::string_view family : kWeaponFamilies) expand = expand || (weapon && call.name == family);
            if (expand) QM_TRY(expandSettingFamily(arena_, call, pending, weaponName));
        }
        return success();
    }

    // Turns the whole block into one row: its name first, then each item that has a value, in
    // written order. A speaker `Guide` with `face = 3` becomes Speaker(name: "Guide", face: 3).
    // The name is not qualified by the module.
    Status namedBlockRow(const Block& block, std::string_view kind, std::vector<Expr*>& pending)
    {
        QM_TRY_ASSIGN(Expr* const name, rows::makeStringLiteral(arena_, block.name, block.line));
        std::vector<NamedArg> named{{"name", name}};
        for (const BlockField& item : block.assignments)
            if (item.value != nullptr) named.push_back({item.name, item.value});
        QM_TRY_ASSIGN(Expr* const row, rows::makeCall(arena_, kind, block.line, named));
        pending.push_back(row);
        return success();
    }

    Status handleBlock(const ParsedSource& source, const Decl& decl, const Block& block)
    {
        std::vector<Expr*>& pending = pending_;
        // Clearing keeps the capacity, so the list does not regrow for each block. The nodes it
        // pointed to live on in the arena.
        pending.clear();
        QM_TRY(rows::deriveBlockRows(arena_, profiles_, decl, block, pending));
        QM_TRY(expandFamilies(decl, block, pending));
        if (block.kind == "action") QM_TRY(namedBlockRow(block, "Action", pending));
        if (block.kind == "speaker") QM_TRY(namedBlockRow(block, "Speaker", pending));
        // Linking is handed the pending list, so it follows the steps that fill it; a row added
        // after this point would miss it.
        QM_TRY(rows::linkBlockFields(arena_, decl.modulePath, block, pending, false));
        QM_TRY(rows::linkNestedBlocks(arena_, block.children, pending));
        for (const Expr* row : pending) {
            // The check comes before the store, so a row's text is remembered for its class even
            // if the store then refuses the row.
            QM_TRY(checkClassLink(source, block, row->call));
            // A new context for each row, so that the code in a warning belongs to this row and
            // not to an earlier one.
            rows::ReadContext context{arena_};
            const Status added = store(row->call, context);
            if (added.ok()) continue;
            if (added.error() == Error::OutOfMemory) return added;
            warnBlockRow(source.name, block, row->call.name, context.code);
        }
        return success();
    }

    Status store(const CallExpr& row, rows::ReadContext& context)
    {
        return rows::isLookupKind(row.name) ? store_.addLookupRow(row, context) : store_.addStyleRow(row, context);
    }

    // Two blocks of one class giving that class different rows: the later
    // one is read over the earlier one, and the user is told.
    Status checkClassLink(const ParsedSource& source, const Block& block, const CallExpr& row)
    {
        // The loop below reads the first named argument, so a row without any must leave here.
        if (row.named.empty()) return success();
        for (const ClassLink& link : kClassLinks) {
            if (row.name != link.rowKind || row.named[0].name != link.keyField) continue;
            // Rows are compared by their printed form, which makes equal rows at different places
            // in the sources count as the same.
            std::string rowText;
            std::string keyText;
            StringWriter rowWriter(rowText);
            StringWriter keyWriter(keyText);
            Status printed = rowWriter.write(row.name);
            if (printed) printed = syntax::printArgs(rowWriter, row.args, row.named);
            if (printed) printed = syntax::printExpr(keyWriter, *row.named[0].value);
            if (!printed) {
                // A value that cannot be written as script text cannot be compared, so the row
                // passes unchecked instead of failing the load.
                if (printed.error() == Error::NoScriptForm) continue;
                return printed;
            }
            // The link field keeps kinds apart that share a key: AiProfile and Abilities rows of
            // one class are both keyed by `class_name`.
            const std::string mapKey = text::cat(link.linkField, " ", keyText);
            // The text is passed as a copy, so it is still whole for the comparison and the move
            // below.
            const auto [entry, fresh] = classRows_.try_emplace(mapKey, rowText);
            if (!fresh) {
                if (entry->second != rowText)
                    log::warn(text::cat(messagePlace(source.name, block.line), block.kind, " ", block.name, ": ",
                                        link.linkField, " differs from another block's of its ", link.classField,
                                        " (the later one is in force)"));
                // The newest text is kept, so each block is compared with the one before it: rows
                // A, B, B warn once, and A, B, A warn twice.
                entry->second = std::move(rowText);
            }
        }
        return success();
    }

    Status handleCall(const ParsedSource& source, const Expr& expr)
    {
        const CallExpr& call = expr.call;
        // These calls are passed over silently: no row and no warning.
        if (call.name == "UiText" || call.name == "Examine" || call.name == "AreaExamine") return success();
        if (call.name == "FxAs") {
            log::warn(text::cat(messagePlace(source.name, expr.line),
                                "FxAs: no such row in Quillmoor (the weapon's effects_from, flash_from, launch_from, "
                                "hit_from, hit_sound)"));
            return success();
        }
        // The flag is false here and true for calls inside a game block, so the two places ask
        // different questions of the same function.
        if (tunables::isSettingFamily(call.name, false)) {
            std::vector<Expr*> settings;
            QM_TRY(expandSettingFamily(arena_, call, settings, {}));
            for (const Expr* setting : settings) {
                rows::ReadContext context{arena_};
                // Made settings go straight to the lookup rows, without the choice that `store`
                // makes by kind.
                const Status added = store_.addLookupRow(setting->call, context);
                if (added.ok()) continue;
                if (added.error() == Error::OutOfMemory) return added;
                // The warning gives the name and line of the written call, since the user never
                // wrote the single setting.
                warnRow(source.name, expr.line, call.name, context.code);
            }
            return success();
        }
        rows::ReadContext context{arena_};
        const Status added = store(call, context);
        // Success and OutOfMemory are both passed on as they are; every other error turns into a
        // warning.
        if (added.ok() || added.error() == Error::OutOfMemory) return added;
        warnRow(source.name, expr.line, call.name, context.code);
        return success();
    }

    // The order matters: lookup rows are numbered before their tables go out, and effect rows are
    // expanded before the style record is made. A failure part way leaves the earlier steps in
    // force, so new scripts and lookups can stand without a new style record.
    Status publish(std::vector<Source> scripts)
    {
        state_.setScripts(std::move(scripts));
        numberRows(store_.lookupRows<rows::ActionRow>(), store_.lookupRows<rows::WeaponClassRow>(),
                   store_.lookupRows<rows::PatternRow>());
        QM_TRY(state_.publishLookup(store_.lookupTables()));
        QM_TRY(expandEffectRows(store_, arena_));
        state_.publish(store_.styleRecord());
        return success();
    }

    RulesState& state_;
    // Declared before the store and the index because both are constructed from it, and members
    // are initialised in the order of their declaration.
    std::pmr::memory_resource& arena_;
    rows::RowStore store_;
    rows::ProfileIndex profiles_;
    std::vector<ParsedSource> parsed_;
    std::vector<Expr*> pending_;  // the rows of the block in hand, its storage kept from block to block
    // Link field and printed key, to the printed text of the latest such row.
    std::unordered_map<std::string, std::string> classRows_;
};

} // namespace

Status load(RulesState& state, std::span<const Source> sources)
{
    // Arena calls return a lack of memory, but the standard vectors, strings and maps used here
    // throw it, so the run is wrapped to give the caller a Status in both cases.
    return catchOutOfMemory([&] { return Loader(state).run(sources); });
}

} // namespace qm::rules
