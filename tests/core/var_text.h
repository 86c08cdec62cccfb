// An object's variable as a test compares it: its printed value, or "missing".
#pragma once

#include "script/values/names.h"
#include "script/runtime/object.h"
#include "script/values/text_writer.h"

#include <string>
#include <string_view>

namespace qm::testing {

inline std::string varText(const Object& object, std::string_view name)
{
    const std::optional<names::NameId> id = names::find(name);
    const VarSlot* slot = id ? object.varById(*id) : nullptr;
    if (!slot) return "missing";
    std::string out;
    StringWriter writer(out);
    (void)slot->value.format(writer);
    return out;
}

} // namespace qm::testing
