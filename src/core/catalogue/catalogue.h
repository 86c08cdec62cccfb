// The entity catalogue of a loaded project: a classic id for every entity
// block (its own, the one of what it copies or its archetype, or a synthetic
// one made from its catalogue name), the entity table and party order, the
// class names that copy other blocks, and the id-keyed texts. Built once at
// start-up from the game environment's modules; the rules read it through
// their CatalogueView. The App owns it beside the RulesState.
#pragma once

#include "core/catalogue/catalogue_lookup.h"
#include "core/catalogue/entity_table.h"
#include "core/catalogue/module_list.h"
#include "core/catalogue/text_map.h"
#include "platform/result.h"
#include "rules/lookups/catalogue_view.h"
#include "rules/lookups/rules_state.h"

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::core {

// The texts a project gives in Windows-1251: interface texts and entity
// names by classic text id, and the examine texts of entities and areas.
struct CatalogueTexts {
    TextMap byId;
    TextMap itemDescriptions;
    TextMap areaDescriptions;
    uint8_t language = 0; // the edition's language number

    // The text of the id in byId, else the fallback.
    std::string_view getOr(uint32_t id, std::string_view fallback) const { return textMap::getOr(&byId, id, fallback); }
};

// The edition's language number of a two-letter code (ASCII case ignored):
// en 0, pl 2, de 3, fr 4, ru 5, nl 6, es 7, it 8, hu 9; anything else 0.
uint8_t languageNumber(std::string_view code);

class Catalogue final : public rules::CatalogueView {
public:
    explicit Catalogue(std::pmr::memory_resource& upstream = *std::pmr::new_delete_resource());

    // Builds everything from the modules: the entity phase, then the text
    // phase (with the manifest's language), then the rules' resetMemo, once,
    // since the memoised rows read both. Both calls make this the catalogue
    // the rules' lookups read, so it must outlive their use of it. Warnings
    // for what a project gets wrong; the only error is OutOfMemory, which
    // ends the start-up.
    Status build(const ModuleList& modules, std::string_view language, rules::RulesState& rules);
    // Installs an entity table (the classic game's, or an empty one) and
    // retires the rules' memo. Errors: OutOfMemory (the table is then empty).
    Status install(std::span<const rules::EntityEntry> entries, rules::RulesState& rules);
    // The classic game's texts by id and its language index in place of the
    // texts held so far, then the rules' resetMemo. The texts are borrowed:
    // their bytes must outlive the catalogue's use of them. Errors:
    // OutOfMemory (no texts are then held).
    Status installClassicTexts(const std::unordered_map<uint32_t, std::string_view>& byId, uint8_t language,
                               rules::RulesState& rules);

    // ---- what the rules read
    std::string_view sameAsName(std::string_view name) const override;
    std::span<const rules::EntityEntry> entries() const override { return table_.entries(); }
    std::optional<uint32_t> idByName(std::string_view name) const override { return table_.idByName(name); }
    std::string_view textById(uint32_t id) const override { return textMap::get(&texts_.byId, id).view(); }

    std::span<const std::string_view> partyOrder() const { return table_.partyOrder(); }
    std::span<const std::string> partyList() const { return partyList_; }
    const SyntheticIds& syntheticIds() const { return syntheticIds_; }
    const CatalogueTexts& texts() const { return texts_; }

private:
    Status buildEntities(const ModuleList& modules);
    Status buildTexts(const ModuleList& modules, std::string_view language);

    std::pmr::memory_resource& upstream_;
    EntityTable table_;
    std::vector<std::string> partyList_;
    SyntheticIds syntheticIds_;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> sameAsArena_;
    std::unordered_map<std::string_view, std::string_view> sameAs_; // texts in sameAsArena_
    CatalogueTexts texts_;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> textArena_;
};

} // namespace qm::core
