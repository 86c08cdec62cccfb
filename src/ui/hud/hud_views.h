// What the HUD shows of the running World, gathered for the drawing: the
// party's portraits on the bar, the current hero's hand slot and quick-list
// entries, and the fighter under the pointer for the fighter card.
#pragma once

#include "platform/sdl/draw_types.h"
#include "rules/rows/row_types.h"
#include "ui/hud/fighter_card.h"
#include "ui/hud/hero_items.h"
#include "ui/hud/bar_drawing.h"

#include <optional>
#include <span>
#include <vector>

namespace qm {
struct Object;
struct World;
namespace core {
class TextMap;
}
}

namespace qm::ui {
class IconCache;
}

namespace qm::ui::hud {

// The World's current hero when it names an actor; none otherwise.
Object* currentHeroOf(World& world);

// Whether the current hero may act: it exists and, in a battle, nothing
// runs, the heroes have their turn and its fighter has not acted.
bool heroCanAct(World& world);

// One slot for every row of type 16 + p, for each party member p in order.
std::vector<PartySlot> partySlots(World& world, IconCache* icons, std::span<const rows::PanelPlaceRow> rows);

// The current hero's item in hand and how ready it is; an empty slot
// without a hero.
HandSlot handSlotOf(World& world, IconCache* icons);

// The current hero's backpack as the quick list shows it.
std::vector<QuickListEntry> quickListEntries(World& world, IconCache* icons);

// The quick list's first row is kept with each hero, so that switching
// heroes and back finds each list where it was left. `keepQuickListRow`
// stores a row with the current hero (nothing without one); the list
// follows the current hero with its kept row, at most `entries` - 4, which
// is kept back in turn (0 without a hero).
void keepQuickListRow(World& world, uint64_t row);
void followHeroQuickList(QuickListState& list, World& world, uint64_t entries);

// The fighter standing on the battle tile under the level point, when the
// card shows one: not removed, not neutral, not faded out.
std::optional<FighterCardView> fighterCardOf(World& world, const core::TextMap* texts, platform::FPoint levelPoint);

} // namespace qm::ui::hud
