// The HUD bar's clicks on release: each button's action, a party button's
// use of the pointer's item or selection of the member, the giving of a held
// item from one hero to another, and the two sliding panels opened and
// closed from the bar; and the stats panel's level-up presses.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "ui/state/play_cursor.h"
#include "ui/state/ui_resources.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui::hud {

// What the clicks reach that the World does not hold: the inventory screen
// and its count dialog, and the camera.
class HudClickActions {
public:
    virtual ~HudClickActions() = default;
    virtual Status openInventory() { return success(); }
    // True when the count dialog opened: the inventory record exists and the
    // dialog's set has its five pictures.
    virtual bool openCountDialog(Object& /*giver*/, Object& /*target*/, Object& /*item*/, int32_t /*most*/)
    {
        return false;
    }
    virtual void followCamera() {}
};

struct HudClickContext {
    World& world;
    UiResources& resources;
    PlayCursor& cursor;
    HudClickActions& actions;
};

// The HUD button of the bar's rows under a frame point, or none.
using ButtonLookup = std::optional<uint8_t>;

// A release on the bar over `button` (none: no button there). It acts only
// on the button pressed, enabled and not the hand slot; never in a counter
// attack. Errors: the hero turn's end, the party click's.
Status click(HudClickContext& context, ButtonLookup button);

// A release on party button `member` (the member's place in the party).
// Errors: the medicine use's, the give's.
Status partyClick(HudClickContext& context, uint32_t member);

// The pointer's held item handed by the current hero to `target`: out of
// range in a battle unless their fighters stand side by side, then as the
// item hooks allow, through the count dialog when the giver holds more of
// it. Errors: the out-of-range text's.
Status giveHeldItem(HudClickContext& context, Object& target);

// The double click on a party button: the stats panel in or out, unless an
// item is on the pointer or a level-up holds the panel.
void toggleStatsPanel(HudClickContext& context);

// A left press on the modal stats panel during a level-up.
void levelUpPress(HudClickContext& context, platform::FPoint point);

} // namespace qm::ui::hud

namespace qm::ui::play {

// The selected hero's object when it is an actor, else none.
Object* currentHeroObject(World& world);

} // namespace qm::ui::play

namespace qm::ui {

// The object carries the NoHands mark.
bool hasNoHandsMark(const Object& object);

} // namespace qm::ui
