// Small pieces that the interpreter's calls and the checker's call binding
// share: the texts of two call errors and the look-up of a named record.
#pragma once

#include "platform/result.h"
#include "script/front/ast_list.h"

#include <cstdint>
#include <memory_resource>
#include <string_view>

namespace qm::diag {

// name + " takes " + count + " arguments"
Result<std::string_view> takesArgs(std::pmr::memory_resource& arena, std::string_view name, uint32_t count);
// owner + " has no method " + method
Result<std::string_view> noMethod(std::pmr::memory_resource& arena, std::string_view owner, std::string_view method);

} // namespace qm::diag

namespace qm::fields {

// The first record (an enum value, a field) whose name is byte-equal to `name`.
template <class Record>
const Record* findByName(const List<Record>& records, std::string_view name)
{
    for (const Record& record : records)
        if (record.name == name) return &record;
    return nullptr;
}

} // namespace qm::fields
