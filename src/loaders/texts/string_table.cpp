/*
 * Builds a map from numeric ids to texts in one pass over "id=text" lines.
 */
#include "loaders/texts/string_table.h"

#include "loaders/texts/kv_lines.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace qm::texts {

Result<IdTextMap> parseKeyValues(std::string_view text)
{
    return catchOutOfMemory([&]() -> Result<IdTextMap> {
        IdTextMap map;
        kv::forEachLine(text, [&map](std::string_view line) {
            if (line.size() >= 2 && line.starts_with("//")) return;
            const size_t equals = line.find('=');
            if (equals == std::string_view::npos) return;
            const auto id = numbers::parseSigned<int32_t>(text::trimBlanks(line.substr(0, equals)));
            if (!id) return;
            // The cast keeps the bit pattern, so "-1=x" is stored under 4294967295 and a lookup
            // must cast its id the same way.
            map.insert_or_assign(static_cast<uint32_t>(*id), line.substr(equals + 1));
        });
        return map;
    });
}

} // namespace qm::texts
