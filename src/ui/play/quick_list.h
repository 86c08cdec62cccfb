// The quick list's own clicks: its scroll bar, its one-row steps and the
// pick of a row, which puts the item on the pointer for giving, or in the
// hand and on the pointer for use. Rows are the current hero's backpack
// entries, four shown from the list's scroll.
#pragma once

#include "platform/result.h"
#include "ui/state/play_cursor.h"
#include "ui/state/ui_resources.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::ui::hud {

// The current hero's backpack entries; 0 without a current hero that is an actor.
uint64_t quickListCount(World& world);

// The list opened for the current hero: its first row is the one kept with
// the hero, 0 without a hero.
void loadQuickListScroll(QuickListState& list, World& world);

// A press at (x, y) while the list is open: on the bar (x 164 to 176, y 210
// to 387) a press on the thumb starts its drag, one above it pages 16 rows
// back and one below 16 forward, within the list; the row is kept with the
// hero. True when it lay on the bar.
bool quickListScrollBar(QuickListState& list, World& world, float x, float y);

// The first row one back (step < 0) or one on (step > 0), within the list,
// kept with the hero.
void scrollQuickList(QuickListState& list, World& world, int step);

// Row `row` of the list chosen: the list closes; in give mode the item goes
// on the pointer to be given; in use mode it goes into the hand and, when
// the hero may use it, on the pointer for use (in a battle a weapon turns
// the aim mode on instead, and the ranges follow). Nothing past the list's
// end or without a current hero that is an actor. Errors: the ranges'.
Status pickQuickListRow(QuickListState& list, World& world, PlayCursor& cursor, uint64_t row);

} // namespace qm::ui::hud
