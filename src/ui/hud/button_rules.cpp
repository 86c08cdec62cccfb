/*
 * Answers the bar's two questions, which button lies under a point and whether it responds, from
 * the layout rows and the world's state. They meet in the button type: buttonAt turns a frame
 * point into one, and buttonEnabled judges it without looking at the rows. Row rectangles are
 * stored relative to the bar, so kBarTop is added to their y whenever they meet frame coordinates.
 */
#include "ui/hud/button_rules.h"

#include "ui/hud/hud_views.h"

#include "core/battle/battle_queries.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>

namespace qm::ui::hud {

namespace {

// The inventory, give, hand, quick-list, push and next-weapon buttons.
constexpr uint8_t kLastActingButton = 5;
constexpr uint8_t kPushButton = 4;
constexpr uint8_t kBattleOnlyButton = 6;
constexpr uint8_t kEndTurnButton = 7;
constexpr uint8_t kSkillsButton = 8;
constexpr uint8_t kStatsButton = 9;
constexpr uint8_t kLastSpareButton = 15;

// The hero may act in the heroes' turn: nothing runs and its fighter has not acted.
bool heroMayAct(World& world, const Object& hero)
{
    const BattleState& battle = world.battle;
    if (battle.phase != BattlePhase::Player || battle.action.kind != BattleActionKind::None) return false;
    const BattleFighter* fighter = core::fighterOf(world, hero);
    // A hero with no fighter entry counts as free to act, as it does in heroCanAct.
    return !fighter || !fighter->acted;
}

} // namespace

std::span<const rows::PanelPlaceRow> buttonRows(rules::RulesState& rules) { return rules.style().panelPlaceRows; }

std::optional<uint8_t> buttonAt(std::span<const rows::PanelPlaceRow> rows, platform::FPoint framePoint)
{
    // Rows past kMaxButtonRows cannot be hit; panelHint applies the same bound when it looks for a
    // hint.
    const size_t count = std::min(rows.size(), kMaxButtonRows);
    for (size_t index = 0; index < count; ++index) {
        const rows::PanelRect& rect = rows[index].rect;
        if (framePoint.x >= rect.left && framePoint.x <= rect.right && framePoint.y >= rect.top + kBarTop &&
            framePoint.y <= rect.bottom + kBarTop)
            return rows[index].button;
    }
    return std::nullopt;
}

platform::FPoint buttonCentre(std::span<const rows::PanelPlaceRow> rows)
{
    for (const rows::PanelPlaceRow& row : rows) {
        if (row.button != rows::panel_button::kGive) continue;
        return {(row.rect.left + row.rect.right) / 2.0f, (row.rect.top + row.rect.bottom) / 2.0f + kBarTop};
    }
    return {};
}

bool buttonEnabled(World& world, uint8_t type)
{
    // Portraits are judged before the current hero is looked up, so members stay selectable when
    // there is no current hero.
    if (type >= rows::panel_button::kFirstPortrait) {
        const world::Party party = world::party(world);
        const uint32_t member = type - rows::panel_button::kFirstPortrait;
        return member < party.count && party.members[member] && party.members[member]->enabled != 0;
    }
    Object* hero = currentHeroOf(world);
    if (!hero) return false;
    const bool inBattle = world.battle.active == 1;
    if (type == kSkillsButton || type == kStatsButton) return true;
    if (!inBattle) return type < kPushButton;
    // Must come before the range test below: type 4 is also within kLastActingButton and would
    // pass there without the push conditions.
    if (type == kPushButton)
        return heroMayAct(world, *hero) && hero->host->actor.canBePushed == 1 && objectVars::gender(*hero) != 1;
    if (type <= kLastActingButton) return heroMayAct(world, *hero);
    if (type == kEndTurnButton)
        return world.battle.phase == BattlePhase::Player && world.battle.action.kind == BattleActionKind::None;
    // In a battle, 6 and 10 to 15 end here and pass in either side's turn, even while an action
    // runs.
    return type == kBattleOnlyButton || type <= kLastSpareButton;
}

} // namespace qm::ui::hud
