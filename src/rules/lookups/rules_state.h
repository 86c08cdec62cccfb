// The rules in force: the classic built-in rows or a project's published
// ones, under a version counter. Lookup tables always point at a complete
// set; the style record and singletons hold only while the version they were
// published under is current, and the accessors here apply that rule (and
// count the classic values handed out while a project's rules are wanted).
// One RulesState is part of the App, lent by reference.
#pragma once

#include "platform/result.h"
#include "rules/lookups/catalogue_view.h"
#include "rules/rows/row_tables.h"
#include "rules/tunables/tunable_table.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::rules {

// One project source: its name and text.
struct Source {
    std::string_view name;
    std::string_view text;
};

// The style values the engine reads most: some lists whole, and one row of
// each singleton kind (the last one stored).
struct StyleRecord {
    std::span<const rows::PanelPlaceRow> panelPlaceRows;
    rows::MainMenuRow mainMenu;
    std::span<const rows::ExeVideoRow> exeVideoRows;
    rows::ExeMusicRow music;
    std::span<const rows::DistrictMusicRow> districtMusicRows;
    rows::UiSoundsRow interfaceSounds;
    rows::ExeAnimsRow sharedAnimations;
    rows::UiEffectsRow interfaceEffects;
    rows::UiAssetsRow interfaceAssets;
    rows::HoldPointsRow holdPoints;
    std::span<const rows::SpeakerRow> speakerRows;
    std::span<const rows::GridFloorRow> gridFloorRows;
    std::span<const rows::PostChainRow> postChainRows;
    rows::CanvasRow canvas;
    rows::WindowsRow windows;
};

class RulesState;
class LookupMemo;

// How the colour-cycle code finds a Material row by name.
using ColorRowHook = const rows::MaterialRow* (*)(const RulesState& state, std::string_view name);
// Retires the memo of rules lookups (the rows that memoise fill it in).
using ResetMemoHook = void (*)(RulesState& state);

// The classic lookup tables in force: the built-in ones, or those put in
// their place.
const rows::RowTables& classicTables();
// Puts other rows in place of the built-in classic lookup tables (the
// built-in ones with the owner's rows over them, or a test's) and returns the
// previous stand-in; nullptr puts the built-in ones back. RulesStates made or
// reset to the classic rules afterwards look them up.
const rows::RowTables* setClassicTables(const rows::RowTables* tables);
// The built-in classic style rows (classic_record.h) and the style record
// read from them.
const rows::RulesRecord& classicRecord();
const StyleRecord& classicStyle();
// Puts other rows (the owner's rows over the built-in ones) in place of the
// classic style rows, the classic style record following them, and returns
// the previous stand-in; nullptr puts the built-in ones back. The record must
// outlive its use; RulesStates made afterwards start from it.
const rows::RulesRecord* setClassicRecord(const rows::RulesRecord* record);

// The style record of `record`: its lists whole, each singleton from the last
// row of its list, or from `fallback` when the list is empty.
StyleRecord styleOf(const rows::RulesRecord& record, const StyleRecord& fallback);

// Numbers the Action rows, then the WeaponClass and Pattern rows together,
// that carry none (0): the number of the first numbered row of the same name
// (ASCII case ignored; WeaponClass rows searched first), else the greatest
// number plus one. Sums wrap rather than overflow.
void numberRows(std::span<rows::ActionRow> actions, std::span<rows::WeaponClassRow> classes,
                std::span<rows::PatternRow> patterns);

class RulesState {
public:
    RulesState();
    ~RulesState();

    // Back to the classic rules: version + 1, classic lookup tables, project
    // rules off, the arena freed, no scripts. The published style record and
    // the colour hook stay (stale).
    void resetToClassic();
    // The lookup tables in force; with a project's rules and Setting rows the
    // tunables are refilled from them. Errors: OutOfMemory (the tables are
    // published and the version increased; the tunables put so far stay).
    Status publishLookup(const rows::RowTables& tables);
    // The style record and singletons published under the current version.
    void publish(const rows::RulesRecord& record);

    bool isCurrent() const { return loadedVersion_ && *loadedVersion_ == version_; }
    // The reader rule: the published record and style while current, else the classic ones.
    const rows::RulesRecord& current();
    const StyleRecord& style();
    const rows::RowTables& lookupTables() const { return *lookupTables_; }
    // The last Material row of exactly that name, while the published rules are current.
    const rows::MaterialRow* findNamedEntry(std::string_view name) const;
    // The catalogue the lookups read (the empty view until one is installed);
    // it must outlive its use here.
    const CatalogueView& catalogue() const { return *catalogue_; }
    void setCatalogue(const CatalogueView& catalogue) { catalogue_ = &catalogue; }
    // The memo of the row lookups.
    LookupMemo& lookupMemo() { return *memo_; }
    const LookupMemo& lookupMemo() const { return *memo_; }

    bool projectRules() const { return qm_; }
    void setProjectRules(bool on) { qm_ = on; }
    uint32_t version() const { return version_; }
    std::optional<uint32_t> loadedVersion() const { return loadedVersion_; }
    uint32_t classicFallbacks() const { return classicFallbacks_; }
    // Counts one fall-back to built-in classic data while the project's rules are on.
    void countClassicFallback()
    {
        if (qm_) ++classicFallbacks_;
    }

    // Holds everything a load builds; freed whole by resetToClassic.
    std::pmr::memory_resource& arena() { return *arena_; }
    tunables::TunableTable& tunables() { return tunables_; }
    std::span<const Source> scripts() const { return scripts_; }
    void setScripts(std::vector<Source> scripts) { scripts_ = std::move(scripts); }

    ColorRowHook colorRowHook;
    ResetMemoHook resetMemoHook = nullptr;
    // Called whenever the names the lookups resolve may have changed: a new
    // entity table or catalogue. Does nothing until a memo is installed.
    void resetMemo()
    {
        if (resetMemoHook) resetMemoHook(*this);
    }

private:
    bool qm_ = false;
    uint32_t version_ = 0;
    std::optional<uint32_t> loadedVersion_;
    const rows::RowTables* lookupTables_;
    rows::RowTables publishedTables_;
    rows::RulesRecord current_;
    StyleRecord style_;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_;
    uint32_t classicFallbacks_ = 0;
    tunables::TunableTable tunables_;
    std::vector<Source> scripts_;
    const CatalogueView* catalogue_;
    std::unique_ptr<LookupMemo> memo_;
};

} // namespace qm::rules
