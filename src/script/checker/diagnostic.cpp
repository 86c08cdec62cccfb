/*
 * Fills the checker's error record; the two wording methods go through set, whose LinkError lets a
 * check return the call's result directly.
 */
#include "script/checker/diagnostic.h"

#include "script/values/arena.h"
#include "script/traits/foundation.h"

namespace qm {

Error Diagnostic::set(std::pmr::memory_resource& arena, std::string_view sourceName, uint32_t atLine,
                      std::initializer_list<std::string_view> parts)
{
    file = sourceName;
    line = atLine;
    // The old text is cleared before concat can fail, so no earlier message stays beside the new
    // file and line.
    message = {};
    for (std::string_view& note : notes) note = {};
    QM_TRY_ASSIGN(std::string_view text, arena::concat(arena, parts));
    message = text;
    return Error::LinkError;
}

Error Diagnostic::definedTwice(std::pmr::memory_resource& arena, std::string_view sourceName, uint32_t atLine,
                               std::string_view prefix, std::string_view name)
{
    // The prefix "trait " with the name a::B gives "trait a::B is defined twice".
    return set(arena, sourceName, atLine, {prefix, name, " is defined twice"});
}

Error Diagnostic::inEngineQms(std::pmr::memory_resource& arena, uint32_t atLine, std::string_view parseMessage)
{
    return set(arena, foundation::kSourceName, atLine, {parseMessage});
}

} // namespace qm
