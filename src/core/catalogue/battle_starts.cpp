/*
 * Finds the place each battle is started from by plain text search through the script sources.
 * computeStarts makes three passes in a fixed order: scenes are read into a list of battles by
 * scene, then locations and battles add what they load directly and through the scenes they start,
 * and last, starts placed in a battle are redirected to an outer place. The results are views into
 * the sources' texts and names, so they must not outlive them.
 */
#include "core/catalogue/battle_starts.h"

#include "platform/text.h"

#include <array>

namespace qm::core {
namespace {

constexpr std::string_view kBattleKind[] = {"battle"};

bool isBattle(const ModuleList& modules, std::string_view name)
{
    return modules::findBlock(modules, kBattleKind, name).has_value();
}

// Calls `visit` with the first string argument of every occurrence of each
// call name, names in the order given, occurrences in text order.
template <class Visit>
void forEachCallArgument(std::string_view text, std::span<const std::string_view> callNames, Visit&& visit)
{
    for (const std::string_view call : callNames) {
        // The search resumes one character on, so an occurrence without a quoted argument on its
        // line is passed over without ending the scan.
        for (size_t at = text.find(call); at != std::string_view::npos; at = text.find(call, at + 1)) {
            if (const std::optional<std::string_view> argument = lineContaining(text, call, at)) visit(*argument);
        }
    }
}

void addOnce(std::vector<BattleStart>& starts, BattleStart start)
{
    // The first spelling met is the one kept, since case is ignored in the comparison.
    for (const BattleStart& held : starts) {
        if (text::equalsIgnoreCase(held.battle, start.battle) && text::equalsIgnoreCase(held.location, start.location))
            return;
    }
    starts.push_back(start);
}

// The folder after "locations/" or "battles/", when the source lies in one.
std::optional<std::string_view> locationOf(std::string_view sourceName)
{
    for (const std::string_view prefix : {std::string_view("locations/"), std::string_view("battles/")}) {
        if (!sourceName.starts_with(prefix)) continue;
        const std::string_view rest = sourceName.substr(prefix.size());
        const size_t slash = rest.find('/');
        // A file directly under the prefix has no folder: "locations/harbor/main" gives "harbor",
        // while "locations/main" gives none.
        if (slash == std::string_view::npos || slash == 0) return std::nullopt;
        return rest.substr(0, slash);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> lineContaining(std::string_view text, std::string_view search, size_t start)
{
    if (start > text.size()) return std::nullopt;
    const size_t at = text.find(search, start);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t after = at + search.size();
    size_t lineEnd = text.find('\n', after);
    // The last line may lack a line break and then runs to the end of the text.
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view rest = text.substr(after, lineEnd - after);
    const size_t open = rest.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = rest.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // An empty pair of quotes gives an empty view, which is distinct from none.
    return rest.substr(open + 1, close - open - 1);
}

std::vector<BattleStart> computeStarts(std::span<const rules::Source> sources, const ModuleList& modules)
{
    // The open bracket belongs to each search text, so "level::Load(" does not also match
    // "level::LoadAB(".
    constexpr std::array<std::string_view, 2> kSceneLoads{"LOADLEVEL(", "level::Load("};
    constexpr std::array<std::string_view, 2> kLocationLoads{"level::Load(", "level::LoadAB("};
    constexpr std::array<std::string_view, 2> kSceneStarts{"scene::Start(", "scene::StartNext("};

    std::vector<BattleStart> byScene;
    for (const rules::Source& source : sources) {
        if (!source.name.starts_with("scenes/")) continue;
        const std::optional<std::string_view> scene = lineContaining(source.text, "scene ", 0);
        if (!scene) continue;
        forEachCallArgument(source.text, kSceneLoads, [&](std::string_view battle) {
            // While scenes are gathered, the location field holds the scene's name; repeats are
            // harmless because addOnce filters them later.
            if (isBattle(modules, battle)) byScene.push_back({battle, *scene});
        });
    }

    std::vector<BattleStart> starts;
    for (const rules::Source& source : sources) {
        const std::optional<std::string_view> location = locationOf(source.name);
        if (!location) continue;
        forEachCallArgument(source.text, kLocationLoads, [&](std::string_view battle) {
            if (isBattle(modules, battle)) addOnce(starts, {battle, *location});
        });
        forEachCallArgument(source.text, kSceneStarts, [&](std::string_view scene) {
            for (const BattleStart& fromScene : byScene) {
                // If scene "intro" loads battle "docks" and a source under "locations/harbor/"
                // starts "intro", this adds docks with harbor.
                if (text::equalsIgnoreCase(fromScene.location, scene)) addOnce(starts, {fromScene.battle, *location});
            }
        });
    }

    for (BattleStart& start : starts) {
        if (!isBattle(modules, start.location)) continue;
        for (const BattleStart& outer : starts) {
            // With {cellar, docks} and {docks, harbor}, cellar's location becomes harbor. Entries
            // change in place, so later ones see earlier replacements; where no outer start
            // qualifies, the battle's name stays.
            if (text::equalsIgnoreCase(outer.battle, start.location) && !isBattle(modules, outer.location)) {
                start.location = outer.location;
                break;
            }
        }
    }
    return starts;
}

} // namespace qm::core
