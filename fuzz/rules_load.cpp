// The rules loader on arbitrary sources: the bytes split at NUL into up to
// three sources, loaded as a project's rules; the load finishes, publishes,
// and keeps only sources that parsed, never crashing.
#include "platform/log.h"
#include "rules/loading/loader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::log::setLevel(0);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<qm::rules::Source> sources;
    static constexpr std::string_view names[] = {"a.qms", "b.qms", "c.qms"};
    while (sources.size() < 3) {
        const size_t end = sources.size() == 2 ? std::string_view::npos : rest.find('\0');
        sources.push_back({names[sources.size()], rest.substr(0, end)});
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    qm::rules::RulesState state;
    state.resetToClassic();
    state.setProjectRules(true);
    if (!qm::rules::load(state, sources).ok()) std::abort();
    if (!state.isCurrent() || state.scripts().size() > sources.size()) std::abort();
    return 0;
}
