/*
 * Checks a project's modules against a fixed table of rule rows. firstMissingRow goes through the
 * table in order, asking hasRow for a call of that kind and then, where the row names a field,
 * gameBlockHas for an assignment in a game block.
 */
#include "core/catalogue/required_rows.h"

#include "platform/text.h"

namespace qm::core {
namespace {

struct RequiredRow {
    std::string_view kind;
    std::string_view gameField; // empty: only a row will do
    std::string_view message;
};

// The order decides which message comes out when several rows are missing, since only the first is
// reported.
constexpr RequiredRow kRequiredRows[] = {
    {"Campaign", "start", "no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)"},
    {"Windows", "", "no Windows(\u2026) row: a project needs one (no Classic default stands in)"},
    {"MainMenu", "", "no MainMenu(\u2026) row: a project needs one (no Classic default stands in)"},
    {"ExeMusic", "music",
     "no game music: the game block needs music = Music(level_up = \"\u2026\", battle_enter = \"\u2026\", \u2026)"},
    {"UiSounds", "", "no UiSounds(\u2026) row: a project needs one (no Classic default stands in)"},
    {"ExeAnims", "anims",
     "no game anims: the game block needs anims = Anims(fight_look = \"\u2026\", fight_look_two_handed = "
     "\"\u2026\", hide_back = \"\u2026\")"},
    {"HoldPoints", "holds",
     "no game holds: the game block needs holds = Holds(one_hand = \"\u2026\", two_hands = \"\u2026\", back = "
     "\"\u2026\")"},
};

bool hasRow(const ModuleList& modules, std::string_view kind)
{
    for (const Module* module : modules.modules) {
        for (const Decl& decl : module->decls) {
            for (const Expr* call : decl.calls) {
                // The expression's kind is tested first, so `call` is read only from call
                // expressions.
                if (call->kind == ExprKind::Call && text::equalsIgnoreCase(call->call.name, kind)) return true;
            }
        }
    }
    return false;
}

bool gameBlockHas(const ModuleList& modules, std::string_view field)
{
    for (const Module* module : modules.modules) {
        for (const Decl& decl : module->decls) {
            for (const Block& block : decl.blocks) {
                // Every game block in the project is searched, so the field may stand in any of
                // them; its value is not looked at.
                if (block.kind != "game") continue;
                for (const BlockField& item : block.assignments)
                    if (item.name == field) return true;
            }
        }
    }
    return false;
}

} // namespace

std::optional<std::string_view> firstMissingRow(const ModuleList& modules)
{
    for (const RequiredRow& row : kRequiredRows) {
        if (hasRow(modules, row.kind)) continue;
        // Without a Campaign row, a game block that sets start is enough. MainMenu has an empty
        // gameField, so without its row the message is returned whatever the game block holds.
        if (!row.gameField.empty() && gameBlockHas(modules, row.gameField)) continue;
        return row.message;
    }
    return std::nullopt;
}

} // namespace qm::core
