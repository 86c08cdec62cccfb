// Arbitrary scenes through the scene step of a small World for 100 ticks:
// the command file up to the first NUL byte, the point file after it. Every
// scene name starts the same scene again; a dialog of three lines (the last
// without a voice) answers every dialog name. No tick may fail.
#include "classic/scenes/scene_executor.h"
#include "core/world/world.h"
#include "level/sim/scriptlets.h"
#include "loaders/texts/dialog.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

class Dialogs final : public qm::DialogService {
public:
    std::vector<qm::DialogLine> lines_ = {
        {"Ann", "...", "", 0, 0, false}, {"Bo", "Who goes there?", "v_0_01.wav", 4, 5, true}, {"Ann", "Me.", "", 0, 0, false}};
    uint32_t ticksLeft = 0;

    qm::Status start(qm::World&, std::string_view, std::string_view) override { return qm::success(); }
    qm::Result<std::span<const qm::DialogLine>> lines(qm::World&, std::string_view) override
    {
        return std::span<const qm::DialogLine>(lines_);
    }
    void layout(qm::World&, qm::DialogText&, std::string_view) override {}
    void timeLines(qm::DialogText&, uint32_t, float) override { ticksLeft = 3; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    auto commands = qm::scriptlets::parseCommands(input.substr(0, split));
    if (!commands) return 0;
    auto points = qm::scriptlets::parsePoints(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    qm::ScriptletFile file{std::move(*commands), points ? std::move(*points) : std::vector<qm::ScriptletPoint>{}, false};

    qm::rules::RulesState rules;
    qm::World world(rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
    Dialogs dialogs;
    world.sceneServices.dialogs = &dialogs;
    world.play.loader = [&](std::string_view) -> qm::Result<qm::CachedScriptlet> { return qm::CachedScriptlet{file, false}; };
    if (!qm::scene::startScriptlet(world, "fuzz").ok()) std::abort();
    for (int tick = 0; tick < 100; ++tick) {
        ++world.tickCounter;
        if (!qm::scene::step(world).ok()) std::abort();
        if (world.play.dialog.lineShowing != 0 && (dialogs.ticksLeft == 0 || --dialogs.ticksLeft == 0))
            world.play.dialog.lineShowing = 0;
    }
    return 0;
}
