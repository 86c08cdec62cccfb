#include "rules/classic/classic_rules.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::rules {
namespace {

// The whole file is decoded into a table of its own, which replaces the
// tunables only once it is complete: a damaged file must not leave the game
// without the values it had.
Result<tunables::TunableTable> decodeTunables(std::span<const uint8_t> bytes, tunables::FileKey key)
{
    QM_TRY_ASSIGN(const std::string text, tunables::decodeFile(bytes, key));
    QM_TRY_ASSIGN(const std::vector<tunables::FileEntry> entries, tunables::parseLines(text));
    return catchOutOfMemory([&]() -> Result<tunables::TunableTable> {
        tunables::TunableTable table;
        for (const tunables::FileEntry& entry : entries) QM_TRY(table.put(entry.name, entry.value));
        return table;
    });
}

} // namespace

void resetRulesToClassic(RulesState& state) { state.resetToClassic(); }

void readClassicTunables(RulesState& state, Io& io, DirHandle contentFolder, std::optional<tunables::FileKey> key)
{
    if (!key) return;
    const Result<std::vector<uint8_t>> bytes = readWholeFile(io, contentFolder, tunables::kFileName, tunables::kFileReadLimit);
    if (!bytes) return;
    Result<tunables::TunableTable> table = decodeTunables(*bytes, *key);
    if (!table) {
        log::warn(text::cat(tunables::kFileName, ": ", errorName(table.error())));
        return;
    }
    state.tunables() = std::move(*table);
}

} // namespace qm::rules
