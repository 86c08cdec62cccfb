/*
 * Rewrites a family call into Setting blocks: each named argument is looked up as a field of the
 * family, then as a setting, whose default decides how the value is passed on. Blocks already
 * appended stay in `out` when a later one fails.
 */
#include "rules/loading/setting_family.h"

#include "platform/log.h"
#include "platform/text.h"
#include "rules/loading/made_rows.h"
#include "rules/tunables/setting_tables.h"

namespace qm::rules {

Status expandSettingFamily(std::pmr::memory_resource& arena, const CallExpr& family, std::vector<Expr*>& out,
                           std::string_view weapon)
{
    for (const NamedArg& argument : family.named) {
        const tunables::SettingField* field = tunables::findSettingField(family.name, argument.name);
        if (field == nullptr) {
            log::warn(text::cat("rules: ", family.name, " has no field ", argument.name));
            continue;
        }
        const tunables::SettingDefault* setting = tunables::findSettingDefault(field->setting);
        if (setting == nullptr) continue;
        const uint32_t line = argument.value->line;
        // Three slots are the most a block can take: name, weapon and value. `count` keeps the
        // unused slot out when there is no weapon.
        NamedArg named[3];
        size_t count = 0;
        QM_TRY_ASSIGN(Expr* const name, rows::makeStringLiteral(arena, setting->name, line));
        named[count++] = {"name", name};
        if (!weapon.empty()) {
            QM_TRY_ASSIGN(Expr* const weaponName, rows::makeStringLiteral(arena, weapon, line));
            named[count++] = {"weapon", weaponName};
        }
        const tunables::Kind kind = setting->value.kind;
        // A setting whose default is neither a colour nor a float takes its value as int.
        named[count++] = {kind == tunables::Kind::Colour ? "rgba" : kind == tunables::Kind::Float ? "float" : "int",
                          argument.value};
        QM_TRY_ASSIGN(Expr* const block, rows::makeCall(arena, "Setting", line, std::span(named, count)));
        out.push_back(block);
    }
    return success();
}

} // namespace qm::rules
