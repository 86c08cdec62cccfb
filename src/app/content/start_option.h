// The --start option: a location, battle or test room opened straight in
// play, turned into the ordinary archive, --level, --heroes and --play.
#pragma once

#include "app/config/options.h"
#include "core/catalogue/module_list.h"
#include "platform/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm::app {

struct StartPlan {
    std::string archive;             // LEVEL/sprite.dat
    std::optional<std::string> area; // where the party is placed
};

// The first battle block of the loaded modules, or none (no modules either).
using FirstBattle = std::optional<std::string_view>;

// The name of the first block of kind "battle" (exact bytes), in module,
// declaration and block order.
FirstBattle firstBattle(const core::ModuleList& modules);

// A bad value (a level that is no plain folder name among them) or a test
// room without a battle writes its error line and gives Usage.
Result<StartPlan> parseStartOption(std::string_view value, FirstBattle firstBattle);

// Sets the archive and the three flags; the plan must outlive the options.
void applyStartPlan(Options& options, const StartPlan& plan);

} // namespace qm::app
