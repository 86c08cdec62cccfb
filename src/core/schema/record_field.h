// Reading a script record the engine is handed (a hook's answer, a placement
// entry): its values by string key.
#pragma once

#include "script/values/value.h"

#include <string_view>

namespace qm::recordFields {

// The value under the string key (exact bytes); the first pair wins. None
// when no key matches.
inline const Value* find(const RecordBody& record, std::string_view key)
{
    for (uint64_t i = 0; i < record.keyCount && i < record.valueCount; ++i)
        if (record.keys[i].isString() && record.keys[i].asString() == key) return &record.values[i];
    return nullptr;
}

} // namespace qm::recordFields
