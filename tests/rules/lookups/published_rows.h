// Rule rows published as a project's lookup tables, and a small catalogue
// stand-in (entity table, same-as names, texts) for the lookups to read.
#pragma once

#include "rules/rules_harness.h"

#include "rules/lookups/catalogue_view.h"
#include "rules/lookups/rules_state.h"

#include <map>
#include <string>
#include <vector>

namespace qm::testing {

class TestCatalogue final : public rules::CatalogueView {
public:
    std::string_view sameAsName(std::string_view name) const override
    {
        const auto found = sameAs.find(std::string(name));
        return found == sameAs.end() ? name : std::string_view(found->second);
    }
    std::span<const rules::EntityEntry> entries() const override { return table; }
    std::string_view textById(uint32_t id) const override
    {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string_view{} : std::string_view(found->second);
    }

    std::map<std::string, std::string> sameAs;
    std::vector<rules::EntityEntry> table;
    std::map<uint32_t, std::string> texts;
};

// The rows of `source` stored and published with the engine's rules on.
class PublishedRows {
public:
    explicit PublishedRows(std::string_view source) : calls(std::string(source) + ";"), store(calls.arena)
    {
        for (const CallExpr* call : calls.calls) {
            rows::ReadContext context{calls.arena};
            const Status status =
                rows::isLookupKind(call->name) ? store.addLookupRow(*call, context) : store.addStyleRow(*call, context);
            EXPECT_TRUE(status.ok()) << call->name << " " << static_cast<int>(context.code);
        }
        state.setCatalogue(catalogue);
        state.setProjectRules(true);
        EXPECT_TRUE(state.publishLookup(store.lookupTables()).ok());
        state.publish(store.styleRecord());
    }

    RowCalls calls;
    rows::RowStore store;
    TestCatalogue catalogue;
    rules::RulesState state;
};

} // namespace qm::testing
