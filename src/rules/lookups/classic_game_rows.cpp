// The classic game's progression and start: experience levels, the game
// constants, the actions of the interface, the AI profiles and the campaign.
#include "rules/lookups/ai_builtin.h"
#include "rules/lookups/classic_table_parts.h"
#include "rules/reader/enum_words.h"

#include <array>

namespace qm::rules::classic_rows {
namespace {

// From level 10 on, each threshold is twice the one before.
constexpr auto kExpLevels = std::to_array<rows::ExpLevelRow>({
    {0, 0},        {1, 220},       {2, 450},       {3, 705},        {4, 1010},
    {5, 1385},     {6, 1910},      {7, 2720},      {8, 4260},       {9, 8745},
    {10, 17490},   {11, 34980},    {12, 69960},    {13, 139920},    {14, 279840},
    {15, 559680},  {16, 1119360},  {17, 2238720},  {18, 4477440},   {19, 8954880},
});
static_assert(kExpLevels.size() == 20);

constexpr auto kValues = [] {
    std::array<rows::ValueRow, rows::kGameConstantDefaults.size()> values{};
    for (size_t code = 0; code < values.size(); ++code)
        values[code] = {static_cast<uint8_t>(code), rows::kGameConstantDefaults[code]};
    return values;
}();
static_assert(kValues.size() == 12);

struct ActionFields {
    std::string_view kind = "call";
    bool autoOpen = false;
    bool onExit = false;
    bool walkClick = false;
};

consteval rows::ActionRow action(int32_t number, std::string_view name, ActionFields fields = {})
{
    rows::ActionRow row;
    row.classicId = number;
    row.name = name;
    row.kind = rows::wordValue(rows::kActionKindWords, fields.kind);
    row.autoOpen = fields.autoOpen;
    row.onExit = fields.onExit;
    row.walkClick = fields.walkClick;
    return row;
}

constexpr auto kActions = std::to_array<rows::ActionRow>({
    action(1, "Open", {.onExit = true}),
    action(2, "Close", {.walkClick = true}),
    action(3, "Take", {.kind = "take"}),
    action(4, "Use"),
    action(5, "Cancel"),
    action(6, "Ok"),
    action(7, "Explore", {.kind = "explore", .autoOpen = true}),
    action(8, "TakeAll"),
    action(9, "TakeSelected"),
    action(10, "TurnOn"),
    action(11, "TurnOff"),
    action(12, "SwitchOn"),
    action(13, "SwitchOff"),
    action(14, "PullOn"),
    action(15, "PullOff"),
    action(16, "Up"),
    action(17, "Down"),
    action(18, "Heal"),
});
static_assert(kActions.size() == 18);

// The menu's logo, the credits text and the start-up videos are the classic
// game's; its start (level, party, leader, place, scene, intro) and its
// music and credits video are its own data, not known here: placeholders,
// empty (none).
constexpr rows::CampaignRow campaign()
{
    rows::CampaignRow row;
    row.menuLogo = "harrowdeep.3df";
    row.credits = "credits.inf";
    row.startup = "logo1.avi cairnway.avi fernlock.avi logo.avi presents.avi intro.avi";
    return row;
}

constexpr auto kCampaigns = std::to_array<rows::CampaignRow>({campaign()});

} // namespace

void putGameRows(rows::RowTables& tables)
{
    tables.set<rows::ExpLevelRow>(kExpLevels);
    tables.set<rows::ValueRow>(kValues);
    tables.set<rows::ActionRow>(kActions);
    tables.set<rows::AiProfileRow>(ai_builtin::kProfiles);
    tables.set<rows::CampaignRow>(kCampaigns);
}

} // namespace qm::rules::classic_rows
