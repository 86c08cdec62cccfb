/*
 * Builds a second set of classic rules from the built-in ones and a text of rule rows. A row store
 * takes the built-in rows first and the text's rows after them, so that the later rows find
 * something to lie over. Numbering and effect expansion then run on the merged rows, and the
 * finished tables are taken out last.
 */
#include "rules/classic/classic_overrides.h"

#include "platform/log.h"
#include "platform/text.h"
#include "rules/loading/effect_templates.h"
#include "rules/reader/load_messages.h"
#include "rules/loading/row_store.h"
#include "rules/lookups/rules_state.h"
#include "script/front/parser.h"

namespace qm::rules {
namespace {

Status readRows(std::pmr::memory_resource& arena, rows::RowStore& store, std::string_view sourceName,
                std::string_view text)
{
    ParseDiagnostic diagnostic;
    Result<Module*> module = parseModule(arena, text, sourceName, diagnostic);
    // Only running out of memory ends the read with an error. A text that does not parse counts as
    // success, so the built-in rows still go on to numbering and expansion.
    if (!module) {
        if (module.error() == Error::OutOfMemory) return Error::OutOfMemory;
        log::warn(text::cat(messagePlace(sourceName, diagnostic.line), diagnostic.message));
        return success();
    }
    for (const Decl& decl : (*module)->decls) {
        for (const Block& block : decl.blocks)
            log::warn(text::cat(messagePlace(sourceName, block.line), block.kind, " ", block.name,
                                ": only rule rows are read here"));
        for (const Expr* call : decl.calls) {
            // Each call gets a fresh context, so the code reported for a refused row cannot be
            // left over from an earlier one.
            rows::ReadContext context{arena};
            const Status added = rows::isLookupKind(call->call.name) ? store.addLookupRow(call->call, context)
                                                                     : store.addStyleRow(call->call, context);
            if (added.ok()) continue;
            if (added.error() == Error::OutOfMemory) return added;
            warnRow(sourceName, call->line, call->call.name, context.code);
        }
    }
    return success();
}

} // namespace

Result<std::unique_ptr<ClassicOverrides>> ClassicOverrides::read(std::string_view sourceName, std::string_view text,
                                                                 const rows::RowTables& tables,
                                                                 const rows::RulesRecord& record)
{
    return catchOutOfMemory([&]() -> Result<std::unique_ptr<ClassicOverrides>> {
        std::unique_ptr<ClassicOverrides> overrides(new ClassicOverrides);
        rows::RowStore store(overrides->arena_);
        QM_TRY(store.addRows(tables));
        QM_TRY(store.addRows(record));
        QM_TRY(readRows(overrides->arena_, store, sourceName, text));
        // This has to follow readRows, so that rows added by the text are numbered too.
        numberRows(store.lookupRows<rows::ActionRow>(), store.lookupRows<rows::WeaponClassRow>(),
                   store.lookupRows<rows::PatternRow>());
        QM_TRY(expandEffectRows(store, overrides->arena_));
        overrides->tables_ = store.lookupTables();
        overrides->record_ = store.styleRecord();
        return overrides;
    });
}

} // namespace qm::rules
