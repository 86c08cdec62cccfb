#include "ui/play/hero_selection.h"

namespace qm::ui::play {

Status selectHero(World&, std::string_view) { return success(); }
bool heroSelectable(World&, Object&) { return true; }
Status selectBattleHero(BattleState&, World&, Object&) { return success(); }
void scrollBy(ViewState&, platform::FPoint, level::PlayState*, float, float) {}
void placeHeroesRow(World&, float, float) {}
void impulseActiveAnims(std::span<Object* const>) {}

} // namespace qm::ui::play
