// The game environment's steps and the catalogue on arbitrary sources: the
// bytes split at NUL into up to six sources under the folders the starts
// scan, parsed, folded, catalogued and scanned for battle starts, never
// crashing, with every battle start naming a battle block.
#include "core/catalogue/battle_starts.h"
#include "core/catalogue/block_merge.h"
#include "core/catalogue/catalogue.h"
#include "platform/log.h"
#include "script/front/parser.h"

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::log::setLevel(0);
    static constexpr std::string_view names[] = {"scenes/a.qms",    "locations/town/b.qms", "battles/pit/c.qms",
                                                 "locations/town/d.qms", "e.qms",          "scenes/f.qms"};
    constexpr size_t kMaxSources = std::size(names);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<qm::rules::Source> sources;
    while (sources.size() < kMaxSources) {
        const size_t end = sources.size() == kMaxSources - 1 ? std::string_view::npos : rest.find('\0');
        sources.push_back({names[sources.size()], rest.substr(0, end)});
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }

    std::pmr::monotonic_buffer_resource arena;
    qm::core::ModuleList modules;
    for (const qm::rules::Source& source : sources) {
        qm::ParseDiagnostic diagnostic;
        const qm::Result<qm::Module*> module = qm::parseModule(arena, source.text, source.name, diagnostic);
        if (module) modules.modules.push_back(*module);
    }
    if (!qm::levels::collect(arena, modules.modules).ok()) std::abort();
    modules.loaded = true;

    qm::rules::RulesState rules;
    qm::core::Catalogue catalogue;
    if (!catalogue.build(modules, "ru", rules).ok()) std::abort();
    for (const qm::rules::EntityEntry& entry : catalogue.entries())
        if (catalogue.idByName(entry.name) != catalogue.idByName(entry.name)) std::abort();

    for (const qm::core::BattleStart& start : qm::core::computeStarts(sources, modules))
        if (!qm::modules::findBlock(modules, {"battle"}, start.battle)) std::abort();
    return 0;
}
