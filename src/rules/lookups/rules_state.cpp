/*
 * Holds the rows in force and decides when published ones count. publishLookup swaps the lookup
 * tables and raises the version; publish then stamps the style record and singletons with that
 * version, so it has to come second. Any later publishLookup or resetToClassic makes the stamp
 * stale, and the accessors fall back to classic rows or to null. The free functions build a style
 * record from row lists and number rows that came without a number.
 */
#include "rules/lookups/rules_state.h"

#include "platform/text.h"
#include "rules/lookups/classic_tables.h"
#include "rules/lookups/lookup_memo.h"

#include <algorithm>
#include <utility>

namespace qm::rules {
namespace {

const rows::MaterialRow* noMaterial(const RulesState&, std::string_view) { return nullptr; }

const rows::MaterialRow* publishedMaterial(const RulesState& state, std::string_view name)
{
    return state.findNamedEntry(name);
}

template <class Row>
Row lastOr(std::span<const Row> rows, const Row& fallback)
{
    // The last row wins, so a row added later in the list overrides the earlier ones.
    return rows.empty() ? fallback : rows.back();
}

int32_t nextNumber(int32_t& greatest)
{
    // Added as unsigned because signed overflow is undefined: 2147483647 is followed by
    // -2147483648.
    greatest = static_cast<int32_t>(static_cast<uint32_t>(greatest) + 1u);
    return greatest;
}

template <class Row>
std::optional<int32_t> numberOfName(std::span<Row> rows, std::string_view name)
{
    // Rows still at 0 are passed over, otherwise an unnumbered namesake would hand out 0 as if it
    // were a number.
    for (const Row& row : rows)
        if (row.classicId != 0 && text::equalsIgnoreCase(row.name, name)) return row.classicId;
    return std::nullopt;
}

// Borrowed, and shared by every RulesState in the process.
const rows::RowTables* standInClassicTables = nullptr;

} // namespace

const rows::RowTables& classicTables()
{
    return standInClassicTables ? *standInClassicTables : builtInClassicTables();
}

const rows::RowTables* setClassicTables(const rows::RowTables* tables)
{
    return std::exchange(standInClassicTables, tables);
}

StyleRecord styleOf(const rows::RulesRecord& record, const StyleRecord& fallback)
{
    // The lists stay views of the record's rows, so those rows must outlive the style; each
    // singleton row is copied.
    StyleRecord style;
    style.panelPlaceRows = record.rows<rows::PanelPlaceRow>();
    style.mainMenu = lastOr(record.rows<rows::MainMenuRow>(), fallback.mainMenu);
    style.exeVideoRows = record.rows<rows::ExeVideoRow>();
    style.music = lastOr(record.rows<rows::ExeMusicRow>(), fallback.music);
    style.districtMusicRows = record.rows<rows::DistrictMusicRow>();
    style.postChainRows = record.rows<rows::PostChainRow>();
    style.interfaceSounds = lastOr(record.rows<rows::UiSoundsRow>(), fallback.interfaceSounds);
    style.sharedAnimations = lastOr(record.rows<rows::ExeAnimsRow>(), fallback.sharedAnimations);
    style.interfaceEffects = lastOr(record.rows<rows::UiEffectsRow>(), fallback.interfaceEffects);
    style.interfaceAssets = lastOr(record.rows<rows::UiAssetsRow>(), fallback.interfaceAssets);
    style.holdPoints = lastOr(record.rows<rows::HoldPointsRow>(), fallback.holdPoints);
    style.speakerRows = record.rows<rows::SpeakerRow>();
    style.gridFloorRows = record.rows<rows::GridFloorRow>();
    style.canvas = lastOr(record.rows<rows::CanvasRow>(), fallback.canvas);
    style.windows = lastOr(record.rows<rows::WindowsRow>(), fallback.windows);
    return style;
}

void numberRows(std::span<rows::ActionRow> actions, std::span<rows::WeaponClassRow> classes,
                std::span<rows::PatternRow> patterns)
{
    // Action rows are not matched by name: ids 3, 0, 7, 0 become 3, 8, 7, 9.
    int32_t greatest = 0;
    for (const rows::ActionRow& row : actions) greatest = std::max(greatest, row.classicId);
    for (rows::ActionRow& row : actions)
        if (row.classicId == 0) row.classicId = nextNumber(greatest);

    // One maximum covers both lists, so a fresh number clashes with neither a class nor a pattern.
    greatest = 0;
    for (const rows::WeaponClassRow& row : classes) greatest = std::max(greatest, row.classicId);
    for (const rows::PatternRow& row : patterns) greatest = std::max(greatest, row.classicId);
    const auto number = [&](std::string_view name) {
        if (const std::optional<int32_t> taken = numberOfName(classes, name)) return *taken;
        if (const std::optional<int32_t> taken = numberOfName(patterns, name)) return *taken;
        return nextNumber(greatest);
    };
    // Each number is stored before the next row is looked up, so namesakes end up sharing it. With
    // 12 the greatest and no numbered namesake, an unnumbered class "Bow" gets 13, and an
    // unnumbered pattern "bow" then finds that class and gets 13 too.
    for (rows::WeaponClassRow& row : classes)
        if (row.classicId == 0) row.classicId = number(row.name);
    for (rows::PatternRow& row : patterns)
        if (row.classicId == 0) row.classicId = number(row.name);
}

RulesState::RulesState()
    : colorRowHook(&noMaterial),
      lookupTables_(&classicTables()),
      publishedTables_(classicTables()),
      current_(classicRecord()),
      style_(classicStyle()),
      arena_(std::make_unique<std::pmr::monotonic_buffer_resource>()),
      catalogue_(&emptyCatalogue()),
      memo_(std::make_unique<LookupMemo>())
{
    // The qualifier is needed: inside the class, plain resetMemo names the member function, which
    // itself calls this hook.
    resetMemoHook = &rules::resetMemo;
}

// Defined here because the header only declares LookupMemo, and destroying the unique_ptr needs
// the complete type.
RulesState::~RulesState() = default;

void RulesState::resetToClassic()
{
    // Makes isCurrent false, so the accessors stop reading current_ and style_, whose lists may
    // lie in the arena released below.
    ++version_;
    lookupTables_ = &classicTables();
    qm_ = false;
    scripts_.clear();
    // The published lists live in the arena; nothing may point into it now.
    publishedTables_ = classicTables();
    arena_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
}

Status RulesState::publishLookup(const rows::RowTables& tables)
{
    // Copied into a member so that lookupTables_ does not point at the caller's object.
    publishedTables_ = tables;
    lookupTables_ = &publishedTables_;
    ++version_;
    const std::span<const rows::SettingRow> settings = tables.rows<rows::SettingRow>();
    // Leaves the tunables as they were. Project rules must therefore be switched on before this
    // call for Setting rows to reach them.
    if (!qm_ || settings.empty()) return success();
    return catchOutOfMemory([&]() -> Status {
        tunables_.clear();
        for (const rows::SettingRow& row : settings) {
            // Rows bound to a weapon class or id are left to tunables::forObject; put in this
            // table, they would apply to every object.
            if (row.weapon.id != 0 || !row.weapon.name.empty()) continue;
            tunables::Value entry;
            if (row.intValue) entry = tunables::Value::ofInt(*row.intValue);
            else if (row.floatValue) entry = tunables::Value::ofFloat(*row.floatValue);
            else if (row.rgba) entry = tunables::Value::ofColour(row.rgba->red, row.rgba->green, row.rgba->blue);
            else continue;
            QM_TRY(tunables_.put(row.name, entry));
        }
        return success();
    });
}

void RulesState::publish(const rows::RulesRecord& record)
{
    style_ = styleOf(record, classicStyle());
    current_ = record;
    // Ties the record to the version of the latest publishLookup or reset.
    loadedVersion_ = version_;
    // Stays installed after a reset, which is harmless because findNamedEntry returns null once
    // the record is stale.
    colorRowHook = &publishedMaterial;
}

const rows::RulesRecord& RulesState::current()
{
    if (isCurrent()) return current_;
    if (qm_) ++classicFallbacks_;
    return classicRecord();
}

const StyleRecord& RulesState::style()
{
    if (isCurrent()) return style_;
    if (qm_) ++classicFallbacks_;
    return classicStyle();
}

const rows::MaterialRow* RulesState::findNamedEntry(std::string_view name) const
{
    if (!isCurrent()) return nullptr;
    // Walked from the back so that the last row of a name is found first. Unlike numberOfName, the
    // comparison is case-sensitive.
    const std::span<const rows::MaterialRow> materials = current_.rows<rows::MaterialRow>();
    for (auto row = materials.rbegin(); row != materials.rend(); ++row)
        if (row->name == name) return &*row;
    return nullptr;
}

} // namespace qm::rules
