// Setting families: a call such as PopupColors(miss = [255, 0, 0]) or a
// weapon's Flame(...) turned into one Setting row block per field.
#pragma once

#include "platform/result.h"
#include "script/front/ast_expr.h"

#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm::rules {

// Appends a Setting block per named argument of `family` (in written order)
// that the family's table lists: name = the setting (at the value's line),
// weapon = `weapon` when not empty, and int, float or rgba = the value as
// written (read later, as any Setting block). An unlisted field is a warning
// "rules: <family> has no field <field>". Only OutOfMemory fails.
Status expandSettingFamily(std::pmr::memory_resource& arena, const CallExpr& family, std::vector<Expr*>& out,
                           std::string_view weapon);

} // namespace qm::rules
