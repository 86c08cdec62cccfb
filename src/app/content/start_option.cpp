/*
 * Turns a "KIND:REST" value into a start plan and the plan into options. firstBattle supplies the
 * level for a test room that names none, and parseStartOption takes it as an argument, so it has
 * to be looked up beforehand. Each level, that fallback included, goes through planFor, which puts
 * only a plain folder name into the archive path.
 */
#include "app/content/start_option.h"

#include "launcher/start_option_messages.h"
#include "loaders/store/safe_path.h"
#include "platform/text.h"

namespace qm::app {
namespace {

Error badValue(std::string_view value)
{
    startOption::reportBadValue(value);
    return Error::Usage;
}

// The level becomes a path under the data folder: only a plain folder name
// is taken, whichever form named it.
Result<StartPlan> planFor(std::string_view value, std::string_view level)
{
    if (!isSafeName(level)) return badValue(value);
    return StartPlan{text::cat(level, "/sprite.dat"), std::nullopt};
}

} // namespace

// The name is returned as a view, so the text behind it has to outlive the result.
FirstBattle firstBattle(const core::ModuleList& modules)
{
    for (const Module* module : modules.modules)
        for (const Decl& decl : module->decls)
            for (const Block& block : decl.blocks)
                if (block.kind == "battle") return block.name;
    return std::nullopt;
}

Result<StartPlan> parseStartOption(std::string_view value, FirstBattle firstBattle)
{
    const size_t colon = value.find(':');
    // Refuses a value without a colon and one with nothing after it, such as "battle:".
    if (colon == std::string_view::npos || colon + 1 == value.size()) return badValue(value);
    const std::string_view kind = value.substr(0, colon);
    const std::string_view rest = value.substr(colon + 1);
    if (kind == "location") {
        // "location:town@gate" gives the archive "town/sprite.dat" and the area "gate". The first
        // '@' divides, so a later one stays in the area.
        const size_t at = rest.find('@');
        if (at == std::string_view::npos) return planFor(value, rest);
        if (at == 0 || at + 1 == rest.size()) return badValue(value);
        QM_TRY_ASSIGN(StartPlan plan, planFor(value, rest.substr(0, at)));
        plan.area = std::string(rest.substr(at + 1));
        return plan;
    }
    if (kind == "battle") return planFor(value, rest);
    if (kind == "test-room") {
        // Text before the '@' is ignored: "test-room:x@arena" opens "arena", while "test-room:x"
        // and "test-room:x@" both fall back to the first battle.
        const size_t at = rest.find('@');
        if (at != std::string_view::npos && at + 1 < rest.size()) return planFor(value, rest.substr(at + 1));
        if (!firstBattle) {
            startOption::reportNoBattle(value);
            return Error::Usage;
        }
        return planFor(value, *firstBattle);
    }
    return badValue(value);
}

void applyStartPlan(Options& options, const StartPlan& plan)
{
    options.archive = plan.archive;
    options.level = true;
    options.heroes = true;
    options.play = true;
}

} // namespace qm::app
