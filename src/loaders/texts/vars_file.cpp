/*
 * Collects "name=value" lines into pairs of views, which stay valid only as long as the text
 * given.
 */
#include "loaders/texts/vars_file.h"

#include "loaders/texts/kv_lines.h"
#include "platform/text.h"

namespace qm::vars {

Result<std::vector<VarPair>> parse(std::string_view text)
{
    return catchOutOfMemory([&]() -> Result<std::vector<VarPair>> {
        std::vector<VarPair> pairs;
        kv::forEachLine(text, [&pairs](std::string_view line) {
            const size_t equals = line.find('=');
            if (equals == std::string_view::npos) return;
            // Only the first "=" splits, so "a = b=c" gives "a" and "b=c".
            pairs.push_back({text::trimBlanks(line.substr(0, equals)), text::trimBlanks(line.substr(equals + 1))});
        });
        pairs.shrink_to_fit();
        return pairs;
    });
}

} // namespace qm::vars
