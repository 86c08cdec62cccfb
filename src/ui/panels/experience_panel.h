// The play view's stats panel as the World's experience panel: a member's
// gain opens it sliding in with the points to distribute, and while they
// are being distributed it shows an amount (the battle waits meanwhile).
// The HUD's record follows it: modal while it holds the player, shown while
// it shows an amount, and a close request slides it out.
#pragma once

#include "core/world/tick_services.h"
#include "ui/state/interface_records.h"
#include "ui/state/interface_runtime.h"

#include <cstdint>
#include <string_view>

namespace qm::ui {

class StatsExperiencePanel final : public ExperiencePanel {
public:
    // `runtime` is the application's slot of the interface runtime, empty
    // while no interface is loaded: then nothing opens.
    StatsExperiencePanel(UiRuntime* const& runtime, const SlidePlaces& places) : runtime_(runtime), places_(places) {}

    // Opens the panel sliding in from the start point towards `targetX`
    // (`top` where it stops), holding `amount` points to distribute.
    void open(World& world, std::string_view memberName, int32_t amount, float targetX, float top) override;

private:
    UiRuntime* const& runtime_;
    SlidePlaces places_;
};

// Whether the play view's stats panel shows an amount to distribute.
bool showsExperienceAmount(const UiRuntime& runtime);

// Once a frame: a close request slides a distributing panel out (its points
// unspent) and is consumed; then the record's modal and shown flags take
// the panel's.
void followStatsPanel(UiRuntime& runtime, HudFlags& hud);

} // namespace qm::ui
