// The value syntax of "v:" lines: ints, floats (always with a point, an
// exponent letter or a word), quoted strings, nil, true and false,
// "@" and a quoted object name, [lists] and {key: value} records.
#pragma once

#include "platform/result.h"
#include "script/values/text_writer.h"
#include "script/values/value.h"

#include <memory_resource>
#include <string_view>

namespace qm::saves {

// Prints one value. Errors: BadSave for lists or records nested deeper than
// the snapshot allows, the writer's.
Status printValue(TextWriter& out, const Value& value);

// Whether the value nests no deeper than the snapshot allows.
bool depthFits(const Value& value);

// Parses one value from `position` and moves it past the value; strings,
// lists, records and object cells are made in the arena (a reference's cell
// holds the name and no object). Errors: BadSave (a malformed value or one
// nested too deep), OutOfMemory.
Result<Value> parseValue(std::pmr::memory_resource& arena, std::string_view line, size_t& position);

} // namespace qm::saves
