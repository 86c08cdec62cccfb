// The report window of a won battle: the heroes who fought, each with its
// portrait, its name, the experience it gained and the kinds of foes it
// killed, three rows at a time over a scroll bar, and the "Close" bar. It
// opens once per battle, a little after the victory; the input scrolls and
// closes it.
#pragma once

#include "core/catalogue/text_map.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "ui/state/ui_resources.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {
struct BattleFighter;
struct BattleState;
struct World;
} // namespace qm

namespace qm::ui {

inline constexpr size_t kReportMostHeroes = 8;
inline constexpr uint64_t kReportVisibleRows = 3;
// Ticks after the victory the window waits before it opens.
inline constexpr uint64_t kReportDelayTicks = 240;

// The heroes' fighters the report lists: side 0 with an object that is not
// "outside_party", in fighter order, at most kReportMostHeroes.
struct ReportHeroes {
    std::array<const BattleFighter*, kReportMostHeroes> fighters{};
    size_t count = 0;
};
ReportHeroes reportHeroes(const BattleState& battle);

// Outside a battle both flags are cleared. A battle won more than
// kReportDelayTicks ago opens the window once, when it has a picture to show
// (`hasWindow`): the scroll goes back to 0 and the statistics music is queued.
void updateBattleReport(BattleReportState& report, World& world, bool hasWindow);

// Opens the window when its time has come, then draws it while open: the
// window at (10, 50), and with the list layer and the label font the texts,
// portraits, kill icons and scroll bar. Errors: Sdl (logged), the scroll
// bar's and the layer upload's.
Status drawBattleReport(UiResources& resources, platform::Renderer& renderer, World& world,
                        const core::TextMap* texts);

} // namespace qm::ui
